// The sales reports on the benchmark shop, side by side with the plainest SQL
// for the same rows on the bare engine (plain floating-point sums over the
// same index ranges): the cashier reconciliation, category, waiter, dish and
// time-slot statistics over one month and one year, on SQLite and PostgreSQL
// (when TOLVANE_TEST_PG names a server), and printing a reconciliation to a
// file target. Prints one table; figures of a shared machine vary, the ratios
// are what to compare.
#include "app/session.h"
#include "devices/printqueue.h"
#include "frontdesk/printing.h"
#include "reports/categorysales.h"
#include "reports/dishsummary.h"
#include "reports/reconciliation.h"
#include "reports/timeslots.h"
#include "reports/waitersales.h"
#include "sections.h"
#include "shopstore.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace benchshop;

namespace {

// A period and how many rounds it is measured; measure treats more than 10 rounds as a month when
// choosing the goal text.
struct Span {
    const char* name;
    QDateTime from, to;
    int rounds;
};

// 2025-06-30 23:59:59 gives 250630235959; its first six characters are the day key.
std::string key(const QDateTime& t) { return t.toString(QStringLiteral("yyMMddHHmmss")).toStdString(); }
std::string day(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// The four values for kWindow's two betweens, day keys then full keys; for June 2025: 250601,
// 250630, 250601000000, 250630235959.
std::vector<std::string> windowValues(const Span& s) {
    const std::string f = key(s.from), t = key(s.to);
    return {f.substr(0, 6), t.substr(0, 6), f, t};
}

// Matches values whose characters from the third on read as yyMMdd and yyMMddHHmmss within the
// span.
const char* kWindow = " substr(%1,3,6) between ? and ? and substr(%1,3,12) between ? and ?";

// %1 is replaced by the column in both substr calls.
std::string windowOn(const char* column) { return QString::fromLatin1(kWindow).arg(QLatin1String(column)).toStdString(); }

// Times the program's call against the bare statement, alternating, and
// checks that both give the same number of rows (the program's totals row
// and its rows of users without sales aside: extraRows).
Figure compare(const char* what, const char* engine, const char* goal, Bare& bare, const std::string& sql,
               const std::vector<std::string>& values, int rounds, const std::function<int()>& program,
               int extraRows) {
    Figure f;
    f.what = what;
    f.engine = engine;
    f.goal = goal;
    // Prepared once; each round only runs it with the same values.
    const int st = bare.prepare(sql);
    long bareRows = 0;
    int programRows = 0;
    // The program and the bare statement alternate within each round, so neither runs all its
    // rounds after the other.
    for (int i = 0; i < rounds; ++i) {
        // program returns its row count; only the last round's counts go into the note.
        f.program.us.push_back(timeUs([&] { programRows = program(); }));
        f.bare.us.push_back(timeUs([&] { bareRows = bare.run(st, values); }));
    }
    char note[200];
    std::snprintf(note, sizeof note, "program %d rows (%d of them totals/users without sales), bare %ld rows%s",
                  programRows, extraRows, bareRows, programRows - extraRows == bareRows ? "" : " — ROWS DIFFER");
    // A negative bare count replaces the whole note with the bare engine's error.
    if (bareRows < 0) std::snprintf(note, sizeof note, "bare failed: %s", bare.error().c_str());
    f.note = note;
    return f;
}

// Cashiers who rang something up in the period (rows of the plain statement).
int activeCashiers(const reports::Period& p) {
    // periodCondition appends its values to binds, which are passed along with the statement.
    QVariantList binds;
    return db::query(QStringLiteral("select distinct operid from pos_payflow where ") +
                         reports::periodCondition(QStringLiteral("sheetno"), p, &binds), binds).size();
}

// For each span, five reports, each against a bare statement that gives the same rows.
std::vector<Figure> measure(const char* engine, Bare& bare) {
    std::vector<Figure> out;
    const Span spans[] = {
        {"one month", QDateTime(QDate(2025, 6, 1), QTime(0, 0)), QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59)), 30},
        {"one year", QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), 5},
    };
    // Every user in userinfo; the reconciliation has a row for each plus a totals row, so users +
    // 1 - activeCashiers is what it has beyond the bare statement's groups.
    const int users = db::query(QStringLiteral("select userid from userinfo")).size();
    for (const Span& s : spans) {
        const reports::Period p{s.from, s.to};
        auto label = [&](const char* what) { return std::string(what) + ", " + s.name; };
        // 30 rounds for the month and 5 for the year, so more than 10 picks the month's goals.
        const bool month = s.rounds > 10;

        // Per operid: ys summed over 销售 rows, ys summed over 退货 rows, then each of nine columns
        // summed with 退货 rows negated; rows with any other fs add null.
        std::string rec = "select operid";
        for (const char* e : {"case when fs='销售' then ys end", "case when fs='退货' then ys end"})
            rec += std::string(", sum(") + e + ")";
        for (const char* c : {"ml", "yh", "ys", "qk", "lkje", "czkhjje", "zq", "dq", "xj"})
            rec += std::string(", sum(case when fs='销售' then ") + c + " when fs='退货' then -" + c + " end)";
        rec += " from pos_payflow where" + windowOn("sheetno") + " group by operid";
        out.push_back(compare(label("Cashier reconciliation").c_str(), engine, month ? "p99 < 50 ms (SQLite), ≤ 1.3×" : "< 1 s",
                              bare, rec, windowValues(s), s.rounds,
                              [&] { return reconciliation::run(p).size(); }, users + 1 - activeCashiers(p)));

        // Quantity signed by the receipt's fs, times yhj and times spjj, grouped by the dish's
        // lbno; the left join keeps categories without a splb_info row.
        const std::string cat =
            "select s.lbno, max(l.lbmc), sum((case when p.fs='退货' then -f.spsl else f.spsl end)*f.yhj),"
            " sum((case when p.fs='退货' then -f.spsl else f.spsl end)*f.spjj)"
            " from pos_payflow p join pos_saleflow f on f.sheetno=p.sheetno join spxx_info s on s.spno=f.spno"
            " left join splb_info l on l.lbno=s.lbno where" + windowOn("p.sheetno") + " group by s.lbno";
        // The program's time includes categorysales::payments as well as run, but only run's rows
        // are counted, 1 of them beyond the bare rows.
        out.push_back(compare(label("Category statistics").c_str(), engine, month ? "< 300 ms, ≤ 1.3×" : "< 1 s", bare, cat,
                              windowValues(s), s.rounds, [&] {
                                  categorysales::Payments pay;
                                  QString e;
                                  categorysales::payments(p, &pay, &e);
                                  return categorysales::run(p).size();
                              }, 1));

        const std::string ywy =
            "select p.ywyno, max(y.usermc), sum(case when p.fs='退货' then -p.ys else p.ys end) from pos_payflow p"
            " left join ywy_info y on y.userid=p.ywyno where" + windowOn("p.sheetno") + " group by p.ywyno";
        out.push_back(compare(label("Waiter statistics").c_str(), engine, month ? "< 300 ms, ≤ 1.3×" : "< 1 s", bare, ywy,
                              windowValues(s), s.rounds, [&] { return waitersales::run(p).size(); }, 1));

        // Unlike the statements above, windowed by operdate between two days, and only lines whose
        // yhj is not 0.
        const std::string dish =
            "select a.spno, sum(case when p.fs='退货' then -a.spsl else a.spsl end),"
            " sum((case when p.fs='退货' then -a.spsl else a.spsl end)*a.spjj),"
            " sum((case when p.fs='退货' then -a.spsl else a.spsl end)*a.yhj), max(c.spmc), max(c.spgg), max(c.spdw),"
            " max(c.tiaoma) from pos_saleflow a join pos_payflow p on p.sheetno=a.sheetno left join spxx_info c"
            " on c.spno=a.spno where p.operdate between ? and ? and a.yhj<>0 group by a.spno";
        dishsummary::Filter df;
        df.from = s.from.date();
        df.to = s.to.date();
        // The program gets only the dates of the span, matching the bare statement's day bounds.
        out.push_back(compare(label("Dish summary").c_str(), engine, month ? "< 300 ms, ≤ 1.3×" : "< 1 s", bare, dish,
                              {day(s.from), day(s.to)}, s.rounds, [&] { return dishsummary::run(df).size(); }, 0));

        // Characters 9 and 10 of sheetno; with the yyMMddHHmmss key starting at the third
        // character, these are the hour.
        const std::string hourly =
            "select substr(sheetno,9,2), sum(case when fs='退货' then -ys else ys end) from pos_payflow"
            " where operdate between ? and ? group by substr(sheetno,9,2)";
        out.push_back(compare(label("Time slots").c_str(), engine, month ? "< 300 ms, ≤ 1.3×" : "< 1 s", bare, hourly,
                              {day(s.from), day(s.to)}, s.rounds,
                              [&] { return timeslots::run(s.from.date(), s.to.date()).size(); }, 0));
    }
    return out;
}

