// The member-card screens on the benchmark shop (5,000 cards with wallets and
// points): opening 会员卡登记 (card list built and shown), the points query of
// the card with the most sales, and the combined member query over all cards,
// each beside the bare engine answering the same rows. Prints one table.
#include "app/session.h"
#include "cards/membercards.h"
#include "cards/membercardwindow.h"
#include "cards/pointsquerywindow.h"
#include "common/resultgrid.h"
#include "sections.h"
#include "shopstore.h"
#include "support/testenv.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

using namespace benchshop;

namespace {

// Holds the message handler that was installed before quieter; main fills it from
// qInstallMessageHandler, and quieter calls it with no null check, so quieter must not be
// installed any other way.
QtMessageHandler g_previous = nullptr;
// Drops only messages whose text contains "propagateSizeHints" and passes every other message,
// with its type and context unchanged, to the previous handler.
void quieter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) g_previous(type, context, text);
}

// This is a shared column list with no from clause, and both callers append to it. openCardWindow
// adds ",a.lx" and its joins, and combinedQuery adds its joins and an order by, so it must keep
// ending in a bare column name. The mm column is masked: null or '' gives '', and any other value
// gives '******'.
const char* kList =
    "select a.hykno,a.ksrq,a.jsrq,a.xm,c.zt,case when c.mm is null or c.mm='' then '' else '******' end as mm,"
    "b.je as xfje,b.jia as jiafen,b.jian as jianfen,b.dqjf,a.xb,a.sfz,a.jtzz,c.jiaqian,c.jianqian,c.ye,"
    "c.xfje as czxfje,a.dh,a.gzdw,a.djrq,a.csrq,a.bz";

// Runs 30 rounds, each building a fresh card window and running the prepared join once on the bare
// engine. The note carries the last window's row count and flags any difference from the bare
// count.
Figure openCardWindow(const char* engine, Bare& bare) {
    Figure f;
    f.what = "会员卡登记 opened (card list shown)";
    f.engine = engine;
    f.goal = "p99 < 150 ms";
    // Prepared once, outside the rounds, so the bare side times only execution, not preparation.
    const int list = bare.prepare(std::string(kList) +
                                  ",a.lx from hyk_info a join hyk_fen b on a.hykno=b.hykno"
                                  " left join czk_info c on c.czkno=a.hykno");
    int rows = 0;
    long bareRows = 0;
    for (int round = 0; round < 30; ++round) {
        f.program.us.push_back(timeUs([&] {
            // Constructed inside the timed lambda and destroyed when it returns, so each figure
            // includes building, filling, showing and tearing down the window.
            Tform_hyk w;
            w.show();
            QApplication::processEvents();
            // Only the last round's count reaches the note, because each round overwrites it.
            rows = w.grid()->rows();
        }));
        f.bare.us.push_back(timeUs([&] { bareRows = bare.run(list, {}); }));
    }
    char note[120];
    std::snprintf(note, sizeof note, "%d cards listed%s", rows, rows == bareRows ? "" : "; ROWS DIFFER");
    f.note = note;
    return f;
}

