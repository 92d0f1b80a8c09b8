// The payment and sale-line query windows on the benchmark shop: from 查询 to
// the grid showing its rows and footer, for a month of receipts, a month of
// sale lines and a year of sale lines (with the memory the year's list
// holds), side by side with the bare engine reading the same rows with the
// plainest statement that gives them. SQLite, and PostgreSQL when
// TOLVANE_TEST_PG names a server. Prints one table.
#include "app/session.h"
#include "reports/paymentquerywindow.h"
#include "reports/querygrid.h"
#include "reports/salequerywindow.h"
#include "sections.h"
#include "shopgen.h"
#include "shopstore.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace benchshop;

namespace {

// The handler that was in place before quieter; quieter hands every message it keeps to it, so
// main sets it from qInstallMessageHandler before any window exists.
QtMessageHandler g_previous = nullptr;
// Drops only messages whose text contains propagateSizeHints; all others reach the earlier handler
// unchanged.
void quieter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) g_previous(type, context, text);
}

// Resident and peak resident memory of the process, MB.
double memoryMb(const char* key) {
    // Linux's status file has lines such as "VmRSS:    204800 kB"; the key passed must include its
    // colon.
    QFile f(QStringLiteral("/proc/self/status"));
    // Where the file cannot be opened the figure is 0, not an error.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // After the key, the line is trimmed and its first word taken as kB: "   204800 kB" gives
    // 204800 / 1024 = 200 MB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // A key not found in the file also gives 0.
    return 0;
}

// The text form both bare statements bind against operdate, the same two dates the window is
// given.
std::string day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// Runs 查询 and paints the grid as the screen would show it.
template <class Window>
double searchAndShow(Window& w, bool* ok) {
    // The figure covers search and both repaints together, so it is the query plus painting the
    // rows and the footer; search's result leaves through ok.
    return timeUs([&] {
        *ok = w.search();
        // repaint paints at once instead of scheduling a paint, which keeps the painting inside
        // the timing.
        w.grid()->view()->viewport()->repaint();
        w.grid()->footerView()->viewport()->repaint();
    });
}

// The plainest statements that give the same rows as the windows: the
// amounts of a refund negated, the waiter's name by a join.
#define TOLVANE_SIGNED(c) "case when a.fs='退货' then -coalesce(a." c ",0) else coalesce(a." c ",0) end"
// TOLVANE_SIGNED("zje") gives -coalesce(a.zje,0) on rows whose fs is 退货 and coalesce(a.zje,0)
// otherwise, so nulls count as 0; ml is negated on every row, and the remaining columns are read
// as stored. The left join keeps receipts whose ywyno has no waiter row, with usermc null.
const char* kBarePayments =
    "select a.sheetno," TOLVANE_SIGNED("zje") "," TOLVANE_SIGNED("yh") ",-coalesce(a.ml,0)," TOLVANE_SIGNED("ys")
    ",a.qk," TOLVANE_SIGNED("xj") ",a.zq,a.dq,a.lkje,a.czkhjje,a.zh,a.ywyno,a.operid,w.usermc,"
    "a.bcjf,a.hykno,a.operdate,a.moneycard,a.cardje,a.fs from pos_payflow a left join ywy_info w on w.userid=a.ywyno"
    " where a.operdate between ? and ? order by a.sheetno";
#undef TOLVANE_SIGNED
// A line's quantity is negated when its receipt b has fs 退货, and the same expression multiplies
// the two derived amounts: spsl 2 on a 退货 receipt with spsj 10 and yhj 8 gives -2, -16 and -4.
#define TOLVANE_QTY "case when b.fs='退货' then -coalesce(a.spsl,0) else coalesce(a.spsl,0) end"
// Lines are joined to receipts by sheetno, so the date range is taken on the receipt's operdate
// and only lines of receipts in the range are read.
const char* kBareLines =
    "select a.sheetno,a.idno,a.spno,c.spmc," TOLVANE_QTY ",a.spsj,a.yhj," TOLVANE_QTY "*coalesce(a.yhj,0),"
    TOLVANE_QTY "*(coalesce(a.spsj,0)-coalesce(a.yhj,0)),b.fs,b.operid,b.operdate,b.hykno"
    " from pos_payflow b join pos_saleflow a on a.sheetno=b.sheetno left join spxx_info c on c.spno=a.spno"
    " where b.operdate between ? and ? order by a.sheetno,a.idno";
