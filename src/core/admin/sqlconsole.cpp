// 执行语句: running the owner's statements and writing back edited cells.
#include "admin/sqlconsole.h"

#include <QRegularExpression>

namespace sqlconsole {

namespace {

// The table of a plain one-table select (no join, union, grouping or list
// of tables), lower case; empty otherwise.
QString singleTable(const QString& sql) {
    static const QRegularExpression other(QStringLiteral("\\b(join|union|intersect|except|group|distinct|having)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(
        QStringLiteral("^\\s*select\\s.+?\\sfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:(?:where|order|limit)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (other.match(sql).hasMatch()) return {};
    const QRegularExpressionMatch m = plain.match(sql);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// The table's columns and its primary key columns, lower case.
bool describe(const QString& table, QStringList* columns, QStringList* keys) {
    if (db::engine() == db::Engine::SQLite) {
        const db::Result r = db::query(QStringLiteral("select name,pk from pragma_table_info(?) order by pk"), {table});
        if (!r.ok()) return false;
        for (int i = 0; i < r.size(); ++i) {
            *columns << r.value(i, 0).toLower();
            if (r.value(i, 1) != QLatin1String("0")) *keys << r.value(i, 0).toLower();
        }
        return true;
    }
    const db::Result c = db::query(QStringLiteral("select column_name from information_schema.columns "
                                                  "where table_schema=current_schema() and table_name=?"),
                                   {table});
    const db::Result k = db::query(
        QStringLiteral("select kcu.column_name from information_schema.table_constraints tc "
                       "join information_schema.key_column_usage kcu on tc.constraint_name=kcu.constraint_name "
                       "and tc.table_schema=kcu.table_schema and tc.table_name=kcu.table_name "
                       "where tc.constraint_type='PRIMARY KEY' and tc.table_schema=current_schema() and tc.table_name=? "
                       "order by kcu.ordinal_position"),
        {table});
    if (!c.ok() || !k.ok()) return false;
    for (int i = 0; i < c.size(); ++i) *columns << c.value(i, 0).toLower();
    for (int i = 0; i < k.size(); ++i) *keys << k.value(i, 0).toLower();
    return true;
}

QString quotedName(const QString& name) {
    QString n = name.toLower();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

}  // namespace

db::Result query(const QString& sql) { return db::query(sql); }

bool execute(const QString& sql, QString* error) {
    const db::Result r = db::query(sql);
    if (!r.ok() && error) *error = r.detail();
    return r.ok();
}

EditTarget editTarget(const QString& sql, const QStringList& resultColumns) {
    EditTarget t;
    const QString table = singleTable(sql);
    if (table.isEmpty()) {
        t.why = QStringLiteral("只有单表查询的结果可以修改");
        return t;
    }
    QStringList columns, keys;
    if (!describe(table, &columns, &keys) || columns.isEmpty()) {
        t.why = QStringLiteral("找不到表 %1").arg(table);
        return t;
    }
    if (keys.isEmpty()) {
        t.why = QStringLiteral("表 %1 没有主键，不能修改").arg(table);
        return t;
    }
    for (const QString& rc : resultColumns)
        if (columns.contains(rc.toLower())) t.columns << rc;
    for (const QString& k : std::as_const(keys)) {
        QString found;
        for (const QString& rc : resultColumns)
            if (rc.toLower() == k) found = rc;
        if (found.isEmpty()) {
            t.why = QStringLiteral("查询结果中没有主键列 %1，不能修改").arg(k);
            t.columns.clear();
            return t;
        }
        t.keys << found;
    }
    t.table = table;
    return t;
}

bool writeRow(const EditTarget& target, const QHash<QString, QString>& keyValues,
              const QHash<QString, QString>& edited, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (target.table.isEmpty()) return fail(target.why);
    if (edited.isEmpty()) return fail(QStringLiteral("没有要保存的修改"));
    QStringList sets;
    QVariantList binds;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
        if (!target.columns.contains(it.key())) return fail(QStringLiteral("列 %1 不能修改").arg(it.key()));
        // Column names come from the table's own description, never from typing.
        sets << quotedName(it.key()) + QStringLiteral("=?");
        binds << (it.value().isEmpty() ? QVariant() : QVariant(it.value()));
    }
    QStringList where;
    for (const QString& k : target.keys) {
        where << quotedName(k) + QStringLiteral("=?");
        binds << keyValues.value(k);
    }
    db::Transaction tx;
    const db::Result r = db::query(QStringLiteral("update %1 set %2 where %3")
                                       .arg(quotedName(target.table), sets.join(QLatin1Char(',')), where.join(QStringLiteral(" and "))),
                                   binds);
    if (!r.ok()) return fail(r.detail());
    if (r.numRowsAffected() != 1) return fail(QStringLiteral("该记录已不存在，可能已被其他收银台删除。"));
    return tx.commit(error);
}

}  // namespace sqlconsole
