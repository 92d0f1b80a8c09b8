/*
 * Builds the shared controls of the query windows. Each factory creates a widget owned by parent
 * and gives it the object name passed in. topRow puts a filter group beside a column of three
 * buttons and hands those buttons back through QueryButtons. fillList reloads a combo box from a
 * database query.
 */
#include "reports/querywindowparts.h"

#include "db/db.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace querywindow {

QDateEdit* dateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLineEdit* textBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Entries are cut off at 40 characters.
    e->setMaxLength(40);
    return e;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    // Starts checked, so a window that reads the box before the user touches it gets true.
    c->setChecked(true);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void fillList(QComboBox* list, const QString& allEntry, const QString& sql) {
    // Clearing first means repeated calls do not pile up entries, and allEntry always sits at
    // index 0.
    list->clear();
    list->addItem(allEntry);
    const db::Result r = db::query(sql);
    // When the query yields no rows, the list holds only allEntry.
    for (int i = 0; i < r.size(); ++i)
        list->addItem(r.value(i, 0).trimmed() + QStringLiteral("-->") + r.value(i, 1).trimmed());
}

QHBoxLayout* topRow(QWidget* window, QWidget* filters, QueryButtons* b) {
    b->query = button(window, "BitBtn1", QStringLiteral("查询"));
    b->exportFile = button(window, "BitBtn8", QStringLiteral("导出"));
    b->back = button(window, "BitBtn3", QStringLiteral("返回"));
    auto* column = new QVBoxLayout;
    column->addWidget(b->query);
    column->addWidget(b->exportFile);
    column->addWidget(b->back);
    auto* top = new QHBoxLayout;
    // Stretch 1 gives the filter group all the spare width, so the button column keeps its natural
    // size.
    top->addWidget(filters, 1);
    top->addLayout(column);
    return top;
}

}  // namespace querywindow