#undef TOLVANE_QTY

// 24 searches of a calendar month against the bare statement over the same range; a round counts
// as a mismatch when search fails or the row counts differ.
Figure paymentMonth(const char* engine, Bare& bare) {
    Figure f;
    f.what = "Payment query, one month";
    f.engine = engine;
    f.goal = "p99 < 300 ms; ≤ 1.3× bare";
    Tform_pay_cx w;
    w.resize(1200, 700);
    w.show();
    const int plain = bare.prepare(kBarePayments);
    long rows = 0, mismatches = 0;
    // round % 12 walks January to December of the year after kFirstYear twice, so each month is
    // searched twice.
    for (int round = 0; round < 24; ++round) {
        const QDate first(kFirstYear + 1, 1 + round % 12, 1);
        // The first of the next month less one day: 1 February gives 1 March minus one, the 28th
        // or 29th.
        const QDate last = first.addMonths(1).addDays(-1);
        // The window gets the range through dtp1 and dtp2; the bare statement gets the same two
        // dates as text.
        w.dtp1->setDate(first);
        w.dtp2->setDate(last);
        bool ok = false;
        f.program.us.push_back(searchAndShow(w, &ok));
        long n = 0;
        // bare.run gives the number of rows it read, compared below with the window's row count.
        f.bare.us.push_back(timeUs([&] { n = bare.run(plain, {day(first), day(last)}); }));
        if (!ok || n != w.rows().size()) ++mismatches;
        // The note shows the last round's count, round 23, which is December.
        rows = n;
    }
    // ROWS DIFFER is appended if any of the 24 rounds mismatched.
    char note[200];
    std::snprintf(note, sizeof note, "%ld receipts; bare: the same rows, waiter by join%s", rows,
                  mismatches ? "; ROWS DIFFER" : "");
    f.note = note;
    return f;
}

// As paymentMonth, but over the sale-line window and 12 rounds.
Figure linesMonth(const char* engine, Bare& bare) {
    Figure f;
    f.what = "Sale-line query, one month";
    f.engine = engine;
    f.goal = "p99 < 1 s; ≤ 1.3× bare";
    Tform_sale_cx w;
    w.resize(1200, 700);
    w.show();
    const int plain = bare.prepare(kBareLines);
    long rows = 0, mismatches = 0;
    // 12 rounds, so each month of the year is searched once.
    for (int round = 0; round < 12; ++round) {
        const QDate first(kFirstYear + 1, 1 + round % 12, 1);
        const QDate last = first.addMonths(1).addDays(-1);
        w.dtp1->setDate(first);
        w.dtp2->setDate(last);
        bool ok = false;
        f.program.us.push_back(searchAndShow(w, &ok));
        long n = 0;
        f.bare.us.push_back(timeUs([&] { n = bare.run(plain, {day(first), day(last)}); }));
        if (!ok || n != w.rows().size()) ++mismatches;
        rows = n;
    }
    char note[200];
    std::snprintf(note, sizeof note, "%ld lines; bare: the same rows%s", rows,
                  mismatches ? "; ROWS DIFFER" : "");
    f.note = note;
    return f;
}

