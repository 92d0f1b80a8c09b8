#pragma once
// The tool bar of a maintenance window: text buttons named as the screens
// name them (sp_add, sp_delete, cmbSave, ...).
#include <QString>

class QToolBar;
class QToolButton;
class QWidget;

namespace toolbuttons {

QToolBar* bar(QWidget* parent);
QToolButton* add(QToolBar* bar, const char* objectName, const QString& text);

}  // namespace toolbuttons
