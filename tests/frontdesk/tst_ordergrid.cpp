// The cashier screen's order grid on a long sheet: ringing up a dish, keying
// a quantity, setting a member card and deleting a line tell the view only
// what changed (new rows inserted, changed rows updated, no reset), and what
// the grid shows stays the sheet's lines.
#include "app/screens.h"
#include "db/db.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/menufixture.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <set>

using namespace orderline;

namespace {

// Builds three categories, five plain dishes and set meal 301 with components 101, 202 and 203.
// The plain dishes 101 to 203 are the codes the test rings round and round, so index 2 of the
// sheet always holds 201 (2 % 5 picks "201"), the line that H001 reprices.
void smallMenu() {
    menu::category("1", "凉菜", "0", "1");
    menu::category("2", "热菜", "1", "0");
    menu::category("3", "套餐", "1", "0");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("102", "毛豆", "6", "1");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("202", "米饭", "2", "2");
    menu::dish("203", "例汤", "5", "2");
    menu::dish("301", "商务套餐", "38", "3", QString(), QString(), QStringLiteral("1"));
    menu::component("301", "101", "1");
    menu::component("301", "202", "1");
    menu::component("301", "203", "1");
    menu::special("H001", "201", "16");  // a member price: changes lines only once a card is set
}

// Makes the cashier screen through the screen registry. It returns null when no "Tform_pos" entry
// exists or the made widget is not a Tform_pos, so QVERIFY(pos) fails instead of the test
// dereferencing null. Showing the screen at a fixed size and processing events lets the table lay
// out, so the column widths and visual rects read later are real.
std::unique_ptr<Tform_pos> openPos() {
    const screens::Entry* e = screens::find(QStringLiteral("Tform_pos"));
    if (!e) return nullptr;
    std::unique_ptr<Tform_pos> pos(qobject_cast<Tform_pos*>(e->make(nullptr)));
    if (pos) {
        pos->resize(1024, 700);
        pos->show();
        QApplication::processEvents();
    }
    return pos;
}

// Every key the grid actions use is typed into this box, which is found by its object name.
QLineEdit* entryBox(Tform_pos* pos) { return pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno")); }

// Clearing first keeps an earlier code from prefixing the new one. Return then submits the code
// through the screen, so the screen's own entry path runs and not just the sheet's.
void ringUp(Tform_pos* pos, const QString& code) {
    QLineEdit* e = entryBox(pos);
    e->clear();
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

// The rows whose cells differ between two states of the sheet, among the rows both have.
std::set<int> changedRows(const Lines& before, const Lines& after) {
    std::set<int> rows;
    for (int r = 0; r < qMin(before.size(), after.size()); ++r)
        if (before[r] != after[r]) rows.insert(r);
    return rows;
}

}  // namespace

class tst_ordergrid : public QObject {
    Q_OBJECT
private slots:
    void onlyChangesReachTheView_data();
    void onlyChangesReachTheView();
};

// Each case names an action, how many rows it appends, how many it takes from the end, and whether
// any existing row's cells change. testdb::addRows calls the lambda with each tag under which the
// case is added.
void tst_ordergrid::onlyChangesReachTheView_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("inserted");  // rows added at the end
    QTest::addColumn<int>("removed");   // rows gone from the end
    QTest::addColumn<bool>("someRowChanges");
    auto row = [](const char* name, const char* action, int inserted, int removed, bool changes) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromLatin1(action) << inserted << removed << changes;
            },
            name);
    };
    row("ring up a dish", "dish", 1, 0, false);
    // Set meal 301 appends four rows: its own line and one for each of its three components.
    row("ring up a set meal", "setmeal", 4, 0, false);
    row("quantity key on line 50", "quantity", 0, 0, true);
    row("member card reprices", "member", 0, 0, true);
    // Deleting a middle line shifts the later lines up, so the grid loses its last row and rows 10
    // onward change.
    row("delete line 10", "delete", 0, 1, true);
}

