// Report printouts on the receipt printer (see reportprint.h).
#include "reports/reportprint.h"

#include "common/messages.h"
#include "devices/printers.h"
#include "devices/printqueue.h"
#include "frontdesk/printing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

namespace reportprint {

void printStatement(QWidget* window, const QString& what, const QStringList& lines) {
    devices::PrintJob job;
    job.kind = devices::PrintKind::Bill;
    job.target = devices::receiptTarget();
    job.chunks << printing::LinesBytes(lines);
    job.report = false;
    // The window may close before the printer answers; w then becomes null and no message is
    // shown.
    QPointer<QWidget> w(window);
    const QString target = job.target;
    job.after = [w, what, target](const devices::PrintOutcome& outcome) {
        if (outcome.ok) return;
        QString reason = outcome.error.trimmed();
        // An empty error text falls back to naming the printer that did not answer.
        if (reason.isEmpty()) reason = QStringLiteral("打印机 %1 没有响应").arg(target);
        const QString text = QStringLiteral("%1没有打印出来：%2").arg(what, reason);
        // The message is posted to the application object's event loop rather than shown inside
        // the callback.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [w, text] {
            if (w) msg::error(text, w);
        }, Qt::QueuedConnection);
    };
    // When no target is set, the message appears at once and nothing is queued.
    if (job.target.trimmed().isEmpty()) {
        msg::error(QStringLiteral("%1没有打印出来：没有设置小票打印机").arg(what), window);
        return;
    }
    devices::PrintQueue::instance().submit(std::move(job));
}

namespace {
class Background : public QStyledItemDelegate {
public:
    Background(const QColor& c, QObject* parent) : QStyledItemDelegate(parent), color_(c) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Replaces whatever background the model or style set, for every cell this delegate draws.
        option->backgroundBrush = color_;
    }

private:
    QColor color_;
};
}  // namespace

// The delegate is owned by parent.
QStyledItemDelegate* backgroundDelegate(const QColor& color, QObject* parent) { return new Background(color, parent); }

}  // namespace reportprint
