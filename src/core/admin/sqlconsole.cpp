// 执行语句: running the console's statements and writing back edited cells,
// within what the console may reach (see sqlconsole.h).
#include "admin/sqlconsole.h"

#include "admin/sqlconsoleguard.h"
#include "app/machinesettings.h"
#include "db/sideconnection.h"
#include "db/sqliterun.h"

#include <QRegularExpression>
#include <iterator>

namespace sqlconsole {

namespace {

// The table of a plain one-table select (no join, union, grouping or list
// of tables), lower case; empty otherwise.
QString singleTable(const QString& sql) {
    // Any of these words anywhere in the text, even inside a string literal, makes the select not
    // plain.
    static const QRegularExpression other(QStringLiteral("\\b(join|union|intersect|except|group|distinct|having)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The lazy .+? stops at the first " from ", and only where, order or limit may follow the
    // table. "select * from Sales where id=1;" gives "sales", while "select * from sales s" and
    // "from a, b" give empty.
    static const QRegularExpression plain(
        QStringLiteral(
            "^\\s*select\\s.+?\\sfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:(?:where|order|limit)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (other.match(sql).hasMatch()) return {};
    const QRegularExpressionMatch m = plain.match(sql);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// Names are lowered to match what describe returns, and inner quotes are doubled: My"Col becomes
// "my""col".
QString quotedName(const QString& name) {
    QString n = name.toLower();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A Result carrying why both as its short error and as its detail.
db::Result failed(const QString& why) {
    db::Result r;
    r.error_ = why;
    r.detail_ = why;
    return r;
}

// What makes a PostgreSQL role unfit for the console, one word each; empty
// when it may only reach what it was granted.
constexpr const char* kRoleCheck =
    "select r.rolsuper, r.rolcreaterole, r.rolcreatedb, r.rolreplication or r.rolbypassrls, "
    "exists(select 1 from pg_auth_members m where m.member=r.oid), "
    "has_database_privilege(current_database(),'CREATE') or exists(select 1 from pg_namespace n "
    "  where n.nspname not like 'pg\\_temp\\_%' and n.nspname not like 'pg\\_toast\\_temp\\_%' "
    "  and has_schema_privilege(r.oid, n.oid, 'CREATE')), "
    "exists(select 1 from pg_class c where c.relowner=r.oid), "
    "exists(select 1 from pg_class c where c.relname in ('userinfo','tolvane_set') "
    "  and (has_table_privilege(r.oid, c.oid, 'SELECT,INSERT,UPDATE,DELETE,TRUNCATE,REFERENCES,TRIGGER') "
    "  or has_any_column_privilege(r.oid, c.oid, 'SELECT,INSERT,UPDATE,REFERENCES'))) "
    "from pg_roles r where r.rolname=current_user";

}  // namespace

// An empty refusal_ means the console is open. SQLite needs nothing more here, while PostgreSQL
// also needs openRole to pass.
Access::Access() {
    if (!db::isOpen()) {
        refusal_ = QStringLiteral("数据库未连接，执行语句不能打开。");
        return;
    }
    if (db::engine() == db::Engine::PostgreSQL) openRole();
}

Access::~Access() = default;

bool Access::openRole() {
    const QString user = machine::consoleUser();
    const db::Config config = db::configFromSettings();
    if (user.isEmpty()) {
        refusal_ = QStringLiteral(
            "执行语句在 PostgreSQL 上要用一个只能读写店里数据的数据库用户，本机还没有设置"
            "（tolvane.conf 的 [console] user=…，设置方法见说明书）。执行语句不能打开。");
        return false;
    }
    // The tills' own user would give the console all of the program's rights.
    if (user == config.user) {
        refusal_ = QStringLiteral(
                       "执行语句的数据库用户 %1 与收银程序的数据库用户相同，权限过大。"
                       "请按说明书为执行语句另设一个用户。执行语句不能打开。")
                       .arg(user);
        return false;
    }
    // The connection is kept only when every check passes; on any refusal it is destroyed on
    // return and pg_ stays null.
    auto side = std::make_unique<db::SideConnection>();
    if (!side->open(config, user)) {
        refusal_ = QStringLiteral(
                       "执行语句无法以数据库用户 %1 连接数据库，请检查本机 [console] 的设置和"
                       " ~/.pgpass。执行语句不能打开。")
                       .arg(user);
        return false;
    }
    const db::Result r = side->query(QString::fromLatin1(kRoleCheck));
    // Without a row, current_user was not found in pg_roles.
    if (!r.ok() || r.isEmpty()) {
        refusal_ = QStringLiteral("无法检查执行语句的数据库用户 %1 的权限。执行语句不能打开。").arg(user);
        return false;
    }
    static const char* const words[] = {
        "是超级用户",
        "可以创建角色",
        "可以创建数据库",
        "可以复制或绕过行安全策略",
        "属于其他角色（可以 SET ROLE）",
        "可以在数据库里创建模式或对象",
        "拥有数据库里的表",
        "可以读写 userinfo 或 tolvane_set",
    };
    QStringList too;
    // The i-th word names the i-th column of kRoleCheck, so the two must keep the same order and
    // count, eight each. A column counts when its value is the text "1".
    for (int i = 0; i < int(std::size(words)); ++i)
        if (r.value(0, i) == QLatin1String("1")) too << QString::fromUtf8(words[i]);
    if (!too.isEmpty()) {
        refusal_ = QStringLiteral(
                       "执行语句的数据库用户 %1 权限过大：%2。请按说明书设置只能读写店里数据的用户。"
                       "执行语句不能打开。")
                       .arg(user, too.join(QStringLiteral("，")));
        return false;
    }
    pg_ = std::move(side);
    return true;
}

db::Result Access::run(const QString& sql, const QVariantList& binds) {
    // Once refused, every statement fails with the refusal text.
    if (!isOpen()) return failed(refusal_);
    if (pg_) return pg_->query(sql, binds);
    // SQLite has no connection of its own; statements run on the program's handle under the
    // guard's authorizer.
    sqlite3* h = db::sqliteHandleInUse();
    if (!h) return failed(QStringLiteral("执行语句现在不能使用数据库。"));
    return guard::run(h, sql, binds);
}

db::Result Access::query(const QString& sql) {
    db::Result r = run(sql);
    // Each console statement takes effect on its own: one that leaves a
    // transaction open (and its locks held against the tills) is undone.
    if (pg_ && pg_->inTransaction()) {
        // The rollback's own result is not checked, and the statement's result is replaced even if
        // it succeeded.
        pg_->query(QStringLiteral("ROLLBACK"));
        r = failed(QStringLiteral("执行语句的每条语句单独生效，不能留下未结束的事务；这条语句已撤销。"));
    }
    return r;
}

bool Access::execute(const QString& sql, QString* error) {
    const db::Result r = query(sql);
    if (!r.ok() && error) *error = r.detail();
    return r.ok();
}

bool Access::describe(const QString& table, QStringList* columns, QStringList* keys) {
    if (!pg_) {
        // pk is 0 for non-key columns and otherwise the position in the key, so keys come out in
        // key order: pk b=1, a=2 gives [b, a]. An unknown table gives no rows.
        const db::Result r = run(QStringLiteral("select name,pk from pragma_table_info(?) order by pk"), {table});
        if (!r.ok()) return false;
        for (int i = 0; i < r.size(); ++i) {
            *columns << r.value(i, 0).toLower();
            if (r.value(i, 1) != QLatin1String("0")) *keys << r.value(i, 0).toLower();
        }
        return true;
    }
    // From the catalog: the information schema shows a table's keys to its
    // owner only.
    const db::Result c = run(QStringLiteral("select attname from pg_attribute where attrelid=to_regclass(?::text) "
                                            "and attnum>0 and not attisdropped order by attnum"),
                             {table});
    const db::Result k =
        run(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid=i.indrelid "
                           "and a.attnum=any(i.indkey) where i.indrelid=to_regclass(?::text) and i.indisprimary "
                           "order by array_position(i.indkey::int2[], a.attnum)"),
            {table});
    // Columns and keys are appended to, not cleared; the caller passes empty lists.
    if (!c.ok() || !k.ok()) return false;
    for (int i = 0; i < c.size(); ++i) *columns << c.value(i, 0).toLower();
    for (int i = 0; i < k.size(); ++i) *keys << k.value(i, 0).toLower();
    return true;
}

EditTarget Access::editTarget(const QString& sql, const QStringList& resultColumns) {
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
    // Result columns keep their own spelling but match case-insensitively. Computed columns that
    // are not in the table are not editable.
    for (const QString& rc : resultColumns)
        if (columns.contains(rc.toLower())) t.columns << rc;
    // Every key column must appear in the result; if the result names one twice, the last match is
    // taken.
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

bool Access::writeRow(const EditTarget& target, const QHash<QString, QString>& keyValues,
                      const QHash<QString, QString>& edited, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!isOpen()) return fail(refusal_);
    if (target.table.isEmpty()) return fail(target.why);
    if (edited.isEmpty()) return fail(QStringLiteral("没有要保存的修改"));
    QStringList sets;
    QVariantList binds;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
        // Each edited name must be in target.columns, which came from describe. Key columns are
        // among them, so keys can be edited too.
        if (!target.columns.contains(it.key())) return fail(QStringLiteral("列 %1 不能修改").arg(it.key()));
        // Column names come from the table's own description, never from typing.
        sets << quotedName(it.key()) + QStringLiteral("=?");
        // An empty text binds a null QVariant and stores NULL.
        binds << (it.value().isEmpty() ? QVariant() : QVariant(it.value()));
    }
    QStringList where;
    // Key values are bound after all set values, matching the order of the ?s: edited {price:"12"}
    // and key id=7 give update "sales" set "price"=? where "id"=? with 12, 7.
    for (const QString& k : target.keys) {
        where << quotedName(k) + QStringLiteral("=?");
        binds << keyValues.value(k);
    }
    const QString update =
        QStringLiteral("update %1 set %2 where %3")
            .arg(quotedName(target.table), sets.join(QLatin1Char(',')), where.join(QStringLiteral(" and ")));
    const QString gone = QStringLiteral("该记录已不存在，可能已被其他收银台删除。");
    if (pg_) {
        // The transaction is the program's own, on the console's connection.
        if (!pg_->query(QStringLiteral("BEGIN")).ok()) return fail(QStringLiteral("事务未开始"));
        const db::Result r = pg_->query(update, binds);
        // Any row count but one is treated as failure and rolled back.
        const QString why = !r.ok() ? r.detail() : r.numRowsAffected() != 1 ? gone : QString();
        if (!why.isEmpty()) {
            pg_->query(QStringLiteral("ROLLBACK"));
            return fail(why);
        }
        const db::Result c = pg_->query(QStringLiteral("COMMIT"));
        if (!c.ok()) return fail(c.detail());
        return true;
    }
    // The update runs under the console's authorizer inside the program's
    // own transaction.
    sqlite3* h = db::sqliteHandleInUse();
    if (!h) return fail(QStringLiteral("执行语句现在不能使用数据库。"));
    // The early returns below skip tx.commit, so a failed update or one with the wrong count is
    // not committed.
    db::Transaction tx;
    const db::Result r = guard::run(h, update, binds);
    if (!r.ok()) return fail(r.detail());
    if (r.numRowsAffected() != 1) return fail(gone);
    // A failed commit leaves its reason in *error.
    return tx.commit(error);
}

}  // namespace sqlconsole
