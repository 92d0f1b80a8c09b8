#pragma once
// Dish categories (splb_info) and the units and specifications (spdw_info):
// the small coded lists of the menu. Every value is bound as typed.
#include "db/db.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace catalog {

// The outcome of writing one coded record.
enum class SaveResult {
    Ok,
    EmptyCode,  // the key is empty
    Exists,     // insert of a key that is stored already
    Failed,     // the database refused the statement
};

struct Category {
    QString code;   // lbno, one character
    QString name;   // lbmc
    QString remark; // lbbz
    bool kitchen = false;   // cd: marked for the kitchen printer by default
    bool vouchers = false;  // zf: may be paid with 面券
};

// "select * from splb_info order by lbno"
db::Result categories();
bool categoryExists(const QString& code);
std::optional<Category> category(const QString& code);
// The node label of a stored category, empty when there is none.
QString categoryLabel(const QString& code);
SaveResult insertCategory(const Category& c, QString* error = nullptr);
SaveResult updateCategory(const Category& c, QString* error = nullptr);
// Deletes the category only; its dishes and points ratio stay.
bool deleteCategory(const QString& code, QString* error = nullptr);

struct Unit {
    QString code;    // lbno, free text
    QString name;    // lbmc, what a dish stores as its spdw
    QString remark;  // lbbz
};

// "select * from spdw_info order by lbno"
db::Result units();
// The trimmed names of every unit in code order (the dish editor's pick list).
QStringList unitNames();
std::optional<Unit> unit(const QString& code);
SaveResult insertUnit(const Unit& u, QString* error = nullptr);
SaveResult updateUnit(const Unit& u, QString* error = nullptr);

// Codes are levelled by length (2, 4, 6 characters); a level cannot be
// deleted while the next level below it still holds codes.
enum class UnitDeleteGuard {
    None,
    SecondLevel,  // "请先删除该类别的二级编码！"
    ThirdLevel,   // "请先删除该类别的三级编码！"
};
UnitDeleteGuard unitDeleteGuard(const QString& code);
QString guardText(UnitDeleteGuard g);
bool deleteUnit(const QString& code, QString* error = nullptr);

}  // namespace catalog