void tst_ordergrid::onlyChangesReachTheView() {
    QFETCH(QString, action);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(bool, someRowChanges);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    smallMenu();
    auto pos = openPos();
    QVERIFY(pos);
    auto* sg = pos->findChild<QTableView*>(QStringLiteral("sg"));
    QVERIFY(sg);
    // The 200 lines go straight into the sheet and every entry must report Added. This makes the
    // grid long enough to scroll, and the filling happens before the spies exist.
    const QStringList codes{"101", "102", "201", "202", "203"};
    for (int i = 0; i < 200; ++i)
        QCOMPARE(pos->sheet().enter(codes[i % codes.size()], QStringLiteral("1"), false, QDate::currentDate()),
                 frontdesk::Entry::Added);
    // Recalculating and processing events first means the view already shows 200 priced rows. The
    // spies then record only the action's own signals.
    pos->Recalc();
    QApplication::processEvents();
    QAbstractItemModel* model = sg->model();
    QCOMPARE(model->rowCount(), 200);
    // The widths are recorded now so the end of the test can show the action left every column's
    // width alone.
    QList<int> widths;
    for (int c = 0; c < ColumnCount; ++c) widths << sg->columnWidth(c);

    // The snapshot is taken after the recalc, so changedRows sees only what the action changed.
    const Lines before = pos->sheet().lines();
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);

    // Any message the action raises gets an Ok answer.
    env.messages.answers = {msg::Answer::Ok};
    if (action == QLatin1String("dish")) {
        ringUp(pos.get(), QStringLiteral("102"));
    } else if (action == QLatin1String("setmeal")) {
        ringUp(pos.get(), QStringLiteral("301"));
    } else if (action == QLatin1String("quantity")) {
        pos->sheet().setCurrent(50);
        pos->sheetChanged();
        // Typing 3 and then the keypad asterisk sets the current line's quantity to 3.
        QTest::keyClicks(entryBox(pos.get()), QStringLiteral("3"));
        QTest::keyClick(entryBox(pos.get()), Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(pos->sheet().cell(50, Quantity), QStringLiteral("3"));
    } else if (action == QLatin1String("member")) {
        pos->setFieldText(QStringLiteral("hykno"), QStringLiteral("8001"));
        pos->Recalc();
        QCOMPARE(pos->sheet().cell(2, UnitPrice), QStringLiteral("16"));
    } else if (action == QLatin1String("delete")) {
        pos->sheet().setCurrent(10);
        pos->sheetChanged();
        QTest::keyClick(entryBox(pos.get()), Qt::Key_Delete);
        QCOMPARE(pos->sheet().lineCount(), 199);
    }
    QApplication::processEvents();
    const Lines after = pos->sheet().lines();

    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);
    // The appended rows must arrive as one signal starting at row 200. For the set meal, that
    // signal covers rows 200 to 203.
    QCOMPARE(inserts.count(), inserted ? 1 : 0);
    if (inserted) {
        QCOMPARE(inserts.at(0).at(1).toInt(), 200);
        QCOMPARE(inserts.at(0).at(2).toInt(), 200 + inserted - 1);
    }
    QCOMPARE(removals.count(), removed ? 1 : 0);
    // The single removal signal must end at row 199, the old last row.
    if (removed) QCOMPARE(removals.at(0).at(2).toInt(), 199);

    // The rows told as changed are exactly the rows whose cells changed.
    const std::set<int> expected = changedRows(before, after);
    QCOMPARE(!expected.empty(), someRowChanges);
    std::set<int> told;
    // Each dataChanged range is expanded into its rows. Requiring equality with expected fails
    // both a changed row that was never told and a row told needlessly.
    for (const QList<QVariant>& c : changes) {
        const auto from = c.at(0).value<QModelIndex>(), to = c.at(1).value<QModelIndex>();
        for (int r = from.row(); r <= to.row(); ++r) told.insert(r);
    }
    QCOMPARE(told, expected);

    // The grid shows the sheet, cell for cell, at the same column widths.
    QCOMPARE(model->rowCount(), pos->sheet().lineCount());
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < ColumnCount; ++c)
            QCOMPARE(model->data(model->index(r, c)).toString(), pos->sheet().cell(r, c));
    for (int c = 0; c < ColumnCount; ++c) QCOMPARE(sg->columnWidth(c), widths.at(c));
    QCOMPARE(sg->currentIndex().row(), pos->sheet().current());
    // The current line is in view, and the scroll range reaches the last line.
    QVERIFY(sg->viewport()->rect().intersects(sg->visualRect(sg->currentIndex())));
    sg->scrollToBottom();
    // After scrolling to the bottom, the last row must be visible, which shows the scroll range
    // grew with any appended rows.
    QVERIFY(sg->viewport()->rect().intersects(sg->visualRect(model->index(model->rowCount() - 1, 1))));
}

QTEST_MAIN(tst_ordergrid)
#include "tst_ordergrid.moc"
