// 执行语句 and 日结: the console shows any query's rows and count, writes an
// edited cell of a one-table result by its key and reports the database's own
// words; the purge removes exactly the sheets and lines of its range, and a
// failure leaves both tables as they were.
#include "admin/consolerole.h"
#include "admin/purgedialog.h"
#include "admin/sqlconsolewindow.h"
#include "app/mainwindow.h"
#include "common/resultgrid.h"
#include "db/db.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Inserts one sheet with a total of 10 dated date, plus exactly two lines with idno 1 and 2, so
// every sheet made here reads "no:2" in remaining(). A failed QVERIFY only returns from this
// helper; the calling test still records the failure.
void sheet(const QString& no, const QString& date) {
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,operdate) values(?,?,?)"), {no, QStringLiteral("10"), date}));
    for (int i = 1; i <= 2; ++i)
        QVERIFY(db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,spsj,idno) values(?,?,?,?,?)"),
                         {no, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("5"), i}));
}

// Sheets left and their line counts, "no:lines" in order.
QStringList remaining() {
    // The second branch lists lines whose sheet is gone as "no:-1", so a purge that deleted sheets
    // but kept their lines still shows up. "order by 1" sorts by sheet number, matching the sorted
    // lists the tests expect. For example, purging B and C from A..D leaves {"A:2","D:2"}.
    const db::Result r = db::query(QStringLiteral(
        "select p.sheetno, (select count(*) from pos_saleflow s where s.sheetno=p.sheetno) as n from pos_payflow p "
        "union all select s.sheetno, -1 from pos_saleflow s where s.sheetno not in (select sheetno from pos_payflow) "
        "order by 1"));
    QStringList out;
    // Each row becomes "sheetno:count", built from the two result columns as text.
    for (int i = 0; i < r.size(); ++i) out << r.value(i, 0) + QLatin1Char(':') + r.value(i, 1);
    return out;
}

// Finds the grid column whose field matches; with duplicate fields the last one wins. The edit
// goes through the model with EditRole, the way a user edit would. A missing field fails with its
// name.
void setCell(ResultGrid* g, int row, const QString& field, const QString& text) {
    int col = -1;
    for (int c = 0; c < g->gridColumns().size(); ++c)
        if (g->gridColumns()[c].field == field) col = c;
    QVERIFY2(col >= 0, qPrintable(field));
    // A model that refuses the edit makes setData return false, which fails here before any button
    // is clicked.
    QVERIFY(g->model()->setData(g->model()->index(row, col), text, Qt::EditRole));
}

}  // namespace

class tst_maintenance : public QObject {
    Q_OBJECT
private slots:
    void consoleQueryEditExecute_data() { testdb::addRows(); }
    void consoleQueryEditExecute();
    void consoleRefusesEditsItCannotKey_data();
    void consoleRefusesEditsItCannotKey();
    void purgeRange_data();
    void purgeRange();
    void purgeFailureChangesNothing_data() { testdb::addRows(); }
    void purgeFailureChangesNothing();
};

