/*
 * Keeps the dish categories (splb_info) and two lists of the same code, name and remark shape:
 * units (spdw_info) and dish remarks (cpbz), with the table chosen by tableOf. Inserts look the
 * code up first and report Exists. Updates and deletes go through writeRow, and saveResult turns
 * its outcome into SaveResult, so a key that names no row comes back as Missing. The unit
 * functions only forward to the CodeList functions with CodeList::Units. The category flags are
 * stored as the texts "1" and "0".
 */
#include "catalog/categories.h"
#include "frontdesk/lookups.h"

#include "catalog/rowwrite.h"
#include "common/nodelabel.h"

namespace catalog {

namespace {
// cd and zf are written as "1" or "0". On reading, only a trimmed "1" counts as true, and any
// other stored value reads as false.
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// The table name is put into the statement, not bound. Callers pass only tableOf results or a
// literal, and the code itself is bound.
bool stored(const QString& table, const QString& code) {
    return !db::query(QStringLiteral("select lbno from %1 where lbno=?").arg(table), {code}).isEmpty();
}
}  // namespace

db::Result categories() { return db::query(QStringLiteral("select * from splb_info order by lbno")); }

bool categoryExists(const QString& code) { return stored(QStringLiteral("splb_info"), code); }

std::optional<Category> category(const QString& code) {
    const db::Result r = db::query(lookups::category(), {code});
    if (r.isEmpty()) return std::nullopt;
    Category c;
    c.code = r.value(0, "lbno").trimmed();
    c.name = r.value(0, "lbmc").trimmed();
    c.remark = r.value(0, "lbbz").trimmed();
    // A stored cd or zf holding anything but "1" reads as false.
    c.kitchen = r.value(0, "cd").trimmed() == kOne;
    c.vouchers = r.value(0, "zf").trimmed() == kOne;
    return c;
}

// The label is built from the raw, untrimmed lbno and lbmc. An unknown code gives an empty string.
QString categoryLabel(const QString& code) {
    const db::Result r = db::query(QStringLiteral("select lbno,lbmc from splb_info where lbno=?"), {code});
    return r.isEmpty() ? QString() : nodelabel::make(r.value(0, "lbno"), r.value(0, "lbmc"));
}

// An empty code is rejected before any lookup, and a stored code is reported as Exists before the
// insert is tried.
SaveResult insertCategory(const Category& c, QString* error) {
    const QString code = c.code.trimmed();
    if (code.isEmpty()) return SaveResult::EmptyCode;
    if (categoryExists(code)) return SaveResult::Exists;
    if (!db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf,lbbz) values(?,?,?,?,?)"),
                  {code, c.name.trimmed(), c.kitchen ? kOne : kZero, c.vouchers ? kOne : kZero, c.remark.trimmed()},
                  error))
        return SaveResult::Failed;
    return SaveResult::Ok;
}

namespace {
// RowWrite::Failed, and any value not listed, map to Failed.
SaveResult saveResult(RowWrite w) {
    switch (w) {
    case RowWrite::Written: return SaveResult::Ok;
    case RowWrite::Missing: return SaveResult::Missing;
    case RowWrite::Failed: break;
    }
    return SaveResult::Failed;
}
}  // namespace

// An empty key is Missing with no statement run. lbno is never set, so a category's code cannot be
// changed here.
SaveResult updateCategory(const QString& key, const Category& c, QString* error) {
    if (key.trimmed().isEmpty()) return SaveResult::Missing;
    return saveResult(writeRow(QStringLiteral("update splb_info set lbmc=?,cd=?,zf=?,lbbz=? where lbno=?"),
                               {c.name.trimmed(), c.kitchen ? kOne : kZero, c.vouchers ? kOne : kZero,
                                c.remark.trimmed(), key.trimmed()},
                               error));
}

// Returns false both when nothing matched and when the statement failed.
bool deleteCategory(const QString& code, QString* error) {
    return writeRow(QStringLiteral("delete from splb_info where lbno=?"), {code.trimmed()}, error) == RowWrite::Written;
}

