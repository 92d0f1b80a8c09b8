#pragma once
// A scroll area for a form that may not fit on a small screen: it asks for
// the whole of its form (so a window opens showing every control when there
// is room) and scrolls when the window is smaller, never squashing a control
// below its natural height.
#include <QScrollArea>

class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget* form, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
