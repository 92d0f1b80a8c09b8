/*
 * Keeps this machine's settings under <GenericConfigLocation>/Tolvane: key/value pairs in the INI
 * file tolvane.conf through one cached QSettings, and one-line text files beside it. Every path
 * goes through filePath, which creates the folder on each call. settings() replaces its QSettings
 * whenever that path changes.
 */
#include "app/machinesettings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace machine {

QString configDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString dir = base + QStringLiteral("/Tolvane");
    // Created on every call, so callers can open files in the folder without checking that it
    // exists.
    QDir().mkpath(dir);
    return dir;
}

QString filePath(const QString& name) { return configDir() + QLatin1Char('/') + name; }

static QSettings& settings() {
    // Re-created when the folder changes (tests give every case its own folder).
    static QString path;
    static QSettings* s = nullptr;
    const QString want = filePath(QStringLiteral("tolvane.conf"));
    // A new QSettings is made whenever the wanted path differs from the cached one.
    if (!s || path != want) {
        delete s;
        path = want;
        s = new QSettings(path, QSettings::IniFormat);
    }
    return *s;
}

QVariant value(const QString& key, const QVariant& def) { return settings().value(key, def); }

void setValue(const QString& key, const QVariant& v) {
    settings().setValue(key, v);
    // Syncing at once puts the value on disk, where a re-created QSettings will find it.
    settings().sync();
}

QString consoleUser() { return value(QStringLiteral("console/user")).toString().trimmed(); }

QString readFirstLine(const QString& name, bool* exists) {
    QFile f(filePath(name));
    // *exists separates a missing file from an empty one; the result is empty in both cases.
    if (exists) *exists = f.exists();
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    // readLine drops the line ending.
    return in.readLine();
}

bool writeLine(const QString& name, const QString& line, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error) *error = f.errorString();
        return false;
    }
    f.write((line + QLatin1Char('\n')).toUtf8());
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace machine
