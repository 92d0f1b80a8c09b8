/*
 * Builds a one-line sale of dish 101 from `Options` and records it through `sale::RecordSale` with
 * a clock fixed at the given moment. It also seeds the member and wallet cards those sales can
 * name. Every amount follows from 28 times the quantity.
 */
#include "support/chainsale.h"

#include "common/decimal.h"
#include "db/db.h"

namespace chainsale {

sale::Recorded record(const QDateTime& moment, const Options& o) {
    // The quantity is decimal text: "2" gives 56.
    const Decimal amount = Decimal::fromText(QStringLiteral("28")) * Decimal::fromText(o.quantity);
    orderline::Line l = orderline::emptyLine();
    l[orderline::Seq] = QStringLiteral("1");
    l[orderline::DishNo] = QStringLiteral("101");
    l[orderline::Name] = QStringLiteral("宫保鸡丁");
    l[orderline::RegularPrice] = QStringLiteral("28");
    l[orderline::UnitPrice] = QStringLiteral("28");
    l[orderline::Quantity] = o.quantity;
    l[orderline::Amount] = amount.toString();
    l[orderline::CostPrice] = QStringLiteral("10");
    l[orderline::Category] = QStringLiteral("1");
    l[orderline::PointsRatio] = QStringLiteral("2");
    // Points are the amount over the points ratio 2: 28 gives 14.
    l[orderline::Points] = (amount / Decimal::fromText(QStringLiteral("2"))).toString();
    l[orderline::Special] = QStringLiteral("0");
    l[orderline::MemberSpecial] = QStringLiteral("0");
    sale::Sheet sheet;
    sheet.state = o.refund ? sale::kRefund : sale::kSale;
    sheet.till = o.till;
    sheet.operatorId = QStringLiteral("1001");
    sheet.memberCard = o.member;
    sheet.waiter = QStringLiteral("w1-->小王");
    sheet.table = QStringLiteral("8");
    sheet.total = amount.toString();
    sheet.payable = amount.toString();
    sheet.lineCount = o.quantity;
    sale::Payment p;
    p.total = amount.toString();
    p.receivable = amount.toString();
    p.discount = QStringLiteral("0");
    p.waived = QStringLiteral("0");
    // A wallet card pays 10 and cash keeps the rest, 18 for one dish; without a card cash keeps
    // the whole amount.
    if (!o.walletCard.isEmpty()) {
        p.cardTotal = QStringLiteral("10");
        p.cards = {{o.walletCard, QStringLiteral("10"), QString()}};
        p.cashRetained = (amount - Decimal::fromText(QStringLiteral("10"))).toString();
    } else {
        p.cashRetained = amount.toString();
    }
    // The clock always returns `moment`, so the sale is stamped with it.
    return sale::RecordSale({l}, sheet, p, [moment] { return moment; });
}

bool seedShop(QString* error) {
    // Chained with &&: the first failing insert stops the rest and leaves its text in `error`.
    return db::exec(QStringLiteral("insert into hyk_info(hykno,xm,ksrq,jsrq) values('H001','李四','2026-01-01','2027-12-31')"),
                    {}, error) &&
           db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,jian,jia,je) values('H001',5,0,0,50)"), {}, error) &&
           db::exec(QStringLiteral("insert into czk_info(czkno,xm,ffje,ye,xfje) values('C001','王五',100,100,0)"), {},
                    error);
}

}  // namespace chainsale