void tst_maintenance::consoleQueryEditExecute() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QString why;
    // The console role must be set up before the window runs anything; why carries the reason if
    // it cannot be.
    QVERIFY2(consolerole::setUp(&why), qPrintable(why));
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc) values('1','热菜'),('2','凉菜')")));
    Tform_zxyj w;
    w.Memo1->setPlainText(QStringLiteral("select lbno,lbmc from splb_info order by lbno"));
    w.BitBtn1->click();
    // Any message after the query, even a warning, means the query was refused, so all of them are
    // printed on failure.
    QVERIFY2(env.messages.texts().isEmpty(), qPrintable(env.messages.texts().join('|')));
    // Label1 holds the row count as text: two categories were inserted, so "2".
    QCOMPARE(w.Label1->text(), QStringLiteral("2"));
    QCOMPARE(w.DBGrid1->rows(), 2);
    // An edit of a key and a name is written to the row that was shown.
    w.DBGrid1->setCurrentRowIndex(1);
    setCell(w.DBGrid1, 1, QStringLiteral("lbmc"), QStringLiteral("汤类"));
    setCell(w.DBGrid1, 1, QStringLiteral("lbno"), QStringLiteral("3"));
    w.BitBtn3->click();
    QVERIFY2(env.messages.texts().isEmpty(), qPrintable(env.messages.texts().join('|')));
    QCOMPARE(db::scalar(QStringLiteral("select lbmc from splb_info where lbno='3'")), QStringLiteral("汤类"));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from splb_info")), QStringLiteral("2"));
    // 修改 with nothing edited says so and writes nothing.
    w.BitBtn3->click();
    QCOMPARE(env.messages.shown.size(), 1);
    // A row deleted meanwhile is not "saved".
    env.messages.clear();
    // Row 0 still shows lbno '1' after this delete. Saving an edit to it must report one message,
    // and no row may gain 幽灵, so the update did not insert a new row in its place.
    QVERIFY(db::exec(QStringLiteral("delete from splb_info where lbno='1'")));
    w.DBGrid1->setCurrentRowIndex(0);
    setCell(w.DBGrid1, 0, QStringLiteral("lbmc"), QStringLiteral("幽灵"));
    w.BitBtn3->click();
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from splb_info where lbmc='幽灵'")), QStringLiteral("0"));
    // 执行 runs a statement and says nothing when it worked.
    env.messages.clear();
    // Memo2 and BitBtn2 run a statement that returns no rows; success is shown only by the changed
    // data.
    w.Memo2->setPlainText(QStringLiteral("update splb_info set lbmc='王五' where lbno='3'"));
    w.BitBtn2->click();
    QVERIFY(env.messages.texts().isEmpty());
    QCOMPARE(db::scalar(QStringLiteral("select lbmc from splb_info where lbno='3'")), QStringLiteral("王五"));
    // Failures show the database's own words; the window stays usable.
    w.Memo1->setPlainText(QStringLiteral("select nosuchcolumn from splb_info"));
    w.BitBtn1->click();
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown[0].kind, msg::Kind::Error);
    QVERIFY2(env.messages.last().contains(QStringLiteral("nosuchcolumn")), qPrintable(env.messages.last()));
    QCOMPARE(w.Label1->text(), QStringLiteral("2"));
    // Messages are not cleared here, so the count grows: the failed select is 1 and the failed
    // insert is 2. Clicking with an empty Memo2 must add a third.
    w.Memo2->setPlainText(QStringLiteral("insert into nosuchtable values(1)"));
    w.BitBtn2->click();
    QVERIFY2(env.messages.last().contains(QStringLiteral("nosuchtable")), qPrintable(env.messages.last()));
    w.Memo2->clear();
    w.BitBtn2->click();
    QCOMPARE(env.messages.shown.size(), 3);
}

// Each row is a result that cannot be tied to exactly one row of one table by its key: a
// self-join, a cross product, a result without the key column, a table with no key, and a computed
// column.
void tst_maintenance::consoleRefusesEditsItCannotKey_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    auto rows = [](const char* name, const char* sql, const char* field) {
        testdb::addRows([=](const QByteArray& tag) { QTest::newRow(tag) << QString::fromUtf8(sql) << QString::fromUtf8(field); },
                        name);
    };
    rows("join", "select u.lbno,u.lbmc from splb_info u join splb_info v on u.lbno=v.lbno", "lbmc");
    rows("two tables", "select lbno,lbmc,hyklx from splb_info, hyklx", "lbmc");
    rows("no key shown", "select lbmc from splb_info", "lbmc");
    rows("table without key", "select hyklx from hyklx", "hyklx");
    rows("computed column", "select lbno, lbmc || '!' as shout from splb_info", "shout");
}

void tst_maintenance::consoleRefusesEditsItCannotKey() {
    QFETCH(QString, sql);
    QFETCH(QString, field);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QString why;
    QVERIFY2(consolerole::setUp(&why), qPrintable(why));
    // One row in each table makes every query return exactly one row: the self-join on lbno
    // matches only itself, and the cross product is 1×1.
    QVERIFY(db::exec(QStringLiteral("insert into hyklx(hyklx) values('金卡')")));
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc) values('1','热菜')")));
    const QStringList before = {db::scalar(QStringLiteral("select lbmc from splb_info")),
                                db::scalar(QStringLiteral("select hyklx from hyklx"))};
    Tform_zxyj w;
    w.Memo1->setPlainText(sql);
    w.BitBtn1->click();
    QCOMPARE(w.Label1->text(), QStringLiteral("1"));
    // The edit is written to the grid first, so the refusal has to come from the save.
    setCell(w.DBGrid1, 0, field, QStringLiteral("改过"));
    w.BitBtn3->click();
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown[0].kind, msg::Kind::Error);
    // Both tables are compared, so a write to the wrong table fails too.
    QCOMPARE((QStringList{db::scalar(QStringLiteral("select lbmc from splb_info")),
                          db::scalar(QStringLiteral("select hyklx from hyklx"))}),
             before);
}

