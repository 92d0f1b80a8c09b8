#include "frontdesk/sale.h"
#include "frontdesk/lookups.h"

#include "app/machinesettings.h"
#include "common/decimal.h"
#include "common/nodelabel.h"
#include "db/db.h"
#include "exchange/outbox.h"
#include "frontdesk/pricing.h"
#include "frontdesk/printing.h"

namespace sale {

namespace {

// How many following seconds are tried when a sheet number is taken.
constexpr int kNumberAttempts = 120;

// A number cell or field as it is written: rounded to the four decimals of
// its column (half away from zero), an empty text counting as 0. False when
// the text is not a number. Bound as a Decimal, so a value too large for the
// column is refused the same way on every engine.
bool numberText(const QString& text, Decimal* out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = Decimal();
        return true;
    }
    bool ok = false;
    const Decimal d = Decimal::parse(t, &ok);
    if (!ok) return false;
    *out = d.rounded(Decimal::kStoredDecimals);
    return true;
}

QVariant bound(const Decimal& d) { return QVariant::fromValue(d); }

// Is the sheet number used by a payment row or a sale line already?
bool numberTaken(const QString& sheetNo, bool* failed) {
    const db::Result r = db::query(lookups::sheetNumberTaken(), {sheetNo, sheetNo});
    if (!r.ok()) {
        if (failed) *failed = true;
        return false;
    }
    return r.value(0, 0).toLongLong() > 0;
}

struct Writer {
    const orderline::Lines& lines;
    const Sheet& sheet;
    const Payment& payment;
    QString sheetNo;
    QString date;
    QString points;  // MoneyText of SalePoints
    QString error;
    std::optional<QString> memberPoints;
    QStringList cardBalances;

    bool fail(const QString& what, const QString& why) {
        error = why.isEmpty() ? what : what + QStringLiteral("：") + why;
        return false;
    }

    bool number(const QString& text, const QString& what, Decimal* out) {
        if (numberText(text, out)) return true;
        return fail(QStringLiteral("%1不是有效的数字：%2").arg(what, text.trimmed()), QString());
    }

