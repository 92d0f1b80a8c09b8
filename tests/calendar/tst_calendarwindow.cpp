// The calendar window driven offscreen: keys, title arrows and clicks move
// the date, the hint details a day, long festival texts are cut, the fonts
// fit their areas.
#include <QApplication>
#include <QtTest>

#include "app/screens.h"
#include "calendar/calendarcontrol.h"
#include "calendar/calendarhint.h"
#include "calendar/calendarwindow.h"
#include "calendar/lunar.h"
#include "common/gbk.h"

using calendar::Arrow;

namespace {

// A shown, active window of a fixed size, on a given day.
struct Window {
    // The form is held by value, so each test's window is destroyed when its Window goes out of
    // scope.
    TForm2 form;
    // Stays null when no child named PelmCalendar1 is found, which is why every test verifies it
    // before using it.
    TPelmCalendar* cal = nullptr;
    // The fixed 707 x 568 size keeps the layout's cell and area rectangles the same on every run.
    // The form is shown and made active before the calendar is looked up. The date is set only for
    // a valid day, so a default Window keeps the calendar's own starting date. Focus goes to the
    // calendar so that key clicks reach it.
    explicit Window(const QDate& day = {})
    {
        form.setGeometry(0, 0, 707, 568);
        form.show();
        QApplication::setActiveWindow(&form);
        (void)QTest::qWaitForWindowActive(&form);
        cal = form.findChild<TPelmCalendar*>(QStringLiteral("PelmCalendar1"));
        if (cal && day.isValid())
            cal->setDate(day);
        if (cal)
            cal->setFocus();
    }
    // The cell index is the number of days from the first shown day. For example, with 25 August
    // 2024 shown first, 19 September 2024 is 25 days on and maps to cell 25. The day must lie on
    // the shown page; this is not checked here.
    QPoint cellCentre(const QDate& day) const
    {
        return cal->layout().cell(int(cal->firstShownDay().daysTo(day))).center();
    }
};

}  // namespace

// Each slot builds its own Window, so no state carries from one test to the next.
class TestCalendarWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnToday();
    void keys_data();
    void keys();
    void arrows_data();
    void arrows();
    void clickAndDrag();
    void hint();
    void longFestivalTextIsCut();
    void fontsFitTheirAreas();
    void escapeCloses();
};

// The form is built through the screens registry with no parent, as the program would build it.
// The unique_ptr owns it and deletes it at the end.
void TestCalendarWindow::opensOnToday()
{
    const screens::Entry* entry = screens::find(QStringLiteral("TForm2"));
    QVERIFY(entry);
    QCOMPARE(entry->kind, screens::Kind::Child);
    std::unique_ptr<QWidget> made(entry->make(nullptr));
    auto* form = qobject_cast<TForm2*>(made.get());
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("Form2"));
    QCOMPARE(form->windowTitle(), QStringLiteral("日历"));
    QCOMPARE(form->PelmCalendar1->objectName(), QStringLiteral("PelmCalendar1"));
    QCOMPARE(form->PelmCalendar1->Date(), QDate::currentDate());
}

