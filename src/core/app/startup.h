#pragma once
#include <QString>

namespace startup {

// Routes the program's log to its file, opens the store database this machine
// is set up for and applies the upgrades that run before the login. False with the reason when it cannot.
bool openDatabase(QString* error = nullptr);
// The upgrades after the login, then the print switch from pos_set.
void afterLogin();
// Reads pos_set's print switch into the session.
void readPrintSwitch();

}  // namespace startup
