#pragma once
#include <QString>

namespace startup {

// Routes the program's log to its file, opens the store database this machine
// is set up for and applies the upgrades that run before the login. False with the reason when it cannot.
bool openDatabase(QString* error = nullptr);
// What is wrong with this machine's till number ([till] number of the
// machine's settings): empty when it is unset or valid; otherwise the text the
// user is shown at start-up (naming the setting, its value and the number used
// instead), also written to the log.
QString tillNumberProblem();
// The upgrades after the login, then the print switch from pos_set.
void afterLogin();
// Reads pos_set's print switch into the session.
void readPrintSwitch();

}  // namespace startup
