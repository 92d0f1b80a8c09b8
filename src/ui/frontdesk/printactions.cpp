/*
 * Turns print-queue failures into notices the cashier can read, and wraps the printing core's
 * commands with the messages the till shows. One PrinterNotices object is created on the first
 * call to instance() or watchPrinters(). It listens to the queue's failed signal, formats each
 * failure with text() and emits notice. Every NoticeBar connects to that signal, and while any bar
 * is registered in g_bars the message-box fallback is skipped. Each command calls watchPrinters()
 * first, so the listener exists before its jobs can fail, then hands the work to the printing
 * namespace and shows at once any errors it returns.
 */
#include "frontdesk/printactions.h"

#include "common/messages.h"
#include "devices/printqueue.h"
#include "frontdesk/printing.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace printactions {

namespace {
// Every NoticeBar alive, added by its constructor and removed by its destructor; active() only
// tests whether this list is non-empty.
QList<NoticeBar*> g_bars;
}

// ---- Notices ------------------------------------------------------------------

PrinterNotices::PrinterNotices() {
    // From construction on, every failure the print queue signals goes through report().
    connect(&devices::PrintQueue::instance(), &devices::PrintQueue::failed, this, &PrinterNotices::report);
}

// A function-local static: built once on the first call and never deleted, so the connection to
// the queue lasts for the rest of the run.
PrinterNotices* PrinterNotices::instance() {
    static PrinterNotices* notices = new PrinterNotices;
    return notices;
}

// The reason is normalised before the kind picks the wording: an empty reason becomes a "printer
// <target> does not respond" text, and a reason that does not mention its target gets the target
// in front, e.g. target "K1" and reason "timeout" give "K1：timeout". A kind not handled in the
// switch gets the bare reason.
QString PrinterNotices::text(const devices::PrintFailure& f) {
    QString reason = f.reason.trimmed();
    if (reason.isEmpty()) reason = QStringLiteral("打印机 %1 没有响应").arg(f.target);
    else if (!f.target.isEmpty() && !reason.contains(f.target)) reason = f.target + QStringLiteral("：") + reason;
    switch (f.kind) {
    case devices::PrintKind::Drawer: return QStringLiteral("钱箱没有打开：%1").arg(reason);
    case devices::PrintKind::Receipt:
        return QStringLiteral("小票没有打印出来：%1\n可用补打重新打印。").arg(reason);
    case devices::PrintKind::Bill: return QStringLiteral("对帐单没有打印出来：%1\n可按 X 重新打印。").arg(reason);
    case devices::PrintKind::KitchenTicket:
        return QStringLiteral("厨打单没有送到厨房：%1\n可按 B 在小票打印机上打印。").arg(reason);
    case devices::PrintKind::KitchenCopy: return QStringLiteral("厨打单没有打印出来：%1\n可按 B 重新打印。").arg(reason);
    }
    return reason;
}

// The signal goes out first for any bar; the message box appears only when no NoticeBar exists, so
// a failure is never shown both in a bar and in a box.
void PrinterNotices::report(const devices::PrintFailure& failure) {
    const QString t = text(failure);
    emit notice(t);
    if (!NoticeBar::active()) msg::notice(t);
}

// Calling instance() is enough: its first call creates the object and makes the connection, and
// later calls change nothing.
void watchPrinters() { PrinterNotices::instance(); }

NoticeBar::NoticeBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("printNotice"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#printNotice { background: #fff0c0; } #printNotice QLabel { color: #b00000; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("printNoticeText"));
    label_->setWordWrap(true);
    layout->addWidget(label_, 1);
    auto* seen = new QPushButton(QStringLiteral("知道了"), this);
    seen->setObjectName(QStringLiteral("printNoticeSeen"));
    seen->setFocusPolicy(Qt::NoFocus);  // the cashier's keys stay where they are
    layout->addWidget(seen);
    connect(seen, &QPushButton::clicked, this, &NoticeBar::dismiss);
    connect(PrinterNotices::instance(), &PrinterNotices::notice, this, &NoticeBar::add);
    // Registering here turns off the message boxes in PrinterNotices::report for as long as this
    // bar lives, even while the bar is hidden.
    g_bars << this;
    hide();
}

NoticeBar::~NoticeBar() { g_bars.removeAll(this); }

bool NoticeBar::active() { return !g_bars.isEmpty(); }

QString NoticeBar::text() const { return label_->text(); }

void NoticeBar::add(const QString& text) {
    // Inner newlines become spaces, so each notice fills one line and the notices appended below
    // stay one per line.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    label_->setText(label_->text().isEmpty() ? line : label_->text() + QLatin1Char('\n') + line);
    show();
}

// The label must be cleared because add() appends to the existing text; otherwise a dismissed
// notice would reappear with the next one.
void NoticeBar::dismiss() {
    label_->clear();
    hide();
}

// ---- Commands -------------------------------------------------------------------

void testKitchenPrinter(QWidget* window, const QString& target) {
    const QString t = target.trimmed();
    if (t.isEmpty()) {
        msg::warn(QStringLiteral("没有设置厨打打印机。"), window);
        return;
    }
    devices::PrintJob job;
    job.kind = devices::PrintKind::KitchenTicket;
    job.target = t;
    job.chunks << QByteArray();  // a ticket without a dish: only the printer's initialisation
    job.report = false;
    // A guarded pointer, because the callback runs after the job ends; if the window has been
    // closed by then, nothing is shown.
    QPointer<QWidget> w(window);
    job.after = [w, t](const devices::PrintOutcome& outcome) {
        QString reason = outcome.error.trimmed();
        if (reason.isEmpty()) reason = QStringLiteral("打印机 %1 没有响应").arg(t);
        const QString text = outcome.ok ? QStringLiteral("厨打打印机 %1 已就绪。").arg(t)
                                        : QStringLiteral("厨打打印机测试没有通过：%1").arg(reason);
        // Queuing the call to the application object runs the message box in the main event loop,
        // whatever thread runs the callback.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [w, text] {
            if (w) msg::warn(text, w);
        }, Qt::QueuedConnection);
    };
    devices::PrintQueue::instance().submit(std::move(job));
}

void printBill(const orderline::Lines& lines, const sale::Sheet& sheet, QWidget*) {
    watchPrinters();
    printing::PrintBill(lines, sheet);
}

void printKitchenFile(QWidget*) {
    watchPrinters();
    printing::PrintKitchenFile();
}

void openCashDrawer() {
    watchPrinters();
    printing::OpenCashDrawer();
}

bool sendKitchenTicket(const orderline::Lines& lines, const QString& table, const sale::Settings& settings,
                       QWidget* parent) {
    watchPrinters();
    QString error;
    // A ticket that cannot be composed is reported and no send is tried; a failed send gets its
    // own message saying the dishes keep their kitchen marks.
    if (!printing::ComposeKitchenTicket(lines, table, settings.cdlx, &error)) {
        msg::error(error, parent);
        return false;
    }
    if (printing::SendKitchenTicket(&error)) return true;
    msg::error(QStringLiteral("厨打单没有送到厨房：%1\n这些菜品保留厨打标记，下次厨打或结帐时再送。").arg(error), parent);
    return false;
}

void printCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                   const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt,
                   QWidget* parent) {
    watchPrinters();
    // PrintCheckout returns the problems it met while preparing the printouts; each is shown in
    // its own error box, one after another.
    for (const QString& problem : printing::PrintCheckout(lines, sheet, payment, recorded, settings, withReceipt))
        msg::error(problem, parent);
}

}  // namespace printactions
