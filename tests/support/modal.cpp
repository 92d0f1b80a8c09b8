#include "support/modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace modal {

void whenShown(std::function<void(QWidget*)> fn, int timeoutMs) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [=]() mutable {
        QWidget* now = QApplication::activeModalWidget();
        if (now && now != before && now->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            fn(now);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            qWarning("modal::whenShown: no modal widget appeared within %d ms", timeoutMs);
        }
    });
    timer->start();
}

}  // namespace modal
