// 执行语句 on SQLite: the authorizer in force while a console statement runs.
#include "admin/sqlconsoleguard.h"

#include "db/sqliterun.h"

#include <sqlite3.h>

namespace sqlconsole::guard {

namespace {

struct Refusal {
    QString why;  // the first thing refused
};

bool isProtected(const char* table) { return table && protectedTables().contains(QString::fromUtf8(table).toLower()); }

// PRAGMAs that only report; every other one, and any of these given a value
// other than a table or index name, is refused.
bool readOnlyPragma(const char* name, const char* argument) {
    static const QStringList takesName = {
        QStringLiteral("table_info"),        QStringLiteral("table_xinfo"),     QStringLiteral("index_list"),
        QStringLiteral("index_info"),        QStringLiteral("index_xinfo"),     QStringLiteral("foreign_key_list"),
        QStringLiteral("foreign_key_check"), QStringLiteral("integrity_check"), QStringLiteral("quick_check"),
    };
    static const QStringList bare = {
        QStringLiteral("user_version"),  QStringLiteral("schema_version"),  QStringLiteral("application_id"),
        QStringLiteral("page_count"),    QStringLiteral("page_size"),       QStringLiteral("freelist_count"),
        QStringLiteral("encoding"),      QStringLiteral("journal_mode"),    QStringLiteral("synchronous"),
        QStringLiteral("foreign_keys"),  QStringLiteral("database_list"),   QStringLiteral("collation_list"),
        QStringLiteral("function_list"), QStringLiteral("module_list"),     QStringLiteral("pragma_list"),
        QStringLiteral("table_list"),    QStringLiteral("compile_options"), QStringLiteral("data_version"),
        QStringLiteral("auto_vacuum"),   QStringLiteral("cache_size"),      QStringLiteral("busy_timeout"),
    };
    const QString n = QString::fromUtf8(name ? name : "").toLower();
    if (takesName.contains(n)) return true;
    return !argument && bare.contains(n);
}

int authorize(void* data, int action, const char* a1, const char* a2, const char* /*database*/,
              const char* /*trigger or view*/) {
    auto* refusal = static_cast<Refusal*>(data);
    auto deny = [refusal](const QString& why) {
        if (refusal->why.isEmpty()) refusal->why = why;
        return SQLITE_DENY;
    };
    const auto table = [&](const char* name) {
        return deny(QStringLiteral("执行语句不能读写表 %1（用户、密码和权限码只在各自的窗口里管理）")
                        .arg(QString::fromUtf8(name)));
    };
    switch (action) {
    case SQLITE_READ:
    case SQLITE_UPDATE:
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
        if (isProtected(a1)) return table(a1);
        return SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_ALTER_TABLE:
        if (isProtected(a2)) return table(a2);
        return SQLITE_OK;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_VTABLE: return deny(QStringLiteral("执行语句不能创建触发器、视图、虚拟表或临时表"));
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return deny(QStringLiteral("执行语句不能附加、分离或写出数据库文件（ATTACH、DETACH、VACUUM）"));
    case SQLITE_PRAGMA:
        if (readOnlyPragma(a1, a2)) return SQLITE_OK;
        return deny(QStringLiteral("执行语句不能更改数据库设置（PRAGMA %1）").arg(QString::fromUtf8(a1 ? a1 : "")));
    case SQLITE_FUNCTION:
        if (a2 && (sqlite3_stricmp(a2, "load_extension") == 0 || sqlite3_stricmp(a2, "fts3_tokenizer") == 0))
            return deny(QStringLiteral("执行语句不能使用函数 %1").arg(QString::fromUtf8(a2)));
        return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: return deny(QStringLiteral("执行语句的每条语句单独生效，不能开始或结束事务"));
    default: return SQLITE_OK;
    }
}

// The authorizer and the other limits of the console, in force for the life
// of the object. Setting or clearing an authorizer makes SQLite prepare the
// connection's kept statements again on their next run, under whatever is in
// force then: so they never keep the console's limits.
class InForce {
public:
    InForce(sqlite3* h, Refusal* refusal) : h_(h) {
        // Extensions stay off (the driver never turns them on; make sure).
        sqlite3_enable_load_extension(h_, 0);
        attached_ = sqlite3_limit(h_, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_db_config(h_, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive_);
        sqlite3_db_config(h_, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
        sqlite3_set_authorizer(h_, authorize, refusal);
    }
    ~InForce() {
        sqlite3_set_authorizer(h_, nullptr, nullptr);
        sqlite3_db_config(h_, SQLITE_DBCONFIG_DEFENSIVE, defensive_, static_cast<int*>(nullptr));
        sqlite3_limit(h_, SQLITE_LIMIT_ATTACHED, attached_);
    }
    InForce(const InForce&) = delete;
    InForce& operator=(const InForce&) = delete;

private:
    sqlite3* h_;
    int attached_ = 0;
    int defensive_ = 0;
};

}  // namespace

const QStringList& protectedTables() {
    // userinfo: passwords and permissions; tolvane_set: the hashed access
    // codes (sales purge, reprint); sqlite_dbpage: raw pages of every table.
    static const QStringList t = {QStringLiteral("userinfo"), QStringLiteral("tolvane_set"),
                                  QStringLiteral("sqlite_dbpage")};
    return t;
}

db::Result run(sqlite3* h, const QString& sql, const QVariantList& binds) {
    db::Result r;
    if (sql.trimmed().isEmpty()) {
        r.error_ = QStringLiteral("没有可执行的语句");
        return r;
    }
    Refusal refusal;
    QSqlError e;
    bool ok = false;
    {
        const InForce limits(h, &refusal);
        // Prepared here, never taken from the program's kept statements: a
        // kept one was checked by nobody.
        std::unique_ptr<db::sqliterun::Statement> st = db::sqliterun::Statement::prepare(h, sql, &e);
        if (st) {
            db::RowView view;
            ok = st->run(
                binds, true, &r.columns_, &view,
                [&r](const db::RowView& row) {
                    QStringList cells;
                    cells.reserve(row.size());
                    for (int i = 0; i < row.size(); ++i) cells << row.text(i);
                    r.rows_.append(cells);
                    return true;
                },
                &e);
            if (ok) r.affected_ = st->changes();
        }
    }
    if (!ok) {
        r.columns_.clear();
        r.rows_.clear();
        r.error_ = QStringLiteral("数据库错误");
        r.detail_ = e.text().trimmed();
        if (!refusal.why.isEmpty()) r.detail_ += QLatin1Char('\n') + refusal.why;
        return r;
    }
    for (int i = 0; i < r.columns_.size(); ++i) r.index_.insert(r.columns_[i].toLower(), i);
    r.ok_ = true;
    return r;
}

}  // namespace sqlconsole::guard
