#pragma once
// The controls both front-desk query windows are built from: date boxes set
// to today, text boxes, the kind boxes checked, buttons, and the filter lists
// filled with "code-->name" entries after their "all" entry.
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QWidget;

namespace querywindow {

QDateEdit* dateBox(QWidget* parent, const char* name);
QLineEdit* textBox(QWidget* parent, const char* name);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text);
QPushButton* button(QWidget* parent, const char* name, const QString& text);
// Fills a list with allEntry, then one "code-->name" entry (both trimmed) per
// row of sql (its first two columns).
void fillList(QComboBox* list, const QString& allEntry, const QString& sql);

}  // namespace querywindow
