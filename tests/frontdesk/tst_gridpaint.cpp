// What the cashier sees in the order grid is what the sheet holds: after
// ringing up, scrolling (Up/Down in the entry box and in the grid, the scroll
// bar's page steps, the mouse wheel), deleting, repricing and recalling on
// short and long sheets, the grid as painted on the screen is pixel for pixel
// the grid a freshly opened screen draws for the same lines, and every row
// keeps its height.
#include "app/screens.h"
#include "app/session.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/menufixture.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>
#include <memory>

using namespace orderline;

namespace {

const QStringList kCodes{"101", "201", "102", "202", "203", "204", "103"};

void gridMenu() {
    menu::category("1", "凉菜", "0", "1");
    menu::category("2", "热菜", "1", "0");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("102", "毛豆", "6.5", "1");
    menu::dish("103", "凉拌海蜇头配老醋花生米", "28", "1");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("202", "米饭", "2", "2");
    menu::dish("203", "例汤", "5", "2");
    menu::dish("204", "Spicy beef noodles", "18", "2");
    menu::special("H001", "201", "16");
}

std::unique_ptr<Tform_pos> openPos() {
    session().operName = QStringLiteral("1001");
    auto pos = std::make_unique<Tform_pos>();
    pos->resize(1024, 700);
    pos->show();
    pos->activateWindow();
    QApplication::processEvents();
    return pos;
}

QLineEdit* entry(Tform_pos* pos) { return pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno")); }
QTableView* grid(Tform_pos* pos) { return pos->findChild<QTableView*>(QStringLiteral("sg")); }

// Lets the screen paint what is pending, as between two keys of a cashier.
void paint() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, k, mods);
    paint();
}

void ringUp(Tform_pos* pos, const QString& code) {
    QTest::keyClicks(entry(pos), code);
    key(entry(pos), Qt::Key_Return);
}

void ringUpLines(Tform_pos* pos, int lines) {
    for (int i = 0; pos->sheet().lineCount() < lines || !pos->sheet().hasLines(); ++i)
        ringUp(pos, kCodes[i % kCodes.size()]);
}

// The grid as it is on the screen now: the window's painted pixels, not a
// fresh rendering of the widget.
QImage onScreen(QWidget* w) {
    QWidget* top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    QScreen* screen = top->windowHandle()->screen();
    return screen->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

void wheel(QTableView* sg, int notches) {
    QWidget* vp = sg->viewport();
    const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
    QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
    paint();
}

void pageStep(QTableView* sg, QAbstractSlider::SliderAction action, int times) {
    for (int i = 0; i < times; ++i) {
        sg->verticalScrollBar()->triggerAction(action);
        paint();
    }
}

}  // namespace

class tst_gridpaint : public QObject {
    Q_OBJECT
private slots:
    void gridShowsTheSheet_data();
    void gridShowsTheSheet();
};

void tst_gridpaint::gridShowsTheSheet_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("action");
    for (int lines : {20, 200, 400}) {
        for (const char* action : {"ring up", "up and down", "page and wheel", "delete", "reprice", "recall"}) {
            const QByteArray name = QByteArray::number(lines) + " lines, " + action;
            testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << lines << QString::fromLatin1(action); },
                            name.constData());
        }
    }
}