// Picks the card with the most pos_payflow rows and times 60 refreshes of one points window on it.
// Against each refresh it times four bare statements: the account join, the hyk_jjf log twice
// (once with "加分" and once with "减分"), and the card's sales.
Figure pointsQuery(const char* engine, Bare& bare) {
    Figure f;
    f.what = "会员卡积分查询 of the busiest card";
    f.engine = engine;
    f.goal = "p99 < 50 ms";
    // Runs on the program's connection, which main has already pointed at the opened copy. Empty
    // or null card numbers are excluded so they cannot win the count.
    const db::Result busiest = db::query(QStringLiteral(
        "select hykno,count(*) as n from pos_payflow where hykno is not null and hykno<>'' group by hykno"
        " order by count(*) desc limit 1"));
    const QString card = busiest.value(0, "hykno");
    const int sales = bare.prepare("select sheetno,zje,yh,hykno,operid,operdate,fs,bcjf,ys,ml from pos_payflow"
                                   " where hykno=? order by sheetno,operid");
    const int log = bare.prepare("select hykno,operdate,operid,jj,fz,bz from hyk_jjf where hykno=? and jj=?");
    const int account = bare.prepare("select a.hykno,a.xm,b.je,b.jia,b.jian,b.dqjf from hyk_info a"
                                     " left join hyk_fen b on b.hykno=a.hykno where a.hykno=?");
    // Built and shown once, outside the rounds, so only showCard and the events it posts are
    // timed.
    Tform_hyk_jfcx w;
    w.show();
    const std::string no = card.toStdString();
    for (int round = 0; round < 60; ++round) {
        f.program.us.push_back(timeUs([&] {
            w.showCard(card);
            QApplication::processEvents();
        }));
        f.bare.us.push_back(timeUs([&] {
            bare.run(account, {no});
            bare.run(log, {no, "加分"});
            bare.run(log, {no, "减分"});
            bare.run(sales, {no});
        }));
    }
    char note[120];
    // The sales count comes from the window after its last refresh; it is not compared with the
    // bare side.
    std::snprintf(note, sizeof note, "card %s, %d sales listed", no.c_str(), w.sales()->rows());
    f.note = note;
    return f;
}

// The combined query with an empty search text (every card), beside the
// plainest select of the same rows: no text condition at all.
Figure combinedQuery(const char* engine, Bare& bare) {
    Figure f;
    f.what = "会员卡综合查询 over all cards";
    f.engine = engine;
    f.goal = "within 1.3x bare";
    // Differs from openCardWindow's statement: hyk_fen is left-joined rather than inner-joined,
    // there is no a.lx, and rows are ordered by a.hykno.
    const int all = bare.prepare(std::string(kList) +
                                 " from hyk_info a left join hyk_fen b on a.hykno=b.hykno"
                                 " left join czk_info c on c.czkno=a.hykno order by a.hykno");
    int rows = 0;
    long bareRows = 0;
    for (int round = 0; round < 30; ++round) {
        // An empty search text, true and today's date make searchCards return every card; its size
        // is compared with the bare row count in the note.
        f.program.us.push_back(timeUs([&] { rows = cards::searchCards({}, true, QDate::currentDate()).size(); }));
        f.bare.us.push_back(timeUs([&] { bareRows = bare.run(all, {}); }));
    }
    char note[120];
    std::snprintf(note, sizeof note, "%d cards found%s", rows, rows == bareRows ? "" : "; ROWS DIFFER");
    f.note = note;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // Both variables must be set before QApplication is constructed, because the platform plugin
    // and logging rules are read at that point.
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
        // A missing PostgreSQL server counts as a skip, not as a failure.
        if (e == db::Engine::PostgreSQL && postgresServer().isEmpty()) {
            std::printf("%s: skipped (TOLVANE_TEST_PG not set)\n", name);
            continue;
        }
        QString error, where;
        // openCopy runs only when ensure succeeds. where receives the copy's name, used below as
        // the SQLite file path or as the PostgreSQL dbname.
        if (!ensure(e, &error) || !openCopy(e, &where, &error)) {
            std::printf("%s: the benchmark shop cannot be made or opened: %s\n", name, qPrintable(error));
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
            figures.push_back(openCardWindow(name, *bare));
            figures.push_back(pointsQuery(name, *bare));
            figures.push_back(combinedQuery(name, *bare));
            // The bare connection is destroyed before dropCopy removes the copy it reads.
            bare.reset();
        }
        // The copy is dropped even when the bare connection could not be made.
        dropCopy(e, where);
    }
    printTable(figures);
    // The exit status is the number of engines that failed; a skipped PostgreSQL run adds nothing.
    return failed;
}
