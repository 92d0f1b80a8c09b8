// Completing a 20-line sale with a member card: the checkout's recalculation,
// recording (lines, payment, points), composing the receipt and kitchen ticket
// and printing them to a receipt printer that is a plain file (the kitchen
// printer is absent: silent). Once in the core, once through the checkout
// dialog on the cashier screen (recording, printing and emptying the screen).
// Each benchmark reports the 50th and 99th percentile of single completions.
#include "app/session.h"
#include "benchsupport.h"
#include "db/db.h"
#include "devices/printerport.h"
#include "devices/printers.h"
#include "frontdesk/checkout.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/deadprinters.h"
#include "frontdesk/ordersheet.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printing.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kDishes = 200;
constexpr int kLines = 20;

struct Store {
    TestEnv env;
    TestDb tdb;
    bool ok = false;

    Store() {
        if (!tdb.start()) return;
        db::Transaction tx;
        for (int c = 1; c <= 9; ++c)
            db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf) values(?,?,?,?)"),
                     {QString::number(c), QStringLiteral("类别%1").arg(c), c % 2 ? "1" : "0", "0"});
        for (int i = 0; i < kDishes; ++i)
            db::exec(QStringLiteral("insert into spxx_info(spno,spmc,sj,jj,lbno,tc) values(?,?,?,?,?,?)"),
                     {dishNo(i), QStringLiteral("菜品%1号").arg(i), QString::number(10 + i % 50) + ".5", "4",
                      QString::number(i % 9 + 1), "0"});
        db::exec(QStringLiteral("insert into hyk_info(hykno,xm,zk) values('8001','会员',95)"));
        db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,je) values('8001',0,0)"));
        db::exec(QStringLiteral("update pos_set set ym='Tolvane',yj1='谢谢惠顾',cdlx='统一厨打',jzcd='打印'"));
        ok = tx.commit();
        devices::setReceiptTarget(env.path("lpt1.out"));
        devices::setKitchenTarget(QString());
        session().operName = QStringLiteral("1001");
        session().dyj.clear();
    }
    static QString dishNo(int i) { return QString::number(i % 9 + 1) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); }
};

Store* store = nullptr;

using benchsupport::report;
using benchsupport::secondsSince;

// Recording takes the sheet number of the current second (the next free one
// when it is taken); a till records far less than one sale a second, so the
// sales recorded here are removed again after each measurement.
void forgetSales(int round) {
    db::exec(QStringLiteral("delete from pos_saleflow"));
    db::exec(QStringLiteral("delete from pos_payflow"));
    if (round % 200 == 0) QFile::remove(store->env.path("lpt1.out"));
}

void fillSheet(frontdesk::OrderSheet& sheet, int round) {
    sheet.clear();
    for (int i = 0; i < kLines; ++i)
        sheet.enter(Store::dishNo((round * 7 + i * 11) % kDishes), QStringLiteral("1"), false, QDate::currentDate());
}

// The core: recalculation of the dialog, RecordSale, PrintCheckout with "+".
void BM_CompleteSale_20Lines(benchmark::State& state) {
    if (!store || !store->ok) {
        state.SkipWithError("no store database");
        return;
    }
    frontdesk::PosSettings settings;
    settings.load();
    pricing::Context ctx;
    ctx.member = true;
    std::vector<double> us;
    int round = 0;
    for (auto _ : state) {
        frontdesk::OrderSheet sheet;
        fillSheet(sheet, round++);
        const pricing::Totals totals = sheet.recalc(ctx);
        sale::Sheet header;
        header.operatorId = QStringLiteral("1001");
        header.memberCard = QStringLiteral("8001");
        header.table = QStringLiteral("8");
        header.total = header.payable = totals.total;
        header.lineCount = QString::number(totals.lineCount);

        const auto t0 = std::chrono::steady_clock::now();
        const checkout::Prefill p = checkout::prefill(totals.total, totals.total);
        checkout::Fields f;
        f.total = p.total;
        f.discount = p.discount;
        f.waived = checkout::memberWaiver(p.receivable, QStringLiteral("95"));
        f.cash = QStringLiteral("1000");
        checkout::Limits limits;
        limits.member = true;
        limits.faceVouchers = checkout::faceVoucherLimit(sheet.lines());
        const checkout::Result r = checkout::recalc(f, limits);
        sale::Payment pay;
        pay.total = f.total;
        pay.discount = f.discount;
        pay.waived = f.waived;
        pay.receivable = r.receivable;
        pay.cashTendered = f.cash;
        pay.change = r.change;
        pay.cashRetained = r.cashRetained;
        const sale::Recorded rec = sale::RecordSale(sheet.lines(), header, pay);
        const QStringList problems = printing::PrintCheckout(sheet.lines(), header, pay, rec, settings, true);
        const double s = secondsSince(t0);
        if (!rec.ok || !problems.isEmpty()) {
            const QByteArray why = (rec.error + problems.join(QLatin1Char(' '))).toUtf8();
            state.SkipWithError(why.constData());
            return;
        }
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        forgetSales(round);
    }
    report(state, us);
}

// Through the screens: the checkout dialog completes with "+" (recording,
// printing, the cashier screen emptied and recalculated).
void dialogCompletes(benchmark::State& state) {
    if (!store || !store->ok) {
        state.SkipWithError("no store database");
        return;
    }
    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    std::vector<double> us;
    int round = 0;
    for (auto _ : state) {
        fillSheet(pos->sheet(), round++);
        pos->setFieldText(QStringLiteral("hykno"), QStringLiteral("8001"));
        pos->Recalc();
        Tform_jz jz(pos.get(), pos.get());
        jz.prefill(true);
        jz.edt_sk->setText(QStringLiteral("1000"));
        jz.RecalcCheckout();
        const auto t0 = std::chrono::steady_clock::now();
        const bool done = jz.complete(true);
        QApplication::processEvents();
        const double s = secondsSince(t0);
        if (!done) {
            state.SkipWithError("the sale was not completed");
            return;
        }
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        forgetSales(round);
    }
    report(state, us);
}

void BM_DialogCompletes_20Lines(benchmark::State& state) { dialogCompletes(state); }

// The receipt and the kitchen printer never answer: each of their jobs gives
// up after the printer time-out, on the print queue.
void BM_DialogCompletes_DeadPrinters(benchmark::State& state) {
    NeverAcceptingPrinter dead;
    if (!dead.ok()) {
        state.SkipWithError("no local port");
        return;
    }
    devices::setReceiptTarget(dead.target());
    devices::setKitchenTarget(dead.target());
    dialogCompletes(state);
    // Every job waits out the time-out: let them end before the program does.
    printing::waitForPrinters(4 * devices::kPrinterTimeoutMs * int(state.iterations()) + 5000);
    devices::setReceiptTarget(store->env.path("lpt1.out"));
    devices::setKitchenTarget(QString());
}

}  // namespace

BENCHMARK(BM_CompleteSale_20Lines)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_DialogCompletes_20Lines)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_DialogCompletes_DeadPrinters)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

int main(int argc, char** argv) { return benchsupport::runWithStore(argc, argv, store); }
