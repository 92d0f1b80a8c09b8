/*
 * Reads and writes stored-value card rows in czk_info and their top-up and deduction log in
 * czk_jjq, and builds the lists the card screens show. Every value is bound. Single-row updates
 * and deletes go through catalog::writeRow, whose result tells a written row from a missing one.
 * adjust writes the log row and the new totals inside one db::Transaction and commits only after
 * both succeed. A new card's number comes either from storedNumber, which pads it as the till
 * does, or from nextNumber, which passes the greatest all-digit number to incremented. totals adds
 * the list columns as Decimal and formats each sum with money.
 */
#include "cards/storedvalue.h"

#include "app/passwords.h"
#include "catalog/dishes.h"
#include "catalog/rowwrite.h"
#include "common/decimal.h"
#include "frontdesk/pickers.h"

#include <QLocale>

namespace storedvalue {

namespace {
// The columns the card lists show, the PIN reduced to a mark.
const QString kListColumns = QStringLiteral(
    "czkno,zt,case when mm is null or mm='' then '' else '******' end as mm,ffje,ksrq,jsrq,xm,xfje,jianqian,"
    "jiaqian,ye,xb,sfz,jtzz,dh,gzdw,djrq,csrq,bz");

// An invalid date, such as a date field left blank, is bound as an empty QVariant, so the column
// gets no date text at all.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(db::dateText(d)) : QVariant(); }

// Only the first 10 characters are read, so a stored text with a time after the date still parses.
// Any other form gives an invalid QDate.
QDate dateOf(const QString& text) {
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Chooses the PostgreSQL form of a condition. Otherwise the SQLite form (glob, instr) is used.
bool pg() { return db::engine() == db::Engine::PostgreSQL; }
}  // namespace

db::Result cards() {
    return db::query(QStringLiteral("select ") + kListColumns + QStringLiteral(" from czk_info order by czkno"));
}

// The number is trimmed before the lookup, and every column is trimmed as it is read. A null or
// malformed date comes back as an invalid QDate. No row gives nullopt.
std::optional<Card> card(const QString& czkno) {
    const db::Result r = db::query(QStringLiteral("select * from czk_info where czkno=?"), {czkno.trimmed()});
    if (r.isEmpty()) return std::nullopt;
    auto v = [&](const char* column) { return r.value(0, QString::fromLatin1(column)).trimmed(); };
    Card c;
    c.czkno = v("czkno");
    c.xm = v("xm");
    c.zt = v("zt");
    c.xb = v("xb");
    c.jtzz = v("jtzz");
    c.sfz = v("sfz");
    c.dh = v("dh");
    c.gzdw = v("gzdw");
    c.bz = v("bz");
    c.csrq = dateOf(v("csrq"));
    c.ksrq = dateOf(v("ksrq"));
    c.jsrq = dateOf(v("jsrq"));
    c.ffje = v("ffje");
    c.jiaqian = v("jiaqian");
    c.jianqian = v("jianqian");
    c.xfje = v("xfje");
    c.ye = v("ye");
    c.djrq = v("djrq");
    return c;
}

bool exists(const QString& czkno) {
    return !db::query(QStringLiteral("select czkno from czk_info where czkno=?"), {czkno.trimmed()}).isEmpty();
}

// Leading zeros are stripped but one character is always kept, and the increment is written digit
// by digit with a carry. Example: "0099" becomes "99", both 9s carry to 0, "1" is prepended to
// give "100", and the result is padded to "00100".
QString incremented(const QString& digits) {
    QString n = digits.trimmed();
    while (n.size() > 1 && n.front() == QLatin1Char('0')) n.remove(0, 1);
    // A blank input counts as "0", so it yields "00001".
    if (n.isEmpty()) n = QStringLiteral("0");
    // Written out digit by digit: a number longer than any integer type still works.
    int i = int(n.size()) - 1;
    // Walks from the last digit: each 9 turns into 0 and carries, and the first other digit goes
    // up by one, which ends the loop.
    for (; i >= 0; --i) {
        if (n[i] == QLatin1Char('9')) {
            n[i] = QLatin1Char('0');
            continue;
        }
        n[i] = QChar(n[i].unicode() + 1);
        break;
    }
    // Every digit was a 9 (i ran below 0), so the carry adds a new leading 1.
    if (i < 0) n.prepend(QLatin1Char('1'));
    // Pads to 5 characters only; a longer number is returned whole.
    return n.rightJustified(5, QLatin1Char('0'));
}

// A blank number is returned empty without asking the wallet digit settings.
QString storedNumber(const QString& typed) {
    const QString number = typed.trimmed();
    return number.isEmpty() ? number : pickers::fillCardNumber(number, pickers::walletDigits());
}

QString nextNumber() {
    // Member cards share this table with numbers of any form; only numbers
    // made of digits take part, the greatest by value (leading zeros aside).
    const QString digitsOnly = pg() ? QStringLiteral("trim(czkno) ~ '^[0-9]+$'")
                                    : QStringLiteral("trim(czkno)<>'' and trim(czkno) not glob '*[^0-9]*'");
    // Ordering by the length without leading zeros, then by that text, gives numeric order for
    // digit strings. Example: "00120" and "99" strip to "120" (length 3) and "99" (length 2), so
    // 120 wins, although "99" sorts above "00120" as text.
    const QString top = db::scalar(QStringLiteral("select trim(czkno) from czk_info where ") + digitsOnly +
                                   QStringLiteral(" order by length(ltrim(trim(czkno),'0')) desc,"
                                                  " ltrim(trim(czkno),'0') desc limit 1"));
    return top.isEmpty() ? QString() : incremented(top);
}

// The amount is checked before the number, so a form with both empty reports EmptyAmount. A bad
// amount is Failed with its message.
SaveResult issue(const Card& c, const QString& amount, const QString& pin, QString* error) {
    const QString number = c.czkno.trimmed();
    if (amount.trimmed().isEmpty()) return SaveResult::EmptyAmount;
    if (number.isEmpty()) return SaveResult::EmptyNumber;
    bool ok = false;
    const Decimal a = Decimal::parse(amount, &ok);
    if (!ok) {
        if (error) *error = QStringLiteral("金额有误！");
        return SaveResult::Failed;
    }
    if (exists(number)) return SaveResult::Exists;
    // With no PIN typed, the card number itself is hashed and stored as the PIN.
    const QString secret = pin.trimmed().isEmpty() ? number : pin.trimmed();
    // ffje and ye both take the opening amount, and djrq takes the machine's current date. The
    // other money columns are not named, so they are left unset.
    if (!db::exec(
            QStringLiteral("insert into czk_info(czkno,xm,mm,ffje,ye,zt,xb,jtzz,sfz,dh,gzdw,bz,csrq,djrq,ksrq,jsrq)"
                           " values(?,?,?,CAST(? AS NUMERIC),CAST(? AS NUMERIC),?,?,?,?,?,?,?,?,?,?,?)"),
            {number, c.xm.trimmed(), passwords::hash(secret), QVariant::fromValue(a), QVariant::fromValue(a),
             c.zt.trimmed(), c.xb.trimmed(), c.jtzz.trimmed(), c.sfz.trimmed(), c.dh.trimmed(), c.gzdw.trimmed(),
             c.bz.trimmed(), dateOrNull(c.csrq), db::dateText(QDate::currentDate()), dateOrNull(c.ksrq),
             dateOrNull(c.jsrq)},
            error))
        return SaveResult::Failed;
    return SaveResult::Ok;
}

// An empty key is reported as Missing without running any statement.
SaveResult update(const QString& key, const Card& c, const QString& pin, QString* error) {
    if (key.trimmed().isEmpty()) return SaveResult::Missing;
    // Invalid dates bind as empty values, so clearing a date on the form clears it in the row. The
    // number and the money columns are never in the statement.
    QString sql = QStringLiteral("update czk_info set xm=?,xb=?,zt=?,jtzz=?,sfz=?,dh=?,gzdw=?,bz=?,csrq=?,ksrq=?,jsrq=?");
    QVariantList binds{c.xm.trimmed(),   c.xb.trimmed(),    c.zt.trimmed(),    c.jtzz.trimmed(),
                       c.sfz.trimmed(),  c.dh.trimmed(),    c.gzdw.trimmed(),  c.bz.trimmed(),
                       dateOrNull(c.csrq), dateOrNull(c.ksrq), dateOrNull(c.jsrq)};
    // The PIN column is added only when a PIN is typed, so the stored hash otherwise stays.
    if (!pin.trimmed().isEmpty()) {
        sql += QStringLiteral(",mm=?");
        binds << passwords::hash(pin.trimmed());
    }
    sql += QStringLiteral(" where czkno=?");
    binds << key.trimmed();
    switch (catalog::writeRow(sql, binds, error)) {
    case catalog::RowWrite::Written: return SaveResult::Ok;
    case catalog::RowWrite::Missing: return SaveResult::Missing;
    case catalog::RowWrite::Failed: break;
    }
    return SaveResult::Failed;
}

bool remove(const QString& czkno, QString* error) {
    return catalog::writeRow(QStringLiteral("delete from czk_info where czkno=?"), {czkno.trimmed()}, error) ==
           catalog::RowWrite::Written;
}

// This text is stored in czk_jjq.jj, and log() selects rows by it. Changing it would hide the rows
// already written.
QString kindText(Kind k) { return k == Kind::TopUp ? QStringLiteral("加钱") : QStringLiteral("减钱"); }

AdjustResult adjust(Kind kind, const QString& czkno, const QString& amount, const QString& reason,
                    const QString& operid, QString* error) {
    const QString number = czkno.trimmed();
    bool ok = false;
    const Decimal a = Decimal::parse(amount.trimmed(), &ok);  // empty is 0
    if (!ok) {
        if (error) *error = QStringLiteral("金额有误！");
        return AdjustResult::Failed;
    }
    if (!exists(number)) return AdjustResult::NoCard;
    // The existence check above runs outside the transaction. The log insert and the totals update
    // below both run inside it.
    db::Transaction t;
    if (!t.active()) {
        if (error) *error = QStringLiteral("数据库忙，请稍后再试。");
        return AdjustResult::Failed;
    }
    // The log row is written first, and the amount is bound twice below, once for the kind's total
    // and once for ye. Every failing path returns before commit.
    if (!db::exec(
            QStringLiteral("insert into czk_jjq(czkno,operdate,operid,jj,fz,bz) values(?,?,?,?,CAST(? AS NUMERIC),?)"),
            {number, db::dateText(QDate::currentDate()), operid, kindText(kind), QVariant::fromValue(a),
             reason.trimmed()},
            error))
        return AdjustResult::Failed;
    // Rounded by the statement: the sum of two four-decimal numbers is one,
    // and SQLite's binary arithmetic would leave 9.200000000000001.
    const QString sql = kind == Kind::TopUp
                            ? QStringLiteral(
                                  "update czk_info set jiaqian=round(COALESCE(jiaqian,0)+CAST(? AS NUMERIC),4),"
                                  "ye=round(COALESCE(ye,0)+CAST(? AS NUMERIC),4) where czkno=?")
                            : QStringLiteral(
                                  "update czk_info set jianqian=round(COALESCE(jianqian,0)+CAST(? AS NUMERIC),4),"
                                  "ye=round(COALESCE(ye,0)-CAST(? AS NUMERIC),4) where czkno=?");
    // The card may have been deleted since it was looked up: nothing is then written.
    const catalog::RowWrite w = catalog::writeRow(sql, {QVariant::fromValue(a), QVariant::fromValue(a), number}, error);
    if (w == catalog::RowWrite::Missing) return AdjustResult::NoCard;
    if (w != catalog::RowWrite::Written) return AdjustResult::Failed;
    return t.commit(error) ? AdjustResult::Ok : AdjustResult::Failed;
}

// Rows of the same operdate keep their order by idno.
db::Result log(const QString& czkno, Kind kind) {
    return db::query(QStringLiteral("select czkno,operdate,operid,jj,fz,bz from czk_jjq where czkno=? and jj=?"
                                    " order by operdate,idno"),
                     {czkno.trimmed(), kindText(kind)});
}

db::Result salesPaidWith(const QString& czkno) {
    // The card list "#001#0012" is read as "#001#0012#": a card is in it when
    // "#" + number + "#" is, so 001 and 0012 find the sale and 00 does not.
    const QString find = pg() ? QStringLiteral("strpos('#'||moneycard||'#',?)>0")
                              : QStringLiteral("instr('#'||moneycard||'#',?)>0");
    // Only sales paid with a card are read (moneycard>'' goes through the
    // index of those); the order is written so that the sheet-number key is
    // not walked through every sale instead.
    return db::queryHistory(QStringLiteral("select moneycard,cardje,sheetno,zje,yh,hykno,operid,operdate,fs,bcjf,ys,ml"
                                           " from pos_payflow where moneycard>'' and ") +
                                find + QStringLiteral(" order by sheetno||'',operid"),
                            {QLatin1Char('#') + czkno.trimmed() + QLatin1Char('#')});
}

db::Result search(const Conditions& c) {
    // An empty search text finds every card: the text condition is left out
    // then instead of matching '%%' eight times on every card.
    const QString text = c.text.trimmed();
    // "1=1" lets every condition that follows start with " and ".
    QString sql = QStringLiteral("select ") + kListColumns + QStringLiteral(" from czk_info where 1=1");
    QVariantList binds;
    if (!text.isEmpty()) {
        // containsPattern lowercases the text and escapes \, % and _, so the typed text matches
        // literally. Null columns are read as empty, and each of the eight columns gets its own
        // bind.
        const QString like = catalog::containsPattern(text);
        const char* columns[] = {"czkno", "xm", "xb", "jtzz", "sfz", "dh", "gzdw", "bz"};
        bool first = true;
        sql += QStringLiteral(" and (");
        for (const char* col : columns) {
            if (!first) sql += QStringLiteral(" or ");
            first = false;
            sql += QStringLiteral("lower(COALESCE(%1,'')) like ? escape '\\'").arg(QString::fromLatin1(col));
            binds << like;
        }
        sql += QLatin1Char(')');
    }
    // between includes both ends; the dates are bound as db::dateText.
    if (c.byRegistration) {
        sql += QStringLiteral(" and djrq between ? and ?");
        binds << db::dateText(c.registeredFrom) << db::dateText(c.registeredTo);
    }
    if (c.byValidity) {
        sql += QStringLiteral(" and ksrq>=? and jsrq>=?");
        binds << db::dateText(c.validFrom) << db::dateText(c.validTo);
    }
    sql += QStringLiteral(" order by czkno");
    return db::query(sql, binds);
}

// The value is rounded to 2 places, and commas are put into the whole part of its absolute value,
// every third digit from the right. Example: -1234.5 gives "1234.50", then "1,234", then
// "-1,234.50". A whole part of 3 digits or fewer gets no comma.
QString money(const QString& value) {
    const Decimal d = Decimal::fromText(value).rounded(2);
    // Thousands separators on the whole part, always two decimals.
    QString fixed = d.abs().toFixed(2);
    const int dot = int(fixed.indexOf(QLatin1Char('.')));
    QString whole = fixed.left(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (d.isNegative() ? QStringLiteral("-") : QString()) + whole + fixed.mid(dot);
}

// Each column's text is added up as a Decimal, not as a floating number, and only the final sums
// are formatted.
Totals totals(const db::Result& r) {
    Decimal ffje, xfje, jianqian, jiaqian, ye;
    for (int i = 0; i < r.size(); ++i) {
        ffje += Decimal::fromText(r.value(i, "ffje"));
        xfje += Decimal::fromText(r.value(i, "xfje"));
        jianqian += Decimal::fromText(r.value(i, "jianqian"));
        jiaqian += Decimal::fromText(r.value(i, "jiaqian"));
        ye += Decimal::fromText(r.value(i, "ye"));
    }
    return {money(ffje.toString()), money(xfje.toString()), money(jianqian.toString()), money(jiaqian.toString()),
            money(ye.toString())};
}

}  // namespace storedvalue
