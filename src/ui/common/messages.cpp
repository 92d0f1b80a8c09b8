#include "common/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace msg {

namespace {
Handler* g_handler = nullptr;
const QString kTitle = QStringLiteral("提示");

QWidget* parentOr(QWidget* p) { return p ? p : QApplication::activeWindow(); }

Answer box(Kind kind, const QString& text, QWidget* parent) {
    if (g_handler) return g_handler->ask(kind, kTitle, text);
    QMessageBox mb(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Warning, kTitle, text,
                   QMessageBox::NoButton, parentOr(parent));
    switch (kind) {
    case Kind::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Kind::YesNoCancel: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Kind::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    default: mb.setStandardButtons(QMessageBox::Ok); break;
    }
    if (auto* b = mb.button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
    if (auto* b = mb.button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
    if (auto* b = mb.button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
    if (auto* b = mb.button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
    switch (mb.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}
}  // namespace

Handler* setHandler(Handler* h) {
    Handler* old = g_handler;
    g_handler = h;
    return old;
}

void warn(const QString& text, QWidget* parent) { box(Kind::Warning, text, parent); }
void error(const QString& text, QWidget* parent) { box(Kind::Error, text, parent); }
void notice(const QString& text, QWidget* parent) {
    if (g_handler) {
        g_handler->ask(Kind::Error, kTitle, text);
        return;
    }
    static QPointer<QMessageBox> open;
    if (open) {
        open->setText(open->text() + QStringLiteral("\n\n") + text);
        open->raise();
        return;
    }
    // Without a parent unless given one: the window that was active may be a
    // dialog about to close, and the notice must outlive it.
    auto* mb = new QMessageBox(QMessageBox::Critical, kTitle, text, QMessageBox::Ok, parent);
    mb->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    mb->setAttribute(Qt::WA_DeleteOnClose);
    mb->setWindowModality(Qt::NonModal);
    open = mb;
    mb->show();
}

Answer yesNo(const QString& text, QWidget* parent) { return box(Kind::YesNo, text, parent); }
Answer yesNoCancel(const QString& text, QWidget* parent) { return box(Kind::YesNoCancel, text, parent); }
Answer okCancel(const QString& text, QWidget* parent) { return box(Kind::OkCancel, text, parent); }

bool input(const QString& title, const QString& prompt, QString* value, bool masked, QWidget* parent) {
    if (g_handler) return g_handler->input(Kind::Input, title, prompt, value);
    QInputDialog d(parentOr(parent));
    d.setWindowTitle(title);
    d.setLabelText(prompt);
    d.setTextValue(value ? *value : QString());
    d.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    d.setOkButtonText(QStringLiteral("确定"));
    d.setCancelButtonText(QStringLiteral("取消"));
    if (d.exec() != QDialog::Accepted) return false;
    if (value) *value = d.textValue();
    return true;
}

bool openFile(const QString& title, const QString& filter, QString* path, QWidget* parent) {
    if (g_handler) return g_handler->input(Kind::OpenFile, title, filter, path);
    const QString f = QFileDialog::getOpenFileName(parentOr(parent), title, QString(), filter);
    if (f.isEmpty()) return false;
    if (path) *path = f;
    return true;
}

bool saveFile(const QString& title, const QString& proposed, const QString& filter, QString* path, QWidget* parent) {
    if (g_handler) {
        if (path) *path = proposed;
        return g_handler->input(Kind::SaveFile, title, filter, path);
    }
    const QString f = QFileDialog::getSaveFileName(parentOr(parent), title, proposed, filter);
    if (f.isEmpty()) return false;
    if (path) *path = f;
    return true;
}

}  // namespace msg
