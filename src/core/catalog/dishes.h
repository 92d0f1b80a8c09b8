#pragma once
// The dish catalogue (spxx_info): numbering, writing a dish, and the
// statements behind the dish lists and the dish lookup.
#include "db/db.h"

#include <QString>
#include <QVariantList>

namespace catalog {

// A statement with its bound values, kept so that a list can be read again.
struct Query {
    QString sql;
    QVariantList binds;
    db::Result run() const { return db::query(sql, binds); }
    bool isEmpty() const { return sql.isEmpty(); }
};

// The dish editor's fields as typed.
struct Dish {
    QString category;  // the category box: a node label "code-->name"
    QString number;    // spno
    QString name;      // spmc
    QString unit;      // spdw
    QString price;     // sj; empty counts as 0
    bool setMeal = false;  // tc
    // Update only: the stored cost (jj) and member price (hyj) of the dish.
    QString keptCost;
    QString keptMemberPrice;
};

enum class DishSave {
    Ok,
    NoCategory,       // the category box is empty
    NoNumber,         // the number box is empty (insert)
    UnknownCategory,  // no splb_info row has the category code
    Exists,           // a dish with this number is stored (insert)
    Failed,           // not written: a price that is not a number, a database error, a dish no longer stored
};

// A new dish: cost 0, member price = selling price.
DishSave insertDish(const Dish& d, QString* error = nullptr);
// A stored dish, the one whose number is d.number (the number that was
// loaded): the member price and cost are kept (an empty kept member price
// becomes the selling price, an empty cost 0). Failed when no such dish is
// stored.
DishSave updateDish(const Dish& d, QString* error = nullptr);
// False (with the reason) when the database refused it or no such dish was stored.
bool deleteDish(const QString& number, QString* error = nullptr);

// The number proposed for a new dish of a category: the greatest number of the
// category (compared as text) plus one, at least three digits; C01 when the
// category has none.
struct NumberProposal {
    enum class Kind {
        None,        // no category code: nothing proposed
        Proposed,    // number holds the proposal
        Full,        // the next number would leave the category: "该类别的商品已满！"
        NotInteger,  // the greatest number is not an integer (number holds it)
    };
    Kind kind = Kind::None;
    QString number;
};
NumberProposal proposeNumber(const QString& categoryCode);
inline const QString kCategoryFull = QStringLiteral("该类别的商品已满！");
// The report of a greatest number that cannot be counted on.
QString notIntegerText(const QString& number);

// The dish window's lists.
Query allDishesQuery();                          // every dish by number
Query categoryDishesQuery(const QString& code);  // dishes of a category, with its name as lbmc
Query otherDishesQuery();                        // dishes whose category no longer exists

// The dish lookup's conditions; empty boxes add no condition.
struct LookupConditions {
    QString text;      // e1: number or barcode equal, or name/specification/unit containing it
    QString cost;      // e3: jj equal
    QString price;     // e4: sj equal
    QString category;  // e5: category code beginning with it
    QString supplier;  // e6: last_gys equal
};
Query lookupQuery(const LookupConditions& c);

// A LIKE pattern that finds text anywhere, with its wildcards taken literally
// (written with escape '\'), lower-cased for a comparison against lower(column).
QString containsPattern(const QString& text);

}  // namespace catalog
