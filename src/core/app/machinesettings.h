#pragma once
// Per-machine settings: which database this till uses, where its printers are,
// the background picture and the last login id. They live in the per-user
// configuration folder, never in the shared database.
#include <QString>
#include <QVariant>

namespace machine {

// The folder of this machine's files: <config>/Tolvane.
QString configDir();
// Full path of a file in that folder (created on demand).
QString filePath(const QString& name);

QVariant value(const QString& key, const QVariant& def = {});
void setValue(const QString& key, const QVariant& v);

// Reads the first line of a per-machine text file; empty when it is missing.
QString readFirstLine(const QString& name, bool* exists = nullptr);
// Rewrites a per-machine text file with one line. False when it cannot be written.
bool writeLine(const QString& name, const QString& line, QString* error = nullptr);

// Names of the per-machine files.
inline const char* kBackgroundFile = "backim";
inline const char* kLastLoginFile = "dl.txt";
inline const char* kHelpFile = "帮助.txt";

// The database role the statement console 执行语句 works as on PostgreSQL
// ([console] user=…), beside this machine's [database] settings; empty when
// none is set up.
QString consoleUser();

}  // namespace machine
