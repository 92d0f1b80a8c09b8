// The stored-value screens on the benchmark shop (its 5,000 member wallets
// plus 2,000 stand-alone cards added here), side by side with the bare engine
// on the same statements: opening 储值卡发放 (shown and painted), the
// consumption query of a card used on 300 sales, and a top-up. Prints one
// table; figures of a shared machine vary, the ratios are what to compare.
#include "app/session.h"
#include "cards/prepaidcardwindow.h"
#include "cards/storedvalue.h"
#include "cards/storedvaluequery.h"
#include "common/resultgrid.h"
#include "sections.h"
#include "shopstore.h"
#include "support/testenv.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace benchshop;

namespace {
QtMessageHandler g_previous = nullptr;
// Passes every message to the previous handler except those containing "propagateSizeHints".
void quieter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) g_previous(type, context, text);
}

// Inserted by prepare with a zero balance; it appears only on the sales prepare marks.
const QString kBusyCard = QStringLiteral("B0001");

// 2,000 stand-alone cards, and one card that paid 300 sales (with another card).
bool prepare() {
    // All inserts share one transaction. Any failed statement returns false before commit is
    // reached.
    db::Transaction t;
    // The card numbers run from S00000 to S01999.
    for (int i = 0; i < 2000; ++i)
        if (!db::exec(QStringLiteral("insert into czk_info(czkno,xm,mm,ffje,ye,zt,djrq,ksrq,jsrq) "
                                     "values(?,?,'x',100,100,'启用','2024-01-01','2024-01-01','2074-01-01')"),
                      {QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("持卡人%1").arg(i)}))
            return false;
    if (!db::exec(QStringLiteral("insert into czk_info(czkno,xm,mm,ffje,ye,zt) values(?,'常客','x',0,0,'启用')"),
                  {kBusyCard}))
        return false;
    // Appends "#B0001" to moneycard and "#10" to cardje on the 300 rows with the highest sheetno.
    // COALESCE turns null into '', so null becomes "#B0001" and "#X" becomes "#X#B0001".
    if (!db::exec(QStringLiteral("update pos_payflow set moneycard=COALESCE(moneycard,'')||?,"
                                 "cardje=COALESCE(cardje,'')||'#10' where sheetno in "
                                 "(select sheetno from pos_payflow order by sheetno desc limit 300)"),
                  {QLatin1Char('#') + kBusyCard}))
        return false;
    return t.commit();
}

// Repaints synchronously and then lets queued events run, so the timing includes painting.
void paint(QWidget* w) {
    w->repaint();
    QApplication::processEvents();
}

// Reports the engine of the program's current connection, so it is right only while main's opened
// copy is current.
std::string engineName() { return db::engine() == db::Engine::SQLite ? "SQLite" : "PostgreSQL"; }

Figure openIssueWindow(Bare& bare) {
    Figure f;
    f.what = "Opening 储值卡发放 (7,000 cards)";
    f.engine = engineName();
    f.goal = "p99 < 150 ms";
    const int list = bare.prepare(
        "select czkno,zt,case when mm is null or mm='' then '' else '******' end as mm,ffje,ksrq,jsrq,xm,xfje,"
        "jianqian,jiaqian,ye,xb,sfz,jtzz,dh,gzdw,djrq,csrq,bz from czk_info order by czkno");
    long rows = 0;
    // Each round times building, showing and painting a new window. Reading the row count and
    // destroying the window happen outside the timing.
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<Tform_czk> w;
        f.program.us.push_back(timeUs([&] {
            w = std::make_unique<Tform_czk>();
            w->show();
            paint(w.get());
        }));
        rows = w->findChild<ResultGrid*>(QStringLiteral("DBGrid1"))->rows();
        w.reset();
        QApplication::processEvents();
        std::vector<std::string> cells;
        // Passing cells makes the bare side fetch every value, as the window has to for display;
        // allCardsQuery passes nullptr instead.
        f.bare.us.push_back(timeUs([&] { bare.run(list, {}, &cells); }));
    }
    f.note = std::to_string(rows) + " rows listed";
    return f;
}

// The stored-value query with an empty search text (every card), beside the
// plainest select of the same rows.
Figure allCardsQuery(Bare& bare) {
    Figure f;
    f.what = "储值卡查询 over all cards (no search text)";
    f.engine = engineName();
    f.goal = "within 1.3x bare";
    const int list = bare.prepare(
        "select czkno,zt,case when mm is null or mm='' then '' else '******' end as mm,ffje,ksrq,jsrq,xm,xfje,"
        "jianqian,jiaqian,ye,xb,sfz,jtzz,dh,gzdw,djrq,csrq,bz from czk_info order by czkno");
    int rows = 0;
    long bareRows = 0;
    for (int i = 0; i < 30; ++i) {
        f.program.us.push_back(timeUs([&] { rows = storedvalue::search({}).size(); }));
        f.bare.us.push_back(timeUs([&] { bareRows = bare.run(list, {}, nullptr); }));
    }
    f.note = std::to_string(rows) + " cards found" + (rows == bareRows ? "" : "; ROWS DIFFER");
    return f;
}

