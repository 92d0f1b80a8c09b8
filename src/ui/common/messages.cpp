/*
 * Routes every message box, input prompt and file chooser through box(), input(), openFile() and
 * saveFile(). While a Handler is set, each request goes to the handler instead of a widget.
 * Without one, questions are modal QMessageBoxes with Chinese button texts, notices collect in one
 * non-modal box, and file choosers use the program's own dialog with name-only icons. A chosen
 * file is checked against the database files either way.
 */
#include "common/messages.h"

#include "common/databasefiles.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace msg {

namespace {
// The handler is not owned. setHandler returns the previous one so that a caller can put it back.
Handler* g_handler = nullptr;
const QString kTitle = QStringLiteral("提示");

// A missing parent falls back to the active window, which may itself be null.
QWidget* parentOr(QWidget* p) { return p ? p : QApplication::activeWindow(); }
// Declared ahead because allowed() warns through it.
Answer box(Kind kind, const QString& text, QWidget* parent);

// Icons and type names from the file name alone. The stock providers read the
// first bytes of every listed file to guess its type; opening and closing the
// database files that way would drop SQLite's locks (common/databasefiles.h).
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    // Only isDir chooses the icon, so no file is read for it.
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("文件夹");
        // MatchExtension makes the MIME database judge by the file name's extension alone.
        const QMimeType t = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        // The readable description is used when there is one; otherwise the MIME name is used.
        return t.comment().isEmpty() ? t.name() : t.comment();
    }
};

// The program's own file dialog: never the desktop's native one (which
// sniffs contents too), and listing with NameOnlyIcons.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& title, const QString& filter) : QFileDialog(parent, title) {
        setObjectName(QStringLiteral("fileDialog"));
        setOption(QFileDialog::DontUseNativeDialog);
        // The provider outlives every dialog: the model's gatherer thread may
        // still be using it while the dialog is torn down.
        static NameOnlyIcons icons;
        setIconProvider(&icons);
        setNameFilter(filter);
    }
};

// A chosen file that is the database or one of its companions is refused.
bool allowed(const QString& path, QWidget* parent) {
    if (!dbfiles::isDatabaseFile(path)) return true;
    box(Kind::Warning, dbfiles::refusedText(path), parent);
    return false;
}

Answer box(Kind kind, const QString& text, QWidget* parent) {
    if (g_handler) return g_handler->ask(kind, kTitle, text);
    // Every kind except Error shows the warning icon, questions included.
    QMessageBox mb(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Warning, kTitle, text,
                   QMessageBox::NoButton, parentOr(parent));
    switch (kind) {
    case Kind::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Kind::YesNoCancel: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Kind::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    default: mb.setStandardButtons(QMessageBox::Ok); break;
    }
    // Each standard button is relabelled. button() returns null for buttons this box lacks, and
    // those are skipped.
    if (auto* b = mb.button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
    if (auto* b = mb.button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
    if (auto* b = mb.button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
    if (auto* b = mb.button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
    switch (mb.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Any result other than Yes, No or Ok is reported as Cancel.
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
        // A handler receives a notice as an Error box.
        g_handler->ask(Kind::Error, kTitle, text);
        return;
    }
    // Only one notice box is open at a time. The pointer turns null when the box deletes itself on
    // close; until then, later notices are appended to it after a blank line.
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
    // Non-modal: notice() returns at once and blocks no window.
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
    // On cancel, *value is left unchanged.
    if (d.exec() != QDialog::Accepted) return false;
    if (value) *value = d.textValue();
    return true;
}

bool openFile(const QString& title, const QString& filter, QString* path, QWidget* parent) {
    QString f;
    if (g_handler) {
        // The handler receives the filter as its prompt and writes the chosen path into f.
        if (!g_handler->input(Kind::OpenFile, title, filter, &f)) return false;
    } else {
        FileDialog d(parentOr(parent), title, filter);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        f = d.selectedFiles().constFirst();
    }
    // An empty path counts as cancelled. A database file is refused with a warning. path is
    // written only when a file passes both checks.
    if (f.isEmpty() || !allowed(f, parent)) return false;
    if (path) *path = f;
    return true;
}

bool saveFile(const QString& title, const QString& proposed, const QString& filter, QString* path, QWidget* parent) {
    // The proposed name is the starting value for both the handler and the dialog.
    QString f = proposed;
    if (g_handler) {
        if (!g_handler->input(Kind::SaveFile, title, filter, &f)) return false;
    } else {
        FileDialog d(parentOr(parent), title, filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        if (!proposed.isEmpty()) d.selectFile(proposed);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        f = d.selectedFiles().constFirst();
    }
    if (f.isEmpty() || !allowed(f, parent)) return false;
    if (path) *path = f;
    return true;
}

}  // namespace msg
