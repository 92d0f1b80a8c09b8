// The cashier screen's speed on a real-sized menu (2,000 dishes in 30
// categories, some on special): adding a dish to a 200-line sheet with the
// recalculation, in the core and through the screen, and opening the screen.
// Each benchmark reports the 50th and 99th percentile of single operations.
#include "benchsupport.h"
#include "db/db.h"
#include "frontdesk/ordersheet.h"
#include "frontdesk/cashierscreen.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// There are 2,000 dishes spread over 30 categories, and the cashier sheet holds 200 lines before
// each addition.
constexpr int kCategories = 30;
constexpr int kDishes = 2000;
constexpr int kSheetLines = 200;

// One store database with the menu, kept for the whole run.
struct Store {
    TestEnv env;
    TestDb tdb;
    bool ok = false;

    // Category numbers alternate cd "1"/"0", starting with "1". Every tenth dish also gets two
    // tjd_pos rows, on sheets D0001 (price 9) and H0001 (price 8), valid from today for 30 days.
    // Each category gets an lbjf row with jfbl 2. All of this is committed in one transaction.
    Store() {
        if (!tdb.start()) return;
        db::Transaction tx;
        for (int c = 1; c <= kCategories; ++c)
            db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf) values(?,?,?,?)"),
                     {QString::number(c), QStringLiteral("类别%1").arg(c), c % 2 ? "1" : "0", "0"});
        const QString today = db::dateText(QDate::currentDate());
        const QString later = db::dateText(QDate::currentDate().addDays(30));
        for (int i = 0; i < kDishes; ++i) {
            const QString lbno = QString::number(i % kCategories + 1);
            // The dish number is the category followed by i in four digits, so i=31 gives "20031".
            // The barcode is "69" followed by i in eleven digits, so i=31 gives "6900000000031".
            const QString spno = lbno + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            db::exec(QStringLiteral("insert into spxx_info(spno,spmc,sj,jj,lbno,tiaoma,tc) values(?,?,?,?,?,?,?)"),
                     {spno, QStringLiteral("菜品%1号").arg(i), QString::number(10 + i % 50) + ".5", "4",
                      lbno, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')), "0"});
            if (i % 10 == 0) {
                db::exec(QStringLiteral("insert into tjd_pos(sheetno,spno,sptj,ksdate,jsdate) values(?,?,?,?,?)"),
                         {"D0001", spno, "9", today, later});
                db::exec(QStringLiteral("insert into tjd_pos(sheetno,spno,sptj,ksdate,jsdate) values(?,?,?,?,?)"),
                         {"H0001", spno, "8", today, later});
            }
        }
        for (int c = 1; c <= kCategories; ++c)
            db::exec(QStringLiteral("insert into lbjf(lbno,jfbl) values(?,?)"), {QString::number(c), "2"});
        ok = tx.commit();
    }
};

Store* store = nullptr;

// Must build numbers exactly as the constructor does, or the lookups miss.
QString dishNo(int i) {
    return QString::number(i % kCategories + 1) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}

using benchsupport::report;
using benchsupport::secondsSince;

// The core: look the dish up (number or barcode), add it, recalculate 201 lines.
void BM_AddDishAndRecalc_200Lines(benchmark::State& state) {
    if (!store || !store->ok) {
        state.SkipWithError("no store database");
        return;
    }
    frontdesk::OrderSheet sheet;
    // Uses dishes 0, 7, …, 1393; all of these exist, since 1393 < 2000.
    for (int i = 0; i < kSheetLines; ++i)
        sheet.enter(dishNo(i * 7), QStringLiteral("1"), false, QDate::currentDate());
    pricing::Context ctx;
    ctx.member = true;
    ctx.fenset = QStringLiteral("四舍五入");
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        // i uses n before the increment, and the code choice uses n after it. The first round
        // takes i=0 with n=1, which is the number "10000". The second takes i=13 with n=2, which
        // is the barcode "6900000000013".
        const int i = (n++ * 13) % kDishes;
        const QString code = n % 2 ? dishNo(i) : QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
        const auto t0 = std::chrono::steady_clock::now();
        const frontdesk::Entry e = sheet.enter(code, QStringLiteral("2"), false, QDate::currentDate());
        const pricing::Totals t = sheet.recalc(ctx);
        benchmark::DoNotOptimize(t);
        const double s = secondsSince(t0);
        // The check comes after the clock is read, so a failed round is never recorded.
        if (e != frontdesk::Entry::Added) {
            state.SkipWithError("dish not added");
            return;
        }
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        // Removing the added line restores the 200-line sheet, so every round recalculates 201
        // lines.
        sheet.removeLine(sheet.lineCount() - 1);
    }
    report(state, us);
}

// The same through the screen: Enter in the entry box, grid and fields updated.
void BM_ScreenEnterDish_200Lines(benchmark::State& state) {
    if (!store || !store->ok) {
        state.SkipWithError("no store database");
        return;
    }
    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    for (int i = 0; i < kSheetLines; ++i)
        pos->sheet().enter(dishNo(i * 7), QStringLiteral("1"), false, QDate::currentDate());
    pos->Recalc();
    auto* entry = pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno"));
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        // Text and its events are handled before t0, so only enterDish and the repaint are timed.
        entry->setText(dishNo((n++ * 13) % kDishes));  // as typed: the pads follow
        QApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        const bool added = pos->enterDish();
        QApplication::processEvents();  // the grid repaints
        const double s = secondsSince(t0);
        if (!added) {
            state.SkipWithError("dish not added");
            return;
        }
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        // Removing the new line keeps the sheet at 200 lines for the next round.
        pos->sheet().removeLine(pos->sheet().lineCount() - 1);
    }
    pos->sheet().clear();
    report(state, us);
}

// Opening 收银: settings, 30 categories, the first category's dishes, shown.
void BM_OpenCashierScreen_2000Dishes(benchmark::State& state) {
    if (!store || !store->ok) {
        state.SkipWithError("no store database");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto pos = std::make_unique<Tform_pos>();
        pos->show();
        QApplication::processEvents();
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        // Destruction and its events happen after the clock is read, so closing the screen is not
        // counted.
        pos.reset();
        QApplication::processEvents();
    }
    report(state, us);
}

}  // namespace

BENCHMARK(BM_AddDishAndRecalc_200Lines)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ScreenEnterDish_200Lines)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
// Opening is reported in milliseconds; the dish benchmarks use microseconds.
BENCHMARK(BM_OpenCashierScreen_2000Dishes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) { return benchsupport::runWithStore(argc, argv, store); }
