/*
 * Keeps member cards in the database. One card number keys a row in each of hyk_info, czk_info and
 * hyk_fen, and the adjustment logs hyk_jjf and czk_jjq and the sales in pos_payflow refer to it as
 * well. insertCard, updateCard, deleteCard and adjustPoints each run their statements inside one
 * db::Transaction. They chain the statements with && so that the first failure stops the rest, and
 * its message is what reaches the caller. checkSearch is meant to run before searchCards, because
 * searchCards converts the range texts without checking them. The list queries all share
 * kListColumns, and the password appears there only as a mask.
 */
#include "cards/membercards.h"

#include "app/passwords.h"
#include "catalog/dishes.h"
#include "common/decimal.h"
#include "frontdesk/pickers.h"

namespace cards {

namespace {

// The password column is never returned. It shows '******' when one is set and '' when it is null
// or empty, including when the card has no czk_info row.
const QString kListColumns = QStringLiteral(
    "a.hykno,a.ksrq,a.jsrq,a.xm,c.zt,"
    "case when c.mm is null or c.mm='' then '' else '******' end as mm,"
    "b.je as xfje,b.jia as jiafen,b.jian as jianfen,b.dqjf,a.xb,a.sfz,a.jtzz,"
    "c.jiaqian,c.jianqian,c.ye,c.xfje as czxfje,a.dh,a.gzdw,a.djrq,a.csrq,a.bz");

QString dateOrNull(const QDate& d) { return d.isValid() ? db::dateText(d) : QString(); }

// An invalid date binds a null QVariant rather than text, so optional dates are stored without a
// value.
QVariant dateBind(const QDate& d) { return d.isValid() ? QVariant(db::dateText(d)) : QVariant(); }

// Checked for a number before it is bound: a range that is not one is refused.
bool number(const QString& text) {
    bool ok = false;
    Decimal::parse(text.trimmed(), &ok);
    // The emptiness test refuses blank text whatever Decimal::parse says about it.
    return ok && !text.trimmed().isEmpty();
}

}  // namespace

QString storedNumber(const QString& typed) {
    const QString number = typed.trimmed();
    // Blank input stays blank. Any other number is padded by pickers::fillCardNumber to the
    // configured member-card digit count.
    return number.isEmpty() ? number : pickers::fillCardNumber(number, pickers::memberCardDigits());
}

QString filledMessage(const QString& typed, const QString& stored) {
    // Tells the user that the typed number was zero-filled to the front desk's digit count and
    // shows the number actually stored.
    return QStringLiteral("卡号") + typed + QStringLiteral("已按前台设置的截取位数补0，存为：") + stored;
}

QStringList cardTypes() {
    const db::Result r = db::query(QStringLiteral("select hyklx from hyklx"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, 0).trimmed();
    return out;
}

db::Result cardList() {
    // The inner join on hyk_fen leaves out cards without a points row. The left join on czk_info
    // keeps cards without a stored-value row, whose c columns are then null.
    return db::query(QStringLiteral("select ") + kListColumns + QStringLiteral(",a.lx from hyk_info a join hyk_fen b on a.hykno=b.hykno"
                                                                               " left join czk_info c on c.czkno=a.hykno"));
}

db::Result cardRow(const QString& hykno) {
    return db::query(QStringLiteral("select ") + kListColumns +
                         QStringLiteral(",a.lx from hyk_info a join hyk_fen b on a.hykno=b.hykno"
                                        " left join czk_info c on c.czkno=a.hykno where a.hykno=?"),
                     {hykno});
}

bool cardExists(const QString& hykno) {
    return db::query(QStringLiteral("select hykno from hyk_info where hykno=?"), {hykno}).size() > 0;
}

// The emptiness and existence checks and the password hashing all happen before the transaction
// starts. An empty hash is treated as failure, so nothing is written.
SaveResult insertCard(const Card& c, const QDate& today, QString* error) {
    const QString no = c.hykno.trimmed();
    if (no.isEmpty()) return SaveResult::EmptyNumber;
    if (cardExists(no)) return SaveResult::Exists;
    const QString pin = passwords::hash(c.password.trimmed());
    if (pin.isEmpty()) {
        if (error) *error = QStringLiteral("密码无法保存");
        return SaveResult::Failed;
    }
    db::Transaction t;
    QString why;
    // The stored-value row starts enabled ('启用') with a zero balance and zero totals, and the
    // points row starts with all figures zero. Each row gets the trimmed card number, and the
    // registration date is today's.
    const bool ok =
        db::exec(QStringLiteral("insert into hyk_info(hykno,xm,lx,xb,jtzz,sfz,dh,gzdw,bz,zt,csrq,djrq,ksrq,jsrq)"
                                " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {no, c.xm.trimmed(), c.lx.trimmed(), c.xb.trimmed(), c.jtzz.trimmed(), c.sfz.trimmed(), c.dh.trimmed(),
                  c.gzdw.trimmed(), c.bz.trimmed(), c.zt.trimmed(), dateBind(c.csrq), db::dateText(today),
                  dateBind(c.ksrq), dateBind(c.jsrq)},
                 &why) &&
        db::exec(QStringLiteral("insert into czk_info(czkno,xm,mm,ffje,ye,zt,jiaqian,jianqian,xfje,csrq,djrq,ksrq,jsrq)"
                                " values(?,?,?,0,0,'启用',0,0,0,?,?,?,?)"),
                 {no, c.xm.trimmed(), pin, dateBind(c.csrq), db::dateText(today), dateBind(c.ksrq), dateBind(c.jsrq)},
                 &why) &&
        db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,jian,jia,je) values(?,0,0,0,0)"), {no}, &why) &&
        t.commit(&why);
    if (!ok) {
        if (error) *error = why;
        return SaveResult::Failed;
    }
    return SaveResult::Ok;
}

SaveResult updateCard(const QString& hykno, const Card& c, QString* error) {
    QString pin;
    // The hash is computed before the transaction, so a hashing failure writes nothing.
    if (c.setPassword) {
        pin = passwords::hash(c.password.trimmed());
        if (pin.isEmpty()) {
            if (error) *error = QStringLiteral("密码无法保存");
            return SaveResult::Failed;
        }
    }
    db::Transaction t;
    QString why;
    const db::Result card = db::query(
        QStringLiteral("update hyk_info set xm=?,lx=?,xb=?,jtzz=?,sfz=?,dh=?,gzdw=?,bz=?,zt=?,csrq=?,ksrq=?,jsrq=?"
                       " where hykno=?"),
        {c.xm.trimmed(), c.lx.trimmed(), c.xb.trimmed(), c.jtzz.trimmed(), c.sfz.trimmed(), c.dh.trimmed(),
         c.gzdw.trimmed(), c.bz.trimmed(), c.zt.trimmed(), dateBind(c.csrq), dateBind(c.ksrq), dateBind(c.jsrq), hykno});
    // query is used here instead of exec so that the affected row count can be read. Zero rows
    // means another station has deleted the card, and only this hyk_info update decides that.
    if (!card.ok() || card.numRowsAffected() < 1) {
        if (error) *error = card.ok() ? QStringLiteral("该记录已不存在，可能已被其他收银台删除。") : card.error();
        return SaveResult::Failed;
    }
    QString sql = QStringLiteral("update czk_info set xm=?,zt=?,csrq=?,ksrq=?,jsrq=?");
    QVariantList binds{c.xm.trimmed(), c.zt.trimmed(), dateBind(c.csrq), dateBind(c.ksrq), dateBind(c.jsrq)};
    // mm is changed only when setPassword is set, and the binds are appended in the same order as
    // the placeholders, so hykno must come last.
    if (c.setPassword) {
        sql += QStringLiteral(",mm=?");
        binds << pin;
    }
    sql += QStringLiteral(" where czkno=?");
    binds << hykno;
    if (!db::exec(sql, binds, &why) || !t.commit(&why)) {
        if (error) *error = why;
        return SaveResult::Failed;
    }
    return SaveResult::Ok;
}

bool deleteCard(const QString& hykno, QString* error) {
    db::Transaction t;
    QString why;
    // Removes the card's rows from all five tables, in this order. The card number keys the rows
    // through hykno in three tables and through czkno in two.
    const bool ok = db::exec(QStringLiteral("delete from hyk_info where hykno=?"), {hykno}, &why) &&
                    db::exec(QStringLiteral("delete from czk_info where czkno=?"), {hykno}, &why) &&
                    db::exec(QStringLiteral("delete from hyk_fen where hykno=?"), {hykno}, &why) &&
                    db::exec(QStringLiteral("delete from czk_jjq where czkno=?"), {hykno}, &why) &&
                    db::exec(QStringLiteral("delete from hyk_jjf where hykno=?"), {hykno}, &why) && t.commit(&why);
    if (!ok && error) *error = why;
    return ok;
}

QString adjustmentWord(Adjustment a) {
    return a == Adjustment::Add ? QStringLiteral("加分") : QStringLiteral("减分");
}

bool adjustPoints(const QString& hykno, Adjustment a, const QString& points, const QString& reason,
                  const QString& operid, const QDate& today, QString* error) {
    // Bound as a Decimal: more than four decimals or a number too large for
    // the column is refused the same way on every engine.
    const QVariant v = QVariant::fromValue(Decimal::fromText(points.trimmed()));
    db::Transaction t;
    QString why;
    // Rounded by the statement: SQLite's binary arithmetic would leave
    // 0.35000000000000003 after 0.05, 0.1 and 0.2.
    const QString figures =
        a == Adjustment::Add
            ? QStringLiteral("dqjf=round(coalesce(dqjf,0)+CAST(? AS NUMERIC),4),"
                             "jia=round(coalesce(jia,0)+CAST(? AS NUMERIC),4)")
            : QStringLiteral("dqjf=round(coalesce(dqjf,0)-CAST(? AS NUMERIC),4),"
                             "jian=round(coalesce(jian,0)+CAST(? AS NUMERIC),4)");
    // A card without a points account gets the log row and no points.
    const bool ok = db::exec(QStringLiteral("insert into hyk_jjf(hykno,operdate,operid,jj,fz,bz) values(?,?,?,?,CAST(? AS NUMERIC),?)"),
                             {hykno, db::dateText(today), operid, adjustmentWord(a), v, reason.trimmed()}, &why) &&
                    db::exec(QStringLiteral("update hyk_fen set ") + figures + QStringLiteral(" where hykno=?"),
                             {v, v, hykno}, &why) &&
                    t.commit(&why);
    if (!ok && error) *error = why;
    return ok;
}

db::Result pointsAccount(const QString& hykno) {
    return db::query(QStringLiteral("select a.hykno,a.xm,b.je,b.jia,b.jian,b.dqjf from hyk_info a"
                                    " left join hyk_fen b on b.hykno=a.hykno where a.hykno=?"),
                     {hykno});
}

db::Result adjustmentLog(const QString& hykno, Adjustment a) {
    // jj holds the word written by adjustmentWord, so only entries of the chosen kind are
    // returned.
    return db::query(QStringLiteral("select hykno,operdate,operid,jj,fz,bz from hyk_jjf where hykno=? and jj=?"),
                     {hykno, adjustmentWord(a)});
}

db::Result cardSales(const QString& hykno) {
    return db::query(QStringLiteral("select sheetno,zje,yh,hykno,operid,operdate,fs,bcjf,ys,ml from pos_payflow"
                                    " where hykno=? order by sheetno,operid"),
                     {hykno});
}

SearchCheck checkSearch(const Search& s, bool combined) {
    // The order of the tests decides which message is shown when several inputs are wrong. A days
    // value that is not a whole number also reports DaysEmpty. The birthday tests apply only to
    // the combined search.
    if (combined && s.byBirthday && s.days.trimmed().isEmpty()) return SearchCheck::DaysEmpty;
    if (s.byAmount && !(number(s.amountFrom) && number(s.amountTo))) return SearchCheck::AmountWrong;
    if (s.byPoints && !(number(s.pointsFrom) && number(s.pointsTo))) return SearchCheck::PointsWrong;
    if (combined && s.byBirthday) {
        bool ok = false;
        s.days.trimmed().toInt(&ok);
        if (!ok) return SearchCheck::DaysEmpty;
    }
    return SearchCheck::Ok;
}

QString searchMessage(SearchCheck c) {
    switch (c) {
    case SearchCheck::DaysEmpty: return QStringLiteral("天数不能为空！");
    case SearchCheck::AmountWrong: return QStringLiteral("消费金额输入有误！");
    case SearchCheck::PointsWrong: return QStringLiteral("当前积分输入有误！");
    case SearchCheck::Ok: break;
    }
    return QString();
}

QStringList birthdayDays(const QDate& today, int days) {
    QStringList out;
    // The span is clamped to 0..366 and counts today too, so 0 gives today only. For example,
    // starting on 02-27 of a non-leap year with 2 days gives 02-27, 02-28, 02-29 and 03-01,
    // because 02-29 is added after 02-28 so that birthdays on Feb 29 are still found.
    const int span = qBound(0, days, 366);
    for (int i = 0; i <= span; ++i) {
        const QDate d = today.addDays(i);
        out << d.toString(QStringLiteral("MM-dd"));
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year())) out << QStringLiteral("02-29");
    }
    // A 366-day span can reach the same month and day twice, and a non-leap February can add 02-29
    // twice.
    out.removeDuplicates();
    return out;
}