// Rows sit on month-length edges. Page Up from 31 March lands on 29 February 2024, a leap year,
// because the day is clamped to the month's last day. Up and Down move 7 days, so 3 February
// becomes 27 January. The last rows check the 1900 to 2100 range: 28 December 2100 plus a week
// would be 4 January 2101, so the date stays put.
void TestCalendarWindow::keys_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("to");
    // Modifiers are kept as int because the data column is declared int; keys() converts them back
    // to Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    QTest::newRow("Page Up") << QDate(2024, 3, 31) << int(Qt::Key_PageUp) << none << QDate(2024, 2, 29);
    QTest::newRow("Page Down") << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << none << QDate(2024, 2, 29);
    QTest::newRow("Home") << QDate(2024, 2, 17) << int(Qt::Key_Home) << none << QDate(2024, 2, 1);
    QTest::newRow("End") << QDate(2024, 2, 17) << int(Qt::Key_End) << none << QDate(2024, 2, 29);
    QTest::newRow("Left") << QDate(2024, 3, 1) << int(Qt::Key_Left) << none << QDate(2024, 2, 29);
    QTest::newRow("Right") << QDate(2024, 12, 31) << int(Qt::Key_Right) << none << QDate(2025, 1, 1);
    QTest::newRow("Up") << QDate(2024, 2, 3) << int(Qt::Key_Up) << none << QDate(2024, 1, 27);
    QTest::newRow("Down") << QDate(2024, 2, 27) << int(Qt::Key_Down) << none << QDate(2024, 3, 5);
    QTest::newRow("Shift+Right does nothing") << QDate(2024, 2, 17) << int(Qt::Key_Right)
                                              << int(Qt::ShiftModifier) << QDate(2024, 2, 17);
    QTest::newRow("Ctrl+Page Up does nothing") << QDate(2024, 2, 17) << int(Qt::Key_PageUp)
                                               << int(Qt::ControlModifier) << QDate(2024, 2, 17);
    QTest::newRow("1899 refused") << QDate(1900, 1, 1) << int(Qt::Key_Left) << none << QDate(1900, 1, 1);
    QTest::newRow("2101 refused by a week") << QDate(2100, 12, 28) << int(Qt::Key_Down) << none
                                            << QDate(2100, 12, 28);
    QTest::newRow("2101 refused by a month") << QDate(2100, 12, 15) << int(Qt::Key_PageDown) << none
                                             << QDate(2100, 12, 15);
}

// Beyond the new date, this checks that the shown page follows it, with the first shown day
// computed by calendar::firstShownDay for the target date.
void TestCalendarWindow::keys()
{
    QFETCH(QDate, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, to);
    Window w(from);
    QVERIFY(w.cal);
    QCOMPARE(w.cal->Date(), from);
    QTest::keyClick(w.cal, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.cal->Date(), to);
    QCOMPARE(w.cal->firstShownDay(), calendar::firstShownDay(to));
}

// A year back from 29 February 2024 clamps to 28 February 2023. Steps that would leave 1900 to
// 2100 leave the date unchanged.
void TestCalendarWindow::arrows_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<QDate>("to");
    QTest::newRow("《 year back") << QDate(2024, 2, 29) << int(Arrow::PrevYear) << QDate(2023, 2, 28);
    QTest::newRow("〈 month back") << QDate(2024, 3, 31) << int(Arrow::PrevMonth) << QDate(2024, 2, 29);
    QTest::newRow("〉 month on") << QDate(2024, 1, 30) << int(Arrow::NextMonth) << QDate(2024, 2, 29);
    QTest::newRow("》 year on") << QDate(2024, 5, 17) << int(Arrow::NextYear) << QDate(2025, 5, 17);
    QTest::newRow("》 to 2101 refused") << QDate(2100, 6, 1) << int(Arrow::NextYear) << QDate(2100, 6, 1);
    QTest::newRow("《 to 1899 refused") << QDate(1900, 6, 1) << int(Arrow::PrevYear) << QDate(1900, 6, 1);
}

