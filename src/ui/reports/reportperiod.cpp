// The receipt-time boxes of the sales statistics (see reportperiod.h).
#include "reports/reportperiod.h"

#include "app/machinesettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

// Both dates start at today, and the time boxes start at fromTime and toTime.
void PeriodControls::build(QWidget* parent, QGridLayout* g, int row, const QTime& fromTime, const QTime& toTime) {
    dtp1 = new QDateEdit(QDate::currentDate(), parent);
    dtp2 = new QDateEdit(QDate::currentDate(), parent);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2->setObjectName(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dtp12 = new QTimeEdit(fromTime, parent);
    dtp22 = new QTimeEdit(toTime, parent);
    dtp12->setObjectName(QStringLiteral("dtp12"));
    dtp22->setObjectName(QStringLiteral("dtp22"));
    for (QTimeEdit* t : {dtp12, dtp22}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ComboBox1 = new QComboBox(parent);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(reports::timePresetNames());
    // This is set before the connection below exists, so picking 全天 here does not overwrite
    // fromTime and toTime.
    ComboBox1->setCurrentText(QStringLiteral("全天"));
    // parent is the connection's context, but the lambda captures this, so this PeriodControls
    // must live as long as parent.
    QObject::connect(ComboBox1, &QComboBox::currentTextChanged, parent, [this](const QString& name) {
        QTime from, to;
        // A name that timePreset does not know leaves both times as they are.
        if (!reports::timePreset(name, &from, &to)) return;
        dtp12->setTime(from);
        dtp22->setTime(to);
    });
    // c counts the columns used so far. After ComboBox1 it is 8, so a till box goes at columns 8
    // and 9.
    int c = 0;
    g->addWidget(new QLabel(QStringLiteral("统计时间:"), parent), row, c++);
    g->addWidget(dtp1, row, c++);
    g->addWidget(dtp12, row, c++);
    g->addWidget(new QLabel(QStringLiteral("至"), parent), row, c++);
    g->addWidget(dtp2, row, c++);
    g->addWidget(dtp22, row, c++);
    g->addWidget(new QLabel(QStringLiteral("时间："), parent), row, c++);
    g->addWidget(ComboBox1, row, c++);
    // This is null on machines without the setting, and period() passes it to tillOf, which
    // handles null.
    edt_syjh = addTillBox(parent, g, row, c);
}

reports::Period PeriodControls::period() const {
    // Each end joins the date of its date box with the time of its time box.
    return {QDateTime(dtp1->date(), dtp12->time()), QDateTime(dtp2->date(), dtp22->time()), tillOf(edt_syjh)};
}

QLineEdit* addTillBox(QWidget* parent, QGridLayout* g, int row, int column) {
    // Only the exact text "true", after trimming, turns the box on; "True" or "1" do not.
    if (machine::value(QStringLiteral("headoffice/tillfilter")).toString().trimmed() != QLatin1String("true"))
        return nullptr;
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edt_syjh"));
    // The box takes at most two characters, which matches tillOf keeping only two-character
    // entries.
    e->setMaxLength(2);
    e->setPlaceholderText(QStringLiteral("全部"));
    g->addWidget(new QLabel(QStringLiteral("收款机号："), parent), row, column);
    g->addWidget(e, row, column + 1);
    return e;
}

QString tillOf(const QLineEdit* box) {
    const QString till = box ? box->text().trimmed() : QString();
    // For example, "5" gives an empty result (every till), while "05" stays "05".
    return till.size() == 2 ? till : QString();
}
