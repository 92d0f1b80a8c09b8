// 日历: the calendar window; its only content is the calendar control, which
// fills it and starts on today.
#include "calendar/calendarwindow.h"

#include "calendar/calendarcontrol.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TForm2::TForm2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("日历"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    PelmCalendar1 = new TPelmCalendar(this);
    box->addWidget(PelmCalendar1);
    PelmCalendar1->setDate(QDate::currentDate());
    setFocusProxy(PelmCalendar1);
}

QSize TForm2::sizeHint() const { return QSize(840, 640); }

void TForm2::keyPressEvent(QKeyEvent* e)
{
    // Esc closes the window like every back-office window.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
