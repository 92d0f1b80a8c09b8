#pragma once
// The program's log: Qt's messages (warnings of the database with its own
// words, reconnects) go to tolvane.log in the per-user data folder, so message
// boxes can show the cashier a plain reason.
#include <QString>

namespace applog {

// Routes Qt logging to the log file (again when the folder changed). Safe to
// call more than once.
void install();
// The log file's path: <AppLocalDataLocation>/tolvane.log.
QString path();

}  // namespace applog
