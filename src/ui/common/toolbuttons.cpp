/*
 * Makes fixed, text-only tool bars and adds text buttons to them, giving each button the object
 * name the screens look it up by.
 */
#include "common/toolbuttons.h"

#include <QToolBar>
#include <QToolButton>

namespace toolbuttons {

QToolBar* bar(QWidget* parent) {
    auto* b = new QToolBar(parent);
    b->setMovable(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QToolButton* add(QToolBar* bar, const char* objectName, const QString& text) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromUtf8(objectName));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

}  // namespace toolbuttons
