#pragma once
// Text boxes whose panel is drawn once per size and state and then copied.
// The application's style strokes a box's rounded, smoothed frame anew on
// every paint, which costs more than the rest of the repaint of a box that
// changes on every key (the cashier screen's entry box and total). The
// copies are the same pixels.
#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

class QWidget;

class PanelCacheStyle : public QProxyStyle {
public:
    // The boxes among `parent`'s descendants take a style of the
    // application's kind that keeps their panels (one style per application).
    static void applyToTextBoxes(QWidget* parent);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    explicit PanelCacheStyle(QStyle* base);
    mutable QHash<QString, QPixmap> panels_;
};
