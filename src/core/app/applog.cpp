/*
 * Sends Qt's messages to a log file opened for appending. install() opens or reopens the file and
 * puts handler in front of whatever handler was there before; handler writes one timestamped line
 * per message. g_mutex guards g_file, which both share. Debug and info messages go only to the
 * file, while warnings, critical and fatal messages also reach the previous handler.
 */
#include "app/applog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

namespace applog {

namespace {
QMutex g_mutex;
QFile* g_file = nullptr;
QtMessageHandler g_previous = nullptr;
// Without this flag a second qInstallMessageHandler call would return handler itself as
// g_previous, and handler would then call itself without end.
bool g_installed = false;

const char* levelWord(QtMsgType t) {
    switch (t) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        QMutexLocker lock(&g_mutex);
        if (g_file && g_file->isOpen()) {
            // Each line reads "yyyy-MM-dd hh:mm:ss.zzz level category: text". The category is
            // "default" when the context has none.
            const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                                 QLatin1Char(' ') + QString::fromLatin1(levelWord(type)) + QLatin1Char(' ') +
                                 QString::fromLatin1(context.category ? context.category : "default") +
                                 QStringLiteral(": ") + text + QLatin1Char('\n');
            g_file->write(line.toUtf8());
            // Flushing after every line keeps the file current even if the process stops abruptly.
            g_file->flush();
        }
    }
    // Called after the lock is released, so a previous handler that logs again re-enters handler
    // without deadlocking on g_mutex.
    if (g_previous && type != QtDebugMsg && type != QtInfoMsg) g_previous(type, context, text);
}
}  // namespace

QString path() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("tolvane.log"));
}

void install() {
    const QString p = path();
    {
        QMutexLocker lock(&g_mutex);
        // Reopens when the path has changed or when the last open failed.
        if (!g_file || g_file->fileName() != p || !g_file->isOpen()) {
            delete g_file;
            QDir().mkpath(QFileInfo(p).absolutePath());
            g_file = new QFile(p);
            // If the open fails, g_file is left null and handler writes nothing until a later
            // install succeeds.
            if (!g_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                delete g_file;
                g_file = nullptr;
            }
        }
    }
    if (!g_installed) {
        g_previous = qInstallMessageHandler(handler);
        g_installed = true;
    }
}

}  // namespace applog