// Composing a month's reconciliation printout and writing it to a file target.
Figure printToFile(const char* engine) {
    Figure f;
    f.what = "Reconciliation printout to a file target";
    f.engine = engine;
    f.goal = "< 20 ms";
    const reports::Period p{QDateTime(QDate(2025, 6, 1), QTime(0, 0)), QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59))};
    // The rows are read once, outside the timing, so each of the 30 rounds times only composing
    // the lines and running the job.
    const db::Result rows = reconciliation::run(p);
    // A relative name, so the file lands in the working directory; it is removed once its size is
    // read.
    const QString target = QStringLiteral("bench-receipt.prn");
    for (int i = 0; i < 30; ++i) {
        f.program.us.push_back(timeUs([&] {
            devices::PrintJob job;
            job.target = target;
            job.chunks << printing::LinesBytes(reconciliation::printLines(rows, p, reports::storeName()));
            devices::PrintQueue::run(job);
        }));
    }
    // The size is read after all 30 jobs and before the file is removed.
    f.note = std::to_string(QFile(target).size()) + " bytes written in 30 printouts";
    QFile::remove(target);
    return f;
}

QtMessageHandler g_previous = nullptr;
void quieter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) g_previous(type, context, text);
}

}  // namespace

// Each engine is measured on its own copy of the benchmark shop, dropped once its figures are
// taken.
int main(int argc, char** argv) {
    // The offscreen platform lets the windows run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 1);
    QApplication app(argc, argv);
    g_previous = qInstallMessageHandler(quieter);
    TestEnv env;
    session().operName = QStringLiteral("1001");
    std::vector<Figure> figures;
    int failed = 0;
    for (db::Engine e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const char* name = e == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
        if (e == db::Engine::PostgreSQL && postgresServer().isEmpty()) {
            std::printf("%s: skipped (TOLVANE_TEST_PG not set)\n", name);
            continue;
        }
        QString error, where;
        // Failing to make the shop or to open its copy counts as one failure and skips the engine.
        if (!ensure(e, &error) || !openCopy(e, &where, &error)) {
            std::printf("%s: the benchmark shop cannot be had: %s\n", name, qPrintable(error));
            ++failed;
            continue;
        }
        std::string why;
        // For SQLite, where is the copy's file path; for PostgreSQL it is the database name added
        // to the server's connection string.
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
            for (Figure& f : measure(name, *bare)) figures.push_back(f);
            figures.push_back(printToFile(name));
            // The bare connection is released before dropCopy removes the copy it reads.
            bare.reset();
        }
        dropCopy(e, where);
    }
    printTable(figures);
    // The exit status is the number of engines that failed, 0 when all were measured.
    return failed;
}
