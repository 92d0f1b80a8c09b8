#pragma once
// The controls both front-desk query windows are built from: date boxes set
// to today, text boxes, the kind boxes checked, buttons, and the filter lists
// filled with "code-->name" entries after their "all" entry.
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace querywindow {

QDateEdit* dateBox(QWidget* parent, const char* name);
QLineEdit* textBox(QWidget* parent, const char* name);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text);
QPushButton* button(QWidget* parent, const char* name, const QString& text);
// The row above the grid: the filter group, and beside it the buttons
// 查询 (BitBtn1), 导出 (BitBtn8) and 返回 (BitBtn3) one under the other.
struct QueryButtons {
    QPushButton* query;
    QPushButton* exportFile;
    QPushButton* back;
};
QHBoxLayout* topRow(QWidget* window, QWidget* filters, QueryButtons* buttons);
// Fills a list with allEntry, then one "code-->name" entry (both trimmed) per
// row of sql (its first two columns).
void fillList(QComboBox* list, const QString& allEntry, const QString& sql);

}  // namespace querywindow