// Three searches of the whole year after kFirstYear, timing when the first rows appear, the
// longest stretch without event handling, and the memory the window holds.
Figure linesYear(const char* engine, Bare& bare) {
    Figure f;
    f.what = "Sale-line query, one year";
    f.engine = engine;
    f.goal = "first screen < 100 ms; no gap > 100 ms; < 300 MB resident";
    // Resident memory before the window exists, shown in the note as the baseline.
    const double before = memoryMb("VmRSS:");
    Tform_sale_cx w;
    w.resize(1200, 700);
    w.show();
    const int plain = bare.prepare(kBareLines);
    const QDate first(kFirstYear + 1, 1, 1), last(kFirstYear + 1, 12, 31);
    long rows = 0, mismatches = 0;
    double resident = 0, peak = 0, held = 0;
    QElapsedTimer clock;
    double firstShown = -1, firstWorst = 0;
    // Milliseconds since clock.start() when the window emits firstRowsShown; -1 until it does in
    // the current round.
    QObject::connect(&w, &Tform_sale_cx::firstRowsShown, [&] { firstShown = double(clock.nsecsElapsed()) / 1e6; });
    // A timer firing whenever the window handles events: the longest time
    // between two of its firings (from the click to the full list) is the
    // longest the window did not answer.
    QTimer tick;
    // Interval 0 makes the timer fire on each pass of the event loop, so it fires only while
    // search lets events be handled.
    tick.setInterval(0);
    double lastTick = 0, gapWorst = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        // Each firing records the time since the one before; the largest of these across all
        // rounds is reported.
        gapWorst = std::max(gapWorst, now - lastTick);
        lastTick = now;
    });
    for (int round = 0; round < 3; ++round) {
        w.dtp1->setDate(first);
        w.dtp2->setDate(last);
        bool ok = false;
        // Reset each round, so a round in which firstRowsShown is never emitted cannot reuse an
        // earlier round's time.
        firstShown = -1;
        clock.start();
        // With lastTick 0 and the clock just started, the first gap runs from the click to the
        // first firing.
        lastTick = 0;
        tick.start();
        f.program.us.push_back(searchAndShow(w, &ok));
        // Closes the last gap, from the final firing to the end of the search and repaints, which
        // no firing measures.
        gapWorst = std::max(gapWorst, double(clock.nsecsElapsed()) / 1e6 - lastTick);
        tick.stop();
        // A round without firstRowsShown counts as 1e9 ms, so it shows as the worst.
        firstWorst = std::max(firstWorst, firstShown < 0 ? 1e9 : firstShown);
        // Measured before the bare engine's own copy of the rows enters the process.
        if (round == 0) {
            // VmHWM is the peak since the process started, so it also covers the windows of the
            // figures measured before this one.
            resident = memoryMb("VmRSS:");
            peak = memoryMb("VmHWM:");
        }
        // Only the last round's value is reported, in MB.
        held = double(w.rows().bytes()) / 1048576.0;
        // Scrolling to the middle and back shows rows without delay.
        w.grid()->view()->scrollTo(w.grid()->view()->model()->index(w.rows().size() / 2, 0));
        w.grid()->view()->viewport()->repaint();
        long n = 0;
        // The bare run comes after the memory readings of round 0, so its rows are not counted in
        // them.
        f.bare.us.push_back(timeUs([&] { n = bare.run(plain, {day(first), day(last)}); }));
        if (!ok || n != w.rows().size()) ++mismatches;
        rows = n;
    }
    // 300 characters, since this note carries six figures.
    char note[300];
    std::snprintf(note, sizeof note,
                  "%ld lines; first rows shown after %.0f ms at worst; longest gap between events %.0f ms;"
                  " resident %.0f MB (%.0f MB before the window, peak %.0f MB), rows held in %.0f MB%s",
                  rows, firstWorst, gapWorst, resident, before, peak, held, mismatches ? "; ROWS DIFFER" : "");
    f.note = note;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 1);
    QApplication app(argc, argv);
    g_previous = qInstallMessageHandler(quieter);
    TestEnv env;
    session().operName = QStringLiteral("1001");
    std::vector<Figure> figures;
    int failed = 0;
    const bool onlySqlite = argc > 1 && qstrcmp(argv[1], "--sqlite") == 0;
    for (db::Engine e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const char* name = e == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
        if (e == db::Engine::PostgreSQL && (onlySqlite || postgresServer().isEmpty())) {
            std::printf("%s: skipped\n", name);
            continue;
        }
        QString error, where;
        if (!ensure(e, &error)) {
            std::printf("%s: the benchmark shop cannot be made: %s\n", name, qPrintable(error));
            ++failed;
            continue;
        }
        if (!openCopy(e, &where, &error)) {
            std::printf("%s: the benchmark shop cannot be opened: %s\n", name, qPrintable(error));
            ++failed;
            continue;
        }
        std::string why;
        std::unique_ptr<Bare> bare =
            e == db::Engine::SQLite
                ? Bare::sqlite(where.toStdString(), &why)
                : Bare::postgres((postgresServer() + QStringLiteral(" dbname=") + where).toStdString(), &why);
        if (!bare) {
            std::printf("%s: bare connection failed: %s\n", name, why.c_str());
            ++failed;
        } else {
            std::printf("%s: measuring …\n", name);
            std::fflush(stdout);
            figures.push_back(paymentMonth(name, *bare));
            figures.push_back(linesMonth(name, *bare));
            figures.push_back(linesYear(name, *bare));
        }
        bare.reset();
        dropCopy(e, where);
    }
    printTable(figures);
    return failed;
}