db::Result searchCards(const Search& s, bool combined, const QDate& today) {
    // An empty search text finds every card (the card number is never null):
    // the text condition is left out then instead of matching '%%' eight times
    // on every card.
    const QString text = s.text.trimmed();
    // Each condition appends its binds in the order of its placeholders, so the whole list lines
    // up with the finished statement.
    QString where = QStringLiteral("1=1");
    QVariantList binds;
    if (!text.isEmpty()) {
        const QString like = catalog::containsPattern(text);
        const QStringList fields{"a.hykno", "a.xm", "a.xb", "a.jtzz", "a.sfz", "a.dh", "a.gzdw", "a.bz"};
        where += QStringLiteral(" and (");
        for (int i = 0; i < fields.size(); ++i) {
            if (i) where += QStringLiteral(" or ");
            where += QStringLiteral("lower(") + fields[i] + QStringLiteral(") like ? escape '\\'");
            binds << like;
        }
        where += QLatin1Char(')');
    }
    if (s.byAmount) {
        where += QStringLiteral(" and b.je between CAST(? AS NUMERIC) and CAST(? AS NUMERIC)");
        // The range texts are bound as Decimal text and cast to NUMERIC in the statement. A card
        // whose b.je is null fails the between test.
        binds << Decimal::fromText(s.amountFrom.trimmed()).toString() << Decimal::fromText(s.amountTo.trimmed()).toString();
    }
    if (s.byPoints) {
        where += QStringLiteral(" and b.dqjf between CAST(? AS NUMERIC) and CAST(? AS NUMERIC)");
        binds << Decimal::fromText(s.pointsFrom.trimmed()).toString() << Decimal::fromText(s.pointsTo.trimmed()).toString();
    }
    if (s.byRegistered) {
        where += QStringLiteral(" and a.djrq between ? and ?");
        binds << dateOrNull(s.registeredFrom) << dateOrNull(s.registeredTo);
    }
    if (s.byValidity) {
        where += QStringLiteral(" and a.ksrq>=? and a.jsrq>=?");
        binds << dateOrNull(s.validFrom) << dateOrNull(s.validTo);
    }
    if (combined && s.byBirthday) {
        // On PostgreSQL the birthday is formatted as MM-DD. Elsewhere characters 6 to 10 of the
        // stored text are taken, which is the MM-dd part of a yyyy-MM-dd text.
        const QStringList md = birthdayDays(today, s.days.trimmed().toInt());
        const QString monthDay = db::engine() == db::Engine::PostgreSQL ? QStringLiteral("to_char(a.csrq,'MM-DD')")
                                                                        : QStringLiteral("substr(a.csrq,6,5)");
        where += QStringLiteral(" and ") + monthDay + QStringLiteral(" in (");
        for (int i = 0; i < md.size(); ++i) {
            where += i ? QStringLiteral(",?") : QStringLiteral("?");
            binds << md[i];
        }
        where += QLatin1Char(')');
    }
    // The combined search uses a left join, so cards without a points row are found too. The plain
    // search lists only cards that have one.
    const QString from = combined ? QStringLiteral(" from hyk_info a left join hyk_fen b on a.hykno=b.hykno")
                                  : QStringLiteral(" from hyk_info a join hyk_fen b on a.hykno=b.hykno");
    return db::query(QStringLiteral("select ") + kListColumns + from +
                         QStringLiteral(" left join czk_info c on c.czkno=a.hykno where ") + where +
                         QStringLiteral(" order by a.hykno"),
                     binds);
}

QString thousands(const Decimal& value) {
    QString t = value.toFixed(2);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative) t.remove(0, 1);
    const int point = t.indexOf(QLatin1Char('.'));
    // Commas are inserted every three digits going left from the decimal point: "1234567.50" gets
    // one at 4 and then at 1, giving "1,234,567.50". "123.00" gets none. The sign is taken off
    // first so that it is never counted as a digit.
    for (int i = (point < 0 ? t.size() : point) - 3; i > 0; i -= 3) t.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + t : t;
}

}  // namespace cards
