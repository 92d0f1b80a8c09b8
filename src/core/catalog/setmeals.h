#pragma once
// Set meals: dishes marked tc='1' and their components in tccf.
#include "common/decimal.h"
#include "db/db.h"

#include <QString>

namespace catalog {

// Every set meal (spno, spmc, sj, ...), by number.
db::Result setMeals();
// The components of a set meal: cfno, spmc, sl, sj (the component dish's price).
// Rows whose dish no longer exists are left out.
db::Result components(const QString& setMeal);

struct ComponentTotals {
    Decimal quantity;  // Σ sl
    Decimal amount;    // Σ sl × sj
};
// Empty quantities and prices count as 0.
ComponentTotals componentTotals(const db::Result& components);
// The same over (quantity, price) texts as a grid shows them.
ComponentTotals componentTotals(const QList<QPair<QString, QString>>& lines);
// "成分     数量:2     金额:37.5"
QString totalsCaption(const ComponentTotals& t);

// The dishes that may be components (not set meals) whose number or name
// contains the text: spno, spmc, spdw, sj and the category's name as lbno.
db::Result componentCandidates(const QString& text);

enum class AddComponent { Added, Duplicate, Failed };
inline const QString kComponentExists = QStringLiteral("该菜品已存在于套菜中！");
// Adds one dish with quantity 1.
AddComponent addComponent(const QString& setMeal, const QString& dish, QString* error = nullptr);
// False (with the reason) when the component was not stored (any more).
bool removeComponent(const QString& setMeal, const QString& dish, QString* error = nullptr);

// Edits typed into the set-meal window's grids. An empty text stores null;
// anything that is not a number is refused (false, *error says why), and so
// is an edit of a dish or component that is no longer stored.
bool setDishPrice(const QString& dish, const QString& price, QString* error = nullptr);
bool setComponentQuantity(const QString& setMeal, const QString& dish, const QString& quantity,
                          QString* error = nullptr);

}  // namespace catalog
