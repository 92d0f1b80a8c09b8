/*
 * Computes the checkout dialog's amounts from its texts with Decimal, so no step goes through
 * floating point: prefill gives the starting values, recalc checks the two limits before deriving
 * the rest, and checkTender judges the tender against recalc's result. Tjiezhang runs one action
 * per thread and keeps a process-wide count of running workers that waitAll polls.
 */
#include "frontdesk/checkout.h"

#include "common/decimal.h"
#include "db/db.h"

#include <QElapsedTimer>
#include <atomic>

namespace checkout {

namespace {

Decimal num(const QString& text) { return Decimal::fromText(text.trimmed()); }

}  // namespace

QString cutAfterFirstDecimal(const QString& text) {
    const QString t = text.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    // left(dot + 2) keeps the dot and one digit: "57.35" gives "57.3"; "57." stays "57.".
    return dot < 0 ? t : t.left(dot + 2);
}

bool isNoTotal(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0.0") || t == QLatin1String("0");
}

int firstLineWithoutQuantity(const orderline::Lines& lines) {
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString q = lines.at(i).value(orderline::Quantity).trimmed();
        if (q.isEmpty() || q == QLatin1String("0")) return i;
    }
    return -1;
}

Prefill prefill(const QString& zhjje, const QString& hjje) {
    Prefill p;
    p.total = zhjje.trimmed();
    p.receivable = cutAfterFirstDecimal(hjje);
    const Decimal d = num(p.total) - num(p.receivable);
    // With total "57.35" and hjje "57.35" the receivable is "57.3" and the discount "0.05"; a
    // receivable above the total gives "0".
    p.discount = d > Decimal(0) ? d.toString() : QStringLiteral("0");
    return p;
}

QString memberWaiver(const QString& receivable, const QString& zk) {
    bool ok = false;
    const Decimal pays = Decimal::parse(zk.trimmed(), &ok);
    if (!ok || zk.trimmed().isEmpty() || !(pays > Decimal(0)) || !(pays < Decimal(100))) return QString();
    // zk "90" on a receivable "57.3": 57.3 × 10 / 100 = 5.73, cut to 5; zk "100" or "0" gives no
    // waiver.
    const Decimal waiver = (num(receivable) * (Decimal(100) - pays) / Decimal(100)).truncated(0);
    return waiver.isZero() ? QString() : waiver.toString();
}

bool memberPercent(const QString& card, QString* zk, QString* error) {
    const db::Result r = db::query(QStringLiteral("select zk from hyk_info where hykno=?"), {card.trimmed()});
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    *zk = r.value(0, "zk").trimmed();
    return true;
}

QString faceVoucherLimit(const orderline::Lines& lines) {
    Decimal sum;
    for (const orderline::Line& l : lines)
        if (l.value(orderline::PayMark) == QStringLiteral("支付")) sum += num(l.value(orderline::Amount));
    return sum.toString();
}

QString waiverLimit(const QString& maxml, const QString& total, const QString& discount) {
    return (num(maxml) * (num(total) - num(discount)) / Decimal(100)).toString();
}

QString faceVoucherMessage(const QString& limit) {
    return QStringLiteral("面券使用金额不能超过:") + limit + QStringLiteral("元!");
}

QString waiverMessage(const QString& maxml, const QString& limit) {
    return QStringLiteral("免零金额不能超过:") + maxml + QStringLiteral("% 即不能超过") + limit + QStringLiteral("元!");
}

Result recalc(const Fields& f, const Limits& limits) {
    Result r;
    // Face vouchers are checked before the waiver, so a sheet breaking both limits gets only the
    // face-voucher message.
    if (num(f.faceVouchers) > num(limits.faceVouchers)) {
        r.refusal = Refusal::FaceVouchers;
        r.message = faceVoucherMessage(num(limits.faceVouchers).toString());
        return r;
    }
    const QString maxLimit = waiverLimit(limits.maxml, f.total, f.discount);
    if (!limits.member && num(f.waived) > num(maxLimit)) {
        r.refusal = Refusal::Waiver;
        r.message = waiverMessage(limits.maxml.trimmed(), maxLimit);
        return r;
    }
    const Decimal receivable = num(f.total) - num(f.discount) - num(f.waived);
    Decimal cards;
    for (const QString& a : f.cardAmounts) cards += num(a);
    // Total 100, discount 5, waived 0, cards 20, nothing else tendered: due is 75; cash 100 gives
    // change 25 and cash retained 75.
    const Decimal due =
        receivable - num(f.credit) - cards - num(f.faceVouchers) - num(f.giftVouchers) - num(f.owed);
    const Decimal cash = num(f.cash);
    const Decimal change = cash - due;
    r.receivable = receivable.toString();
    r.cardTotal = cards.toString();
    r.due = due.toString();
    r.change = change.toString();
    // The cash part of the bill: what was tendered less the change; nothing
    // when no cash was tendered.
    r.cashRetained = cash.isZero() ? QStringLiteral("0") : (cash - change).toString();
    return r;
}

Tender checkTender(const Fields& f, const Result& computed) {
    if (f.cash.trimmed().size() >= 8) return Tender::BadCash;
    // Change below 0 and cash below due mean the same when the result was computed from this same
    // cash.
    if (num(computed.change).isNegative()) return Tender::Short;
    if (num(f.cash) < num(computed.due)) return Tender::Short;
    return Tender::Ok;
}

QString tenderMessage(Tender t) {
    switch (t) {
    case Tender::BadCash: return QStringLiteral("付款有误!");
    case Tender::Short: return QStringLiteral("付款金额不足！");
    case Tender::Ok: break;
    }
    return QString();
}

}  // namespace checkout

namespace {
std::atomic<int> g_running{0};
}

Tjiezhang::Tjiezhang(std::function<void()> action) : action_(std::move(action)) {}

void Tjiezhang::launch(std::function<void()> action) {
    auto* t = new Tjiezhang(std::move(action));
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    // Counted before start(), so waitAll called right after launch already sees the worker.
    ++g_running;
    t->start();
}

int Tjiezhang::running() { return g_running.load(); }

bool Tjiezhang::waitAll(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (g_running.load() > 0 && clock.elapsed() < timeoutMs) QThread::msleep(5);
    return g_running.load() == 0;
}

void Tjiezhang::run() {
    if (action_) action_();
    // The count drops once the action returns, a moment before the finished signal schedules the
    // thread's deletion.
    --g_running;
}
