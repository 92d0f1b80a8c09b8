#include "common/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace desktop {

namespace {
std::function<bool(const QString&)> g_open;
std::function<void()> g_end;
}  // namespace

bool openFile(const QString& path) {
    if (g_open) return g_open(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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