    bool writeLines() {
        using namespace orderline;
        int position = 0;
        for (const Line& l : lines) {
            ++position;
            if (isEmpty(l)) continue;
            Decimal spsl, spjj, spsj, hyj, yhj, jfz, sptj;
            const QString label = QStringLiteral("第%1行").arg(position);
            if (!number(l.value(Quantity), label + QStringLiteral("数量"), &spsl)) return false;
            if (!number(l.value(CostPrice), label + QStringLiteral("进价"), &spjj)) return false;
            if (!number(l.value(RegularPrice), label + QStringLiteral("售价"), &spsj)) return false;
            if (!number(l.value(MemberSpecial), label + QStringLiteral("会员价"), &hyj)) return false;
            if (isComponent(l)) yhj = Decimal();
            else if (!number(l.value(UnitPrice), label + QStringLiteral("单价"), &yhj)) return false;
            if (!number(l.value(Points), label + QStringLiteral("积分"), &jfz)) return false;
            if (!number(l.value(Special), label + QStringLiteral("特价"), &sptj)) return false;
            // The line number the screen gave the line; its position when it has none.
            bool seqOk = false;
            int idno = l.value(Seq).trimmed().toInt(&seqOk);
            if (!seqOk) idno = position;
            const QString cdbz = !l.value(Kitchen).trimmed().isEmpty() ? QStringLiteral("√") : l.value(Sent).trimmed();
            QString why;
            if (!db::exec(
                    QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz)"
                                   " values(?,?,?,?,?,?,?,?,?,?,?)"),
                    {sheetNo, l.value(DishNo).trimmed(), bound(spsl), bound(spjj), bound(spsj), bound(hyj), bound(yhj),
                     bound(jfz), bound(sptj), idno, cdbz},
                    &why))
                return fail(QStringLiteral("%1（%2）保存失败").arg(label, l.value(DishNo).trimmed()), why);
        }
        return true;
    }

    bool chargeCards(QString* moneycard, QString* cardje) {
        if (!payment.cardsUsed()) return true;
        // A sale takes the amount off the card; a refund gives it back.
        const QString sign = sheet.state.trimmed() == kSale ? QStringLiteral("+") : QStringLiteral("-");
        const QString back = sign == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+");
        // Rounded by the statement: the sum of two four-decimal numbers is
        // one, and SQLite's binary arithmetic would leave 9.200000000000001.
        const QString sql = QStringLiteral(
                                "update czk_info set xfje=round(COALESCE(xfje,0)%1CAST(? AS NUMERIC),4),"
                                "ye=round(COALESCE(ye,0)%2CAST(? AS NUMERIC),4) where czkno=?")
                                .arg(sign, back);
        for (const CardCharge& c : payment.cards) {
            const QString card = c.card.trimmed();
            Decimal amount;
            if (!number(c.amount, QStringLiteral("储值卡%1的消费金额").arg(card), &amount)) return false;
            const db::Result r = db::query(sql, {bound(amount), bound(amount), card});
            if (!r.ok()) return fail(QStringLiteral("储值卡%1扣款失败").arg(card), r.error());
            // A card that is not (or no longer) on file cannot carry the charge.
            if (r.numRowsAffected() == 0) return fail(QStringLiteral("储值卡%1不存在").arg(card), QString());
            // What the card holds now, read inside this transaction: another
            // till's charge committed before ours is in it, one after ours
            // waits for our commit.
            const db::Result ye = db::query(QStringLiteral("select ye from czk_info where czkno=?"), {card});
            if (!ye.ok()) return fail(QStringLiteral("储值卡%1余额读取失败").arg(card), ye.error());
            cardBalances << ye.value(0, 0).trimmed();
            *moneycard += QLatin1Char('#') + card;
            // The amount as typed, unless it had to be rounded to be stored.
            const bool asTyped = Decimal::fromText(c.amount.trimmed()) == amount;
            *cardje += QLatin1Char('#') + (asTyped ? c.amount.trimmed() : amount.toString());
        }
        return true;
    }

    bool writePayment(const QString& moneycard, const QString& cardje) {
        Decimal zje, czkhjje, yh, ys, ml, bcjf, lkje, zq, dq, xj, qk;
        if (!number(sheet.total, QStringLiteral("总金额"), &zje)) return false;
        if (!number(payment.cardTotal, QStringLiteral("储值卡合计"), &czkhjje)) return false;
        if (!number(payment.discount, QStringLiteral("折扣金额"), &yh)) return false;
        if (!number(payment.receivable, QStringLiteral("应收金额"), &ys)) return false;
        if (!number(payment.waived, QStringLiteral("免零"), &ml)) return false;
        if (!number(points, QStringLiteral("本次积分"), &bcjf)) return false;
        if (!number(payment.credit, QStringLiteral("信用卡金额"), &lkje)) return false;
        if (!number(payment.giftVouchers, QStringLiteral("礼券"), &zq)) return false;
        if (!number(payment.faceVouchers, QStringLiteral("面券"), &dq)) return false;
        if (!number(payment.cashRetained, QStringLiteral("现金"), &xj)) return false;
        if (!number(payment.owed, QStringLiteral("欠款"), &qk)) return false;
        QString columns = QStringLiteral("sheetno,zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,");
        QVariantList binds{sheetNo};
        for (const Decimal& d : {zje, czkhjje, yh, ys, ml, bcjf, lkje, zq, dq, xj, qk}) binds << bound(d);
        if (payment.cardsUsed()) {
            columns += QStringLiteral("moneycard,cardje,");
            binds << moneycard << cardje;
        }
        columns += QStringLiteral("fs,hykno,ywyno,operid,zh,operdate");
        binds << sheet.state.trimmed() << sheet.memberCard.trimmed() << sheet.waiterId() << sheet.operatorId.trimmed()
              << sheet.table.trimmed() << date;
        QString placeholders = QStringLiteral("?");
        for (int i = 1; i < binds.size(); ++i) placeholders += QStringLiteral(",?");
        QString why;
        if (!db::exec(QStringLiteral("insert into pos_payflow(%1) values(%2)").arg(columns, placeholders), binds, &why))
            return fail(QStringLiteral("付款记录保存失败"), why);
        return true;
    }

    bool creditMember() {
        const QString card = sheet.memberCard.trimmed();
        if (card.isEmpty()) return true;
        Decimal total, earned;
        if (!number(sheet.total, QStringLiteral("总金额"), &total)) return false;
        if (!number(points, QStringLiteral("本次积分"), &earned)) return false;
        // A refund takes the points and the spending back; rounded by the
        // statement like the card's balance.
        const QString sign = sheet.isRefund() ? QStringLiteral("-") : QStringLiteral("+");
        QString why;
        if (!db::exec(QStringLiteral("update hyk_fen set dqjf=round(COALESCE(dqjf,0)%1CAST(? AS NUMERIC),4),"
                                     "je=round(COALESCE(je,0)%1CAST(? AS NUMERIC),4) where hykno=?")
                          .arg(sign),
                      {bound(earned), bound(total), card}, &why))
            return fail(QStringLiteral("会员积分更新失败"), why);
        const db::Result r = db::query(lookups::memberPoints(), {card});
        if (!r.ok()) return fail(QStringLiteral("会员积分读取失败"), r.error());
        memberPoints = r.value(0, 0).trimmed();
        return true;
    }

    bool writeAll() {
        QString moneycard, cardje;
        return writeLines() && chargeCards(&moneycard, &cardje) && writePayment(moneycard, cardje) && creditMember() &&
               queueForHeadOffice();
    }

    // A till of a chain queues the sheet for its head office with the sale.
    bool queueForHeadOffice() {
        QString why;
        return outbox::enqueue(sheetNo, &why) || fail(QStringLiteral("总部上传队列写入失败"), why);
    }
};

}  // namespace

