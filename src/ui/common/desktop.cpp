// The desktop's default programs and the end of the program (see desktop.h).
#include "common/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace desktop {

namespace {
std::function<bool(const QString&)> g_open;
std::function<void()> g_end;

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The default program the desktop has for the file's type, as its desktop
// entry name; empty when there is none. A query that cannot run or hangs
// counts as "some program": the launcher then decides.
QString defaultProgramFor(const QString& path) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return QStringLiteral("?");
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForStarted(2000)) return QStringLiteral("?");
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return QStringLiteral("?");
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
#endif
}  // namespace

bool openFile(const QString& path) {
    if (g_open) return g_open(path);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) return false;
    if (defaultProgramFor(path).isEmpty()) return false;
    return QProcess::startDetached(launcher, {path});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

void setOpenFileHook(std::function<bool(const QString&)> hook) { g_open = std::move(hook); }

void endProgram() {
    if (g_end) {
        g_end();
        return;
    }
    QCoreApplication::exit(0);
}

void setEndProgramHook(std::function<void()> hook) { g_end = std::move(hook); }

}  // namespace desktop