namespace {
// The table of a list; never a typed text.
QString tableOf(CodeList list) {
    return list == CodeList::Remarks ? QStringLiteral("cpbz") : QStringLiteral("spdw_info");
}
}  // namespace

db::Result codeRows(CodeList list) {
    return db::query(QStringLiteral("select * from %1 order by lbno").arg(tableOf(list)));
}

// A failed query also gives nullopt, the same as a code that is not stored.
std::optional<Unit> codeRow(CodeList list, const QString& code) {
    const db::Result r = db::query(QStringLiteral("select * from %1 where lbno=?").arg(tableOf(list)), {code.trimmed()});
    if (!r.ok() || r.isEmpty()) return std::nullopt;
    return Unit{r.value(0, "lbno").trimmed(), r.value(0, "lbmc").trimmed(), r.value(0, "lbbz").trimmed()};
}

SaveResult insertCode(CodeList list, const Unit& u, QString* error) {
    const QString code = u.code.trimmed();
    if (code.isEmpty()) return SaveResult::EmptyCode;
    if (stored(tableOf(list), code)) return SaveResult::Exists;
    if (!db::exec(QStringLiteral("insert into %1(lbno,lbmc,lbbz) values(?,?,?)").arg(tableOf(list)),
                  {code, u.name.trimmed(), u.remark.trimmed()}, error))
        return SaveResult::Failed;
    return SaveResult::Ok;
}

SaveResult updateCode(CodeList list, const QString& key, const Unit& u, QString* error) {
    if (key.trimmed().isEmpty()) return SaveResult::Missing;
    return saveResult(writeRow(QStringLiteral("update %1 set lbmc=?,lbbz=? where lbno=?").arg(tableOf(list)),
                               {u.name.trimmed(), u.remark.trimmed(), key.trimmed()}, error));
}

// Counts codes exactly two characters longer that start with this code. Example: deleting "01"
// while "0101" exists gives SecondLevel; with only "010101" below, it gives None. Codes of any
// length other than 2 or 4 are never guarded.
UnitDeleteGuard codeDeleteGuard(CodeList list, const QString& code) {
    const QString c = code.trimmed();
    // The guard looks one level down only.
    auto hasLonger = [&](int length) {
        const QString n = db::scalar(
            QStringLiteral("select count(*) from %1 where substr(lbno,1,?)=? and length(lbno)=?").arg(tableOf(list)),
            {int(c.size()), c, length});
        // An empty count from scalar is treated the same as zero codes below.
        return !n.isEmpty() && n != QLatin1String("0");
    };
    if (c.size() == 2 && hasLonger(4)) return UnitDeleteGuard::SecondLevel;
    if (c.size() == 4 && hasLonger(6)) return UnitDeleteGuard::ThirdLevel;
    return UnitDeleteGuard::None;
}

bool deleteCode(CodeList list, const QString& code, QString* error) {
    return writeRow(QStringLiteral("delete from %1 where lbno=?").arg(tableOf(list)), {code.trimmed()}, error) ==
           RowWrite::Written;
}

db::Result units() { return codeRows(CodeList::Units); }

// The names come in lbno order, as codeRows sorts them.
QStringList unitNames() {
    const db::Result r = units();
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, "lbmc").trimmed();
    return out;
}

std::optional<Unit> unit(const QString& code) { return codeRow(CodeList::Units, code); }

SaveResult insertUnit(const Unit& u, QString* error) { return insertCode(CodeList::Units, u, error); }

SaveResult updateUnit(const QString& key, const Unit& u, QString* error) {
    return updateCode(CodeList::Units, key, u, error);
}

UnitDeleteGuard unitDeleteGuard(const QString& code) { return codeDeleteGuard(CodeList::Units, code); }

// None gives an empty text.
QString guardText(UnitDeleteGuard g) {
    switch (g) {
    case UnitDeleteGuard::SecondLevel: return QStringLiteral("请先删除该类别的二级编码！");
    case UnitDeleteGuard::ThirdLevel: return QStringLiteral("请先删除该类别的三级编码！");
    case UnitDeleteGuard::None: break;
    }
    return {};
}

bool deleteUnit(const QString& code, QString* error) { return deleteCode(CodeList::Units, code, error); }

}  // namespace catalog