// The sheets are dated A 2026-01-31, B 02-01, C 02-28 and D 03-01. Feb 1–28 removes B and C, which
// shows both ends count. A one-day range on Feb 28 removes only C. A reversed range removes
// nothing.
void tst_maintenance::purgeRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("left");
    auto rows = [](const char* name, QDate from, QDate to, QStringList left) {
        testdb::addRows([=](const QByteArray& tag) { QTest::newRow(tag) << from << to << left; }, name);
    };
    const QStringList all = {QStringLiteral("A:2"), QStringLiteral("B:2"), QStringLiteral("C:2"), QStringLiteral("D:2")};
    rows("both ends included", QDate(2026, 2, 1), QDate(2026, 2, 28), {QStringLiteral("A:2"), QStringLiteral("D:2")});
    rows("one day", QDate(2026, 2, 28), QDate(2026, 2, 28), {QStringLiteral("A:2"), QStringLiteral("B:2"), QStringLiteral("D:2")});
    rows("no sales in range", QDate(2025, 1, 1), QDate(2025, 12, 31), all);
    rows("reversed range", QDate(2026, 3, 1), QDate(2026, 1, 1), all);
}

void tst_maintenance::purgeRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, left);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    sheet(QStringLiteral("A"), QStringLiteral("2026-01-31"));
    sheet(QStringLiteral("B"), QStringLiteral("2026-02-01"));
    sheet(QStringLiteral("C"), QStringLiteral("2026-02-28"));
    sheet(QStringLiteral("D"), QStringLiteral("2026-03-01"));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf) values('8001',50)")));
    // Through the menu, after the access code.
    Tform_main main;
    // This is the answer given to the access-code prompt that comes before the dialog.
    env.messages.inputs = {QStringLiteral("907362")};
    bool shown = false;
    // The callback ignores every widget that is not the purge dialog. It checks the default range
    // of one year back to today, sets the range and runs the purge. reject() then closes the
    // dialog so that trigger() returns.
    modal::whenShown([&](QWidget* w) {
        auto* d = qobject_cast<TForm_del*>(w);
        if (!d) return;
        shown = true;
        QCOMPARE(d->dtp1->date(), QDate::currentDate().addDays(-365));
        QCOMPARE(d->dtp2->date(), QDate::currentDate());
        d->dtp1->setDate(from);
        d->dtp2->setDate(to);
        d->Button1->click();
        d->reject();
    });
    main.findChild<QAction*>(QStringLiteral("N53"))->trigger();
    // shown stays false if the dialog never opened, for example when the code is refused; the
    // messages then explain why.
    QVERIFY2(shown, qPrintable(env.messages.texts().join('|')));
    // The success message is expected even when the range holds no sales.
    QCOMPARE(env.messages.last(), QStringLiteral("日结完毕！"));
    QCOMPARE(remaining(), left);
    // Points earned by the purged sales stay.
    QCOMPARE(db::scalar(QStringLiteral("select dqjf from hyk_fen")), QStringLiteral("50"));
}

void tst_maintenance::purgeFailureChangesNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    sheet(QStringLiteral("B"), QStringLiteral("2026-02-01"));
    // The sheets cannot be deleted; the lines could.
    if (tdb.isPostgres()) {
        QVERIFY(db::exec(QStringLiteral("create function no_delete() returns trigger language plpgsql as "
                                        "$$ begin raise exception 'sheets are kept'; end $$")));
        QVERIFY(db::exec(QStringLiteral("create trigger keep_sheets before delete on pos_payflow "
                                        "for each row execute function no_delete()")));
    } else {
        QVERIFY(db::exec(QStringLiteral("create trigger keep_sheets before delete on pos_payflow "
                                        "begin select raise(abort, 'sheets are kept'); end")));
    }
    // The dialog is used directly, with a range that covers B's date.
    TForm_del d;
    d.dtp1->setDate(QDate(2026, 1, 1));
    d.dtp2->setDate(QDate(2026, 12, 31));
    d.Button1->click();
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("日结失败！")), qPrintable(env.messages.last()));
    // "B:2" means the lines are back as well. If the line delete had been kept, this would read
    // "B:0".
    QCOMPARE(remaining(), QStringList{QStringLiteral("B:2")});
}

QTEST_MAIN(tst_maintenance)
#include "tst_maintenance.moc"
