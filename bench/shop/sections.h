#pragma once
// The measurements of the shop benchmark, each on the opened copy of the
// shop (the program's connection) and, where there is one, the bare engine
// on the same database.
#include "bare.h"
#include "measure.h"

#include <QString>
#include <vector>

namespace benchshop {

// The program's settings word for the SQLite engine's synchronous setting
// ("FULL", "NORMAL" …), empty on PostgreSQL.
QString synchronousSetting();

// Receipt history of one day: the program's listing against the same rows
// by an index range.
Figure historyOfDay(const char* engine, Bare& bare);
// Recording a 10-line sale with a member card and two stored-value cards,
// both sides at the program's durability setting, or (SQLite) both at
// `synchronous` when one is given.
Figure recordSale(const char* engine, Bare& bare, const QString& synchronous = {});
// Opening the front-desk settings window; ringing up a dish on a 200-line
// sheet through the cashier screen against the core alone.
std::vector<Figure> screens();

}  // namespace benchshop
