#pragma once
// 日历: the calendar window of the back office, one month page with lunar
// dates, solar terms and festivals; it opens on today.
#include <QWidget>

class TPelmCalendar;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    TPelmCalendar* PelmCalendar1;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
