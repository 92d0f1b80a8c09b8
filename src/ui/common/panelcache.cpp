/*
 * Draws each text box's panel once into a pixmap and repaints the box by copying that pixmap.
 * applyToTextBoxes makes one shared proxy over a new instance of the application's style and sets
 * it on every QLineEdit under a parent. drawPrimitive takes only the line-edit panel. It renders
 * the panel into a transparent pixmap keyed by everything that shapes its look, keeps it in
 * panels_, and draws the stored copy. Every other element goes straight to the base style.
 */
#include "common/panelcache.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>

PanelCacheStyle::PanelCacheStyle(QStyle* base) : QProxyStyle(base) {}

void PanelCacheStyle::applyToTextBoxes(QWidget* parent) {
    // QPointer turns null if the style is ever destroyed, so the next call makes a fresh one.
    static QPointer<PanelCacheStyle> shared;
    if (!shared) {
        // A new instance by name, because QProxyStyle takes ownership of its base and must not
        // take the application's own style object.
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        if (!base) return;  // a style that cannot be made twice: the boxes keep the application's
        shared = new PanelCacheStyle(base);
        shared->setParent(qApp);  // outlives every window
    }
    for (QLineEdit* box : parent->findChildren<QLineEdit*>()) box->setStyle(shared);
}

void PanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const QRect r = option->rect;
    // Boxes larger than 2000×400, or a painter without a device, are drawn directly so that no
    // oversized pixmap is cached.
    if (element != PE_PanelLineEdit || !frame || r.isEmpty() || r.width() > 2000 || r.height() > 400 ||
        !painter->device()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    // Everything the panel's look depends on.
    const QString key = QStringLiteral("%1x%2 %3 %4 %5 %6 %7 %8 %9")
                            .arg(r.width())
                            .arg(r.height())
                            .arg(int(option->state))
                            .arg(option->palette.cacheKey())
                            .arg(frame->lineWidth)
                            .arg(frame->midLineWidth)
                            .arg(int(frame->features))
                            .arg(int(option->direction))
                            .arg(ratio);
    auto found = panels_.constFind(key);
    if (found == panels_.constEnd()) {
        // The pixmap is in device pixels: a 120×24 box at ratio 2 gets 240×48 pixels and is drawn
        // back at 120×24.
        QPixmap pm(r.size() * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            QStyleOptionFrame at = *frame;
            // Painted at the origin, so one pixmap serves every box of that key wherever the box
            // sits.
            at.rect = QRect(QPoint(0, 0), r.size());
            QProxyStyle::drawPrimitive(element, &at, &p, widget);
        }
        // Past 64 entries the whole cache is emptied at once rather than evicted one by one.
        if (panels_.size() > 64) panels_.clear();  // sizes and states of a few boxes
        found = panels_.insert(key, pm);
    }
    painter->drawPixmap(r.topLeft(), *found);
}
