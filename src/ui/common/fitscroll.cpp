/*
 * Sizes a scroll area by its form. The preferred size is the whole form plus the frame. The
 * minimum keeps the form's width beside a vertical scroll bar, but only six text lines of height.
 */
#include "common/fitscroll.h"

#include <QScrollBar>
#include <QStyle>

FitScrollArea::FitScrollArea(QWidget* form, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the form stretch to fill a larger area.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(form);
}

QSize FitScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    // expandedTo keeps the hint from falling below the form's minimum.
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(f, f);
}

QSize FitScrollArea::minimumSizeHint() const {
    if (!widget()) return QScrollArea::minimumSizeHint();
    // As wide as the form needs beside a vertical scroll bar; a few lines high.
    const int f = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(widget()->minimumSizeHint().width() + bar + f, fontMetrics().height() * 6 + f);
}
