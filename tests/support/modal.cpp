#include "support/modal.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace modal {

namespace {

// The test function and data row running now ("" outside one).
QByteArray currentTest() {
    const char* fn = QTest::currentTestFunction();
    if (!fn) return {};
    const char* tag = QTest::currentDataTag();
    return QByteArray(fn) + '(' + (tag ? tag : "") + ')';
}

// Closes the modal widgets shown since `before`, innermost first, so that
// the test's own call (an exec() of the dialog) returns.
void closeModalsAbove(const QPointer<QWidget>& before) {
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == before || !w->isVisible()) return;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
        if (w->isVisible()) w->hide();
    }
}

void watch(std::function<void(QWidget*)> fn, int timeoutMs, bool required) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    const QByteArray test = currentTest();
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [=]() mutable {
        auto finish = [&] {
            timer->stop();
            timer->deleteLater();
            delete clock;
        };
        // Armed by a test that has ended: never call into the next one.
        if (currentTest() != test) {
            finish();
            qWarning("modal::whenShown: armed in %s, which ended before a modal widget appeared",
                     test.constData());
            return;
        }
        QWidget* now = QApplication::activeModalWidget();
        if (now && now != before && now->isVisible()) {
            finish();
            const bool failedBefore = QTest::currentTestFailed();
            fn(now);
            // A failed check inside the callback returned early and left the
            // dialog open: close it, so the test fails now instead of hanging.
            if (!failedBefore && QTest::currentTestFailed()) closeModalsAbove(before);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            finish();
            if (required)
                QTest::qFail(qPrintable(QStringLiteral("modal::whenShown: no modal widget appeared within %1 ms")
                                            .arg(timeoutMs)),
                             __FILE__, __LINE__);
        }
    });
    timer->start();
}

}  // namespace

void whenShown(std::function<void(QWidget*)> fn, int timeoutMs) { watch(std::move(fn), timeoutMs, true); }

void ifShown(std::function<void(QWidget*)> fn, int timeoutMs) { watch(std::move(fn), timeoutMs, false); }

}  // namespace modal