QString Sheet::waiterId() const { return nodelabel::code(waiter); }

QString validTill(const QString& till) {
    const QString t = till.trimmed();
    if (t.size() != 2) return kTill;
    for (const QChar c : t)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) return kTill;
    return t;
}

QString tillNumber() { return validTill(machine::value(kTillSetting, kTill).toString()); }

QString sheetNumber(const QString& till, const QDateTime& moment) {
    return validTill(till) + moment.toString(QStringLiteral("yyMMddHHmmss"));
}

Recorded RecordSale(const orderline::Lines& lines, const Sheet& sheet, const Payment& payment, const Clock& clock) {
    Recorded out;
    bool hasLine = false;
    for (const orderline::Line& l : lines) hasLine = hasLine || !orderline::isEmpty(l);
    if (!hasLine) {
        out.error = QStringLiteral("单据没有菜品，未保存。");
        return out;
    }
    if (!db::isOpen()) {
        out.error = QStringLiteral("数据库未连接，销售未保存。");
        return out;
    }

    if (QString why; !outbox::ready(&why)) {
        out.error = QStringLiteral("销售未保存：") + why;
        return out;
    }

    QDateTime moment = clock ? clock() : QDateTime::currentDateTime();
    moment = moment.addMSecs(-moment.time().msec());
    const QString points = printing::MoneyText(pricing::salePoints(lines));

    for (int attempt = 0; attempt < kNumberAttempts; ++attempt, moment = moment.addSecs(1)) {
        Writer w{lines, sheet, payment, sheetNumber(sheet.till, moment), db::dateText(moment.date()), points, {}, {}, {}};
        bool lookupFailed = false;
        {
            db::Transaction tx;
            if (!tx.active()) {
                out.error = QStringLiteral("无法开始保存销售（数据库忙或未连接）。");
                return out;
            }
            // Taken already: try the next second's number.
            if (numberTaken(w.sheetNo, &lookupFailed)) continue;
            if (lookupFailed) {
                out.error = QStringLiteral("无法检查单号，销售未保存。");
                return out;
            }
            if (w.writeAll()) {
                QString why;
                if (tx.commit(&why)) {
                    out.ok = true;
                    out.sheetNo = w.sheetNo;
                    out.points = points;
                    out.memberPoints = w.memberPoints;
                    out.cardBalances = w.cardBalances;
                    return out;
                }
                w.error = QStringLiteral("提交失败：") + why;
            }
            // The transaction rolls back here: nothing of the sale stays.
        }
        // Another till took this number while we were writing: the next second.
        bool failed = false;
        if (numberTaken(w.sheetNo, &failed) && !failed) continue;
        out.error = QStringLiteral("销售未保存：") + w.error;
        return out;
    }
    out.error = QStringLiteral("销售未保存：找不到空闲的单号。");
    return out;
}

}  // namespace sale