// Before the click, the arrow's rectangle is checked to be non-empty and inside the title band, so
// the click lands on the arrow and not elsewhere in the title.
void TestCalendarWindow::arrows()
{
    QFETCH(QDate, from);
    QFETCH(int, arrow);
    QFETCH(QDate, to);
    Window w(from);
    QVERIFY(w.cal);
    const QRect r = w.cal->arrowRect(Arrow(arrow));
    QVERIFY(!r.isEmpty());
    QVERIFY(w.cal->layout().title.contains(r));
    QTest::mouseClick(w.cal, Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(w.cal->Date(), to);
}

void TestCalendarWindow::clickAndDrag()
{
    Window w(QDate(2024, 9, 10));  // 1 September 2024 is a Sunday
    QVERIFY(w.cal);
    // 1 September 2024 is a Sunday, yet the page starts on 25 August. When a month begins on a
    // Sunday, a whole week of the previous month is shown first.
    QCOMPARE(w.cal->firstShownDay(), QDate(2024, 8, 25));
    QCOMPARE(w.cal->dayOfCell(0), QDate(2024, 8, 25));

    QTest::mouseClick(w.cal, Qt::LeftButton, Qt::NoModifier, w.cellCentre(QDate(2024, 9, 19)));
    QCOMPARE(w.cal->Date(), QDate(2024, 9, 19));
    QVERIFY(w.cal->hasFocus());

    // Dragging with the button held selects the day under the pointer.
    QTest::mousePress(w.cal, Qt::LeftButton, Qt::NoModifier, w.cellCentre(QDate(2024, 9, 19)));
    // The move event carries NoButton as the changed button but LeftButton as held, which is how a
    // drag looks. It is sent directly rather than through QTest.
    QMouseEvent drag(QEvent::MouseMove, w.cellCentre(QDate(2024, 9, 24)),
                     w.cal->mapToGlobal(w.cellCentre(QDate(2024, 9, 24))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.cal, &drag);
    QCOMPARE(w.cal->Date(), QDate(2024, 9, 24));
    QTest::mouseRelease(w.cal, Qt::LeftButton, Qt::NoModifier, w.cellCentre(QDate(2024, 9, 24)));

    // A day of the previous month turns the page.
    QTest::mouseClick(w.cal, Qt::LeftButton, Qt::NoModifier, w.cellCentre(QDate(2024, 8, 27)));
    QCOMPARE(w.cal->Date(), QDate(2024, 8, 27));
    // 1 August 2024 is a Thursday, so the page for August starts on the Sunday before it, 28 July.
    QCOMPARE(w.cal->firstShownDay(), QDate(2024, 7, 28));

    // The week band and the right button select nothing.
    QTest::mouseClick(w.cal, Qt::LeftButton, Qt::NoModifier, w.cal->layout().weekColumn(3).center());
    // Neither click may change the date, which stays at 27 August from the earlier click.
    QTest::mouseClick(w.cal, Qt::RightButton, Qt::NoModifier, w.cellCentre(QDate(2024, 8, 30)));
    QCOMPARE(w.cal->Date(), QDate(2024, 8, 27));
}

// 10 February 2024 is lunar new year and carries two festivals, so the hint has four lines. QTRY
// is used because the hint appears after event processing, not at once.
void TestCalendarWindow::hint()
{
    Window w(QDate(2024, 2, 20));
    QVERIFY(w.cal);
    TCalendarHint* hint = w.cal->hintWindow();
    QVERIFY(hint);

    QTest::mouseMove(w.cal, w.cellCentre(QDate(2024, 2, 10)));
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->lines(), (QStringList{QStringLiteral("公元= 2024年2月10日 星期六  第6周"),
                                         QStringLiteral("农历= 二零二四年正月初一"),
                                         QStringLiteral("干支= 甲辰(龙)年丙寅月甲辰日"),
                                         QStringLiteral("节日= 春节 国际气象节")}));
    // Near the right edge of the screen the hint moves left to stay on it.
    const QRect screen = w.cal->screen()->geometry();
    QVERIFY(hint->geometry().right() <= screen.right());
    QVERIFY(hint->x() < w.cal->mapToGlobal(w.cellCentre(QDate(2024, 2, 10))).x() + 16);

    // Elsewhere it sits 16 pixels right of and below the pointer.
    QTest::mouseMove(w.cal, w.cellCentre(QDate(2024, 2, 4)));
    QTRY_VERIFY(hint->lines().value(0).startsWith(QStringLiteral("公元= 2024年2月4日 星期日")));
    // Away from the screen edge, the hint's top-left corner is the pointer's global position plus
    // 16 pixels in each direction.
    QCOMPARE(hint->pos(), w.cal->mapToGlobal(w.cellCentre(QDate(2024, 2, 4))) + QPoint(16, 16));

    // A day without festivals has three lines; the leap month reads in full.
    QTest::mouseMove(w.cal, w.cellCentre(QDate(2024, 2, 22)));
    // 22 February has no festival, so only the date, lunar and cyclic lines remain.
    QTRY_COMPARE(hint->lines().size(), 3);
    QCOMPARE(hint->lines().value(1), QStringLiteral("农历= 二零二四年正月十三"));

    // Over an arrow, the hint shows only that arrow's one-line name.
    QTest::mouseMove(w.cal, w.cal->arrowRect(Arrow::NextMonth).center());
    QTRY_COMPARE(hint->lines(), QStringList{QStringLiteral("下一月")});
    QTest::mouseMove(w.cal, w.cal->arrowRect(Arrow::PrevYear).center());
    QTRY_COMPARE(hint->lines(), QStringList{QStringLiteral("上一年")});

    // The middle of the title band is neither a day nor an arrow.
    QTest::mouseMove(w.cal, w.cal->layout().title.center());
    QTRY_VERIFY(!hint->isVisible());

    QTest::mouseMove(w.cal, w.cellCentre(QDate(2024, 2, 10)));
    QTRY_VERIFY(hint->isVisible());
    // Leaving the calendar hides the hint at once, so this check uses a plain QVERIFY and not
    // QTRY.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.cal, &leave);
    QVERIFY(!hint->isVisible());
}

// The limit is counted in GBK length, where one wide character counts as two. That is why limit /
// 2 wide characters are measured against the area's width.
void TestCalendarWindow::longFestivalTextIsCut()
{
    Window w(QDate(2023, 3, 10));
    QVERIFY(w.cal);
    const int limit = w.cal->festivalLimit();
    // The limit is what the festival font fits in the area: limit / 2
    // characters fit, one more does not.
    const QFontMetrics fm(w.cal->CalColors.FtvTextFont);
    const int width = w.cal->layout().festivalArea(0).width();
    const QChar nine(0x4E5D);
    QVERIFY(limit >= 4);
    QVERIFY(fm.horizontalAdvance(QString(limit / 2, nine)) <= width);
    QVERIFY(fm.horizontalAdvance(QString(limit / 2 + 1, nine)) > width);

    // The text for 21 March 2023 is longer than the limit. The cell text must end in an ellipsis,
    // stay within the limit, and be the start of the full text once the ellipsis is dropped.
    const QString full = lunar::festivalText(QDate(2023, 3, 21));
    QCOMPARE(full, QStringLiteral("世界森林日 世界儿歌日"));
    QVERIFY(gbk::length(full) > limit);
    const QString shown = w.cal->cellFestivalText(QDate(2023, 3, 21));
    QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
    QVERIFY(gbk::length(shown) <= limit);
    QVERIFY(full.startsWith(shown.chopped(1)));

    // A text within the limit is shown whole, with no ellipsis.
    QCOMPARE(w.cal->cellFestivalText(QDate(2023, 3, 22)), QStringLiteral("世界水日"));

}

// Each font must be the largest pixel size that fits its area: the sample fits, and one pixel
// larger it no longer fits in width or height. The title's box is 80% of a row's height.
void TestCalendarWindow::fontsFitTheirAreas()
{
    Window w(QDate(2024, 12, 20));
    QVERIFY(w.cal);
    const calendar::Layout& l = w.cal->layout();
    struct Case {
        QFont font;
        QString sample;
        QSize box;
    };
    const TPelmCalColors& c = w.cal->CalColors;
    const Case cases[] = {
        {c.TitleTextFont, QStringLiteral("2024年12月"), QSize(l.title.width(), l.rowHeight * 8 / 10)},
        {c.DayTextFont, QStringLiteral("28"), l.dayArea(0).size()},
        {c.LunarTextFont, QStringLiteral("九九九"), l.lunarArea(0).size()},
        {c.FtvTextFont, QStringLiteral("九九九九九九"), l.festivalArea(0).size()},
    };
    for (const Case& k : cases) {
        QFont f = k.font;
        const QFontMetrics fm(f);
        QVERIFY2(fm.horizontalAdvance(k.sample) <= k.box.width() && fm.height() <= k.box.height(),
                 qPrintable(k.sample));
        f.setPixelSize(f.pixelSize() + 1);
        const QFontMetrics bigger(f);
        QVERIFY2(bigger.horizontalAdvance(k.sample) > k.box.width() ||
                     bigger.height() > k.box.height(),
                 qPrintable(k.sample));
    }
}

// Escape on the calendar hides the whole form, not just the calendar.
void TestCalendarWindow::escapeCloses()
{
    Window w(QDate(2024, 2, 20));
    QVERIFY(w.cal);
    QTest::keyClick(w.cal, Qt::Key_Escape);
    QVERIFY(!w.form.isVisible());
}

// QTEST_MAIN creates the QApplication that the offscreen windows need and runs every private slot
// in order.
QTEST_MAIN(TestCalendarWindow)
#include "tst_calendarwindow.moc"