void tst_gridpaint::gridShowsTheSheet() {
    QFETCH(int, lines);
    QFETCH(QString, action);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    gridMenu();
    auto pos = openPos();
    QTableView* sg = grid(pos.get());
    QVERIFY(sg);
    ringUpLines(pos.get(), lines);
    QCOMPARE(pos->sheet().lineCount(), lines);

    if (action == "up and down") {
        // In the entry box, then a dish more, then in the grid itself.
        for (int i = 0; i < 15; ++i) key(entry(pos.get()), Qt::Key_Up);
        for (int i = 0; i < 15; ++i) key(entry(pos.get()), Qt::Key_Down);
        ringUp(pos.get(), QStringLiteral("203"));
        key(entry(pos.get()), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(sg->hasFocus());
        for (int i = 0; i < 15; ++i) key(sg, Qt::Key_Up);
        for (int i = 0; i < 7; ++i) key(sg, Qt::Key_Down);
    } else if (action == "page and wheel") {
        pageStep(sg, QAbstractSlider::SliderPageStepSub, 3);
        pageStep(sg, QAbstractSlider::SliderPageStepAdd, 1);
        wheel(sg, 2);   // up
        wheel(sg, -1);  // down
        wheel(sg, 1);
        ringUp(pos.get(), QStringLiteral("101"));
        pageStep(sg, QAbstractSlider::SliderPageStepSub, 2);
        wheel(sg, -1);
    } else if (action == "delete") {
        env.messages.answers = {msg::Answer::Ok, msg::Answer::Ok};
        for (int i = 0; i < 6; ++i) key(entry(pos.get()), Qt::Key_Up);
        key(entry(pos.get()), Qt::Key_Delete);  // 删菜Del, asked and confirmed
        key(entry(pos.get()), Qt::Key_Up);
        key(entry(pos.get()), Qt::Key_Delete);
        key(entry(pos.get()), Qt::Key_Backtab, Qt::ShiftModifier);
        key(sg, Qt::Key_Up);
        key(sg, Qt::Key_Delete);  // in the grid: without asking
        QCOMPARE(pos->sheet().lineCount(), lines - 3);
    } else if (action == "reprice") {
        for (int i = 0; i < 5; ++i) key(entry(pos.get()), Qt::Key_Up);
        QTest::keyClicks(entry(pos.get()), QStringLiteral("12.5"));
        key(entry(pos.get()), Qt::Key_Slash, Qt::KeypadModifier);
        key(entry(pos.get()), Qt::Key_Up);
        QTest::keyClicks(entry(pos.get()), QStringLiteral("3"));
        key(entry(pos.get()), Qt::Key_Asterisk, Qt::KeypadModifier);
        // A member card reprices every 宫保鸡丁.
        pos->setFieldText(QStringLiteral("hykno"), QStringLiteral("8001"));
        pos->Recalc();
        paint();
    } else if (action == "recall") {
        // Held (the screen emptied) and recalled as the held-sheet list does,
        // over a sheet scrolled somewhere in the middle.
        for (int i = 0; i < 9; ++i) key(entry(pos.get()), Qt::Key_Up);
        const Lines held = pos->sheet().lines();
        pos->ClearSheet();
        pos->ResetHeader();
        pos->Recalc();
        paint();
        ringUpLines(pos.get(), 3);
        pos->sheet().clear();
        pos->Recalc();
        paint();
        pos->sheet().setLines(held);
        pos->sheet().setCurrent(pos->sheet().lineCount() - 1);
        pos->sheet().setCurrentColumn(DishNo);
        pos->Recalc();
        paint();
    }
    paint();

    // Every row has the height of a row.
    const int rowHeight = sg->verticalHeader()->defaultSectionSize();
    QVERIFY(rowHeight > sg->fontMetrics().height());
    for (int r = 0; r < sg->model()->rowCount(); ++r) {
        QVERIFY2(sg->rowHeight(r) == rowHeight,
                 qPrintable(QStringLiteral("row %1 is %2 px high").arg(r).arg(sg->rowHeight(r))));
        QCOMPARE(sg->verticalHeader()->sectionPosition(r), r * rowHeight);
    }

    const QImage shown = onScreen(sg);
    const int scrolled = sg->verticalScrollBar()->value();
    const bool gridFocus = sg->hasFocus();
    const Lines sheet = pos->sheet().lines();
    const int current = pos->sheet().current();
    const int column = pos->sheet().currentColumn();

    // The same lines on a screen opened afresh, scrolled to the same place.
    auto fresh = openPos();
    QTableView* freshGrid = grid(fresh.get());
    fresh->sheet().setLines(sheet);
    fresh->sheet().setCurrent(current);
    fresh->sheet().setCurrentColumn(column);
    fresh->sheetChanged();
    freshGrid->verticalScrollBar()->setValue(scrolled);
    if (gridFocus) freshGrid->setFocus();
    paint();
    QCOMPARE(freshGrid->verticalScrollBar()->value(), scrolled);
    QCOMPARE(freshGrid->size(), sg->size());
    const QImage expected = onScreen(freshGrid);
    QCOMPARE(shown.size(), expected.size());
    if (shown != expected) {
        int y = 0;
        while (y < shown.height() && [&] {
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y)) return false;
            return true;
        }())
            ++y;
        const QString where =
            QDir::temp().filePath(QStringLiteral("tst_gridpaint-%1").arg(QCoreApplication::applicationPid()));
        shown.save(where + QStringLiteral("-shown.png"));
        expected.save(where + QStringLiteral("-expected.png"));
        QFAIL(qPrintable(QStringLiteral("the grid differs from a fresh one from pixel row %1 (row %2 of the view); "
                                        "pictures in %3-*.png")
                             .arg(y)
                             .arg(sg->rowAt(y - sg->horizontalHeader()->height()))
                             .arg(where)));
    }
}

QTEST_MAIN(tst_gridpaint)
#include "tst_gridpaint.moc"