Figure consumptionQuery(Bare& bare) {
    Figure f;
    f.what = "Consumption query of a card used on 300 sales";
    f.engine = engineName();
    f.goal = "p99 < 100 ms";
    // Both instr and strpos return a 1-based position, so >0 means found. Wrapping moneycard in
    // '#' and searching "#B0001#" matches whole entries only: "#B0001" becomes "##B0001#" and
    // matches, while "#B00010" does not.
    const std::string find = db::engine() == db::Engine::SQLite ? "instr('#'||moneycard||'#',?)>0"
                                                                 : "strpos('#'||moneycard||'#',?)>0";
    const int sales = bare.prepare("select moneycard,cardje,sheetno,zje,yh,hykno,operid,operdate,fs,bcjf,ys,ml"
                                   " from pos_payflow where moneycard>'' and " + find + " order by sheetno||'',operid");
    // Built, shown and painted once; only showCard and the repaint are timed.
    Tform_czk_yecx w;
    w.show();
    paint(&w);
    auto* grid = w.findChild<ResultGrid*>(QStringLiteral("DBGrid3"));
    long found = 0;
    for (int i = 0; i < 30; ++i) {
        f.program.us.push_back(timeUs([&] {
            w.showCard(kBusyCard);
            paint(&w);
        }));
        found = grid->rows();
        f.bare.us.push_back(timeUs([&] { bare.run(sales, {"#" + kBusyCard.toStdString() + "#"}, nullptr); }));
    }
    f.note = std::to_string(found) + " sales found";
    return f;
}

// Runs 300 top-ups of 10 on both sides. Each side uses the same steps: check that the card exists,
// add a czk_jjq log row with "加钱", and raise jiaqian and ye, with the bare side wrapping them in
// begin and commit.
Figure topUp(Bare& bare) {
    Figure f;
    f.what = "Top-up (log row, total and balance at once)";
    f.engine = engineName();
    f.goal = "p99 < 5 ms";
    const int begin = bare.prepare("begin");
    const int commit = bare.prepare("commit");
    const int exists = bare.prepare("select czkno from czk_info where czkno=?");
    // CAST makes the text parameter "10" add as a number on both engines.
    const int log = bare.prepare("insert into czk_jjq(czkno,operdate,operid,jj,fz,bz) values(?,?,?,?,CAST(? AS NUMERIC),?)");
    const int update = bare.prepare("update czk_info set jiaqian=COALESCE(jiaqian,0)+CAST(? AS NUMERIC),"
                                    "ye=COALESCE(ye,0)+CAST(? AS NUMERIC) where czkno=?");
    long failures = 0;
    const std::string today = db::dateText(QDate::currentDate()).toStdString();
    for (int i = 0; i < 300; ++i) {
        // Because i stays below 300, i % 2000 never wraps, so the cards used are S00000..S00299,
        // one top-up each.
        const QString card = QStringLiteral("S%1").arg(i % 2000, 5, 10, QLatin1Char('0'));
        f.program.us.push_back(timeUs([&] {
            if (storedvalue::adjust(storedvalue::Kind::TopUp, card, QStringLiteral("10"), QStringLiteral("充值"),
                                    QStringLiteral("1001")) != storedvalue::AdjustResult::Ok)
                ++failures;
        }));
        const std::string c = card.toStdString();
        f.bare.us.push_back(timeUs([&] {
            bare.run(begin, {});
            // Exactly one row must come back; any other count is a failure, and failures from both
            // sides go into one note.
            if (bare.run(exists, {c}) != 1) ++failures;
            bare.run(log, {c, today, "1001", "加钱", "10", "充值"});
            bare.run(update, {"10", "10", c});
            bare.run(commit, {});
        }));
    }
    if (failures) f.note = "SOME TOP-UPS FAILED";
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
    for (db::Engine e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const char* name = e == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
        if (e == db::Engine::PostgreSQL && postgresServer().isEmpty()) {
            std::printf("%s: skipped (TOLVANE_TEST_PG not set)\n", name);
            continue;
        }
        QString error, where;
        if (!ensure(e, &error) || !openCopy(e, &where, &error)) {
            std::printf("%s: the benchmark shop cannot be opened: %s\n", name, qPrintable(error));
            ++failed;
            continue;
        }
        std::string why;
        std::unique_ptr<Bare> bare =
            e == db::Engine::SQLite
                ? Bare::sqlite(where.toStdString(), &why)
                : Bare::postgres((postgresServer() + QStringLiteral(" dbname=") + where).toStdString(), &why);
        // prepare runs on the program's connection to the copy, and only once the bare connection
        // exists. Its failure prints why, which holds only bare connection errors.
        if (!bare || !prepare()) {
            std::printf("%s: cannot prepare the cards: %s\n", name, why.c_str());
            ++failed;
        } else {
            std::printf("%s: measuring …\n", name);
            std::fflush(stdout);
            figures.push_back(openIssueWindow(*bare));
            figures.push_back(allCardsQuery(*bare));
            figures.push_back(consumptionQuery(*bare));
            figures.push_back(topUp(*bare));
        }
        // Unlike the member-card run, the bare connection is destroyed on both branches before the
        // copy is dropped.
        bare.reset();
        dropCopy(e, where);
    }
    printTable(figures);
    return failed;
}
