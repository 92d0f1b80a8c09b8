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
    Missing,    // update of a key that names no stored record: nothing written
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
// Writes the fields of the stored category whose code is key (the code that
// was loaded; c.code is not used). Missing when no such category is stored.
SaveResult updateCategory(const QString& key, const Category& c, QString* error = nullptr);
// Deletes the category only; its dishes and points ratio stay. False (with
// the reason) when the database refused it or no such category was stored.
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
// As updateCategory: the stored unit whose code is key.
SaveResult updateUnit(const QString& key, const Unit& u, QString* error = nullptr);

// Codes are levelled by length (2, 4, 6 characters); a level cannot be
// deleted while the next level below it still holds codes.
enum class UnitDeleteGuard {
    None,
    SecondLevel,  // "请先删除该类别的二级编码！"
    ThirdLevel,   // "请先删除该类别的三级编码！"
};
UnitDeleteGuard unitDeleteGuard(const QString& code);
QString guardText(UnitDeleteGuard g);
// As deleteCategory.
bool deleteUnit(const QString& code, QString* error = nullptr);

// The lists kept exactly like the units (code, name, note; codes levelled by
// length): the units themselves and the dish remarks (cpbz) the cashier picks
// for an order line. The unit functions above are these on CodeList::Units.
enum class CodeList { Units, Remarks };
db::Result codeRows(CodeList list);  // every row in code order
std::optional<Unit> codeRow(CodeList list, const QString& code);
SaveResult insertCode(CodeList list, const Unit& u, QString* error = nullptr);
SaveResult updateCode(CodeList list, const QString& key, const Unit& u, QString* error = nullptr);
UnitDeleteGuard codeDeleteGuard(CodeList list, const QString& code);
bool deleteCode(CodeList list, const QString& code, QString* error = nullptr);

}  // namespace catalog
