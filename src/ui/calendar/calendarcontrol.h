#pragma once
// 日历 control: a self-drawn month page with the lunar date, solar term and
// festivals of every day, paged by the title arrows and the keys, with a
// floating hint that details the day under the pointer.
#include "calendar/monthgrid.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QWidget>

class TCalendarHint;

// Colours and fonts of the calendar.
struct TPelmCalColors {
    QColor TitleBackColor, WeekBackColor, DayBackColor, TrailingTextColor, LunarTermColor,
        SundayColor, SaturdayColor, HightlightBackColor, HightlightTextColor, ArrowColor;
    QFont TitleTextFont, WeekTextFont, DayTextFont, LunarTextFont, FtvTextFont,
        BackMonthTextFont;
    // The colour each font draws in.
    QColor TitleTextColor, WeekTextColor, DayTextColor, LunarTextColor, FtvTextColor,
        BackMonthTextColor;

    // The calendar's own set, taken from the desktop palette where a colour
    // follows the system.
    static TPelmCalColors standard(const QPalette& palette);
};

// The three festival lists (Gregorian days, lunar days, weekdays of a month).
class TFestivalList {
public:
    // All festivals of a day, joined by single spaces.
    QString textOf(const QDate& date) const;
};

class TPelmCalendar : public QWidget {
    Q_OBJECT
public:
    enum class CalStyle { csRight, csBottom };

    explicit TPelmCalendar(QWidget* parent = nullptr);
    ~TPelmCalendar() override;

    QDate Date() const { return date_; }
    // Selects a day; a date outside 1900..2100 or equal to the current one
    // changes nothing.
    void setDate(const QDate& date);

    TPelmCalColors CalColors;
    TFestivalList FtvList;
    CalStyle LunarCalStyle = CalStyle::csRight;
    CalStyle FtvCalStyle = CalStyle::csBottom;
    double HorizonScale = 2.5;
    double VerticalScale = 4.0;
    bool ShowBackMonth = true, ShowArrow = true, AutoFontSize = true, ShowHint = true;

    // What the control shows, for readers and tests.
    QDate firstShownDay() const { return first_; }
    QDate dayOfCell(int index) const { return first_.addDays(index); }
    const calendar::Layout& layout() const { return layout_; }
    QRect arrowRect(calendar::Arrow a) const;
    int festivalLimit() const { return ftvLimit_; }
    // The festival text of a day as drawn in its cell (cut to the area).
    QString cellFestivalText(const QDate& date) const;
    TCalendarHint* hintWindow() const { return hint_; }

signals:
    void dateChanged(const QDate& date);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void relayout();
    void fitFonts();
    int arrowAt(const QPoint& p) const;  // -1 none, else an Arrow
    void paintTitle(QPainter& p);
    void paintWeek(QPainter& p);
    void paintCell(QPainter& p, int index);
    void showHintAt(const QPoint& pos);
    void hideHint();

    QDate date_;
    QDate first_;
    calendar::Layout layout_;
    int ftvLimit_ = 0;
    QRect arrows_[4];
    int hoverCell_ = -1;
    int hoverArrow_ = -1;
    TCalendarHint* hint_ = nullptr;
};
