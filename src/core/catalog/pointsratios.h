#pragma once
// The points ratio of each dish category (lbjf): how many points a member
// earns per unit of money spent on the category's dishes. The cashier screen
// reads it with every dish it rings up.
#include "db/db.h"

#include <QList>
#include <QPair>
#include <QString>

namespace catalog {

// Gives every category without a ratio the ratio 1, then reads every ratio
// (lbno, jfbl) with its category's name (lbmc, empty for a category that
// no longer exists), in code order. A failed first step is the result.
db::Result openRatios();

// (category code, ratio as typed) per row; a ratio left empty is 0.
using RatioRows = QList<QPair<QString, QString>>;
// Writes every ratio or none: a ratio that is not a number or a refused
// statement leaves all stored ratios as they were. False with the reason.
bool saveRatios(const RatioRows& rows, QString* error = nullptr);

}  // namespace catalog
