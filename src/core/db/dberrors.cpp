// A failed statement's words: a plain Chinese reason for the user, the
// database's words without row values for the log (see db.h).
#include "db/dberrors.h"

#include "db/db.h"

#include <QRegularExpression>
#include <QSqlError>

namespace db {

namespace {

// Matches a SQLite native code exactly, or by its low byte, which is the primary code inside an
// extended one: 2067 & 0xff is 19. A code that does not parse as a number, or an empty list,
// matches nothing.
bool sqliteCode(const QSqlError& e, std::initializer_list<int> codes) {
    bool ok = false;
    const int c = e.nativeErrorCode().toInt(&ok);
    if (!ok) return false;
    for (int x : codes)
        if (c == x || (c & 0xff) == x) return true;
    return false;
}

// Class 08 states and 57P01–57P03 mean the server dropped or refused the session; libpq's own
// wording catches a connection failure that comes with no state at all.
bool looksLikeLostConnection(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
        code == QLatin1String("57P03"))
        return true;
    const QString t = e.text().toLower();
    return t.contains(QLatin1String("server closed the connection")) ||
           t.contains(QLatin1String("no connection to the server")) ||
           t.contains(QLatin1String("terminating connection")) || t.contains(QLatin1String("connection refused")) ||
           t.contains(QLatin1String("could not connect")) || t.contains(QLatin1String("could not receive data")) ||
           t.contains(QLatin1String("could not send data"));
}

QString plainReason(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    const QString low = e.text().toLower();
    // Duplicates are tested first, by PostgreSQL's 23505, by SQLite's extended unique and
    // primary-key codes, or by either engine's wording.
    if (code == QLatin1String("23505") || sqliteCode(e, {2067, 1555}) ||
        low.contains(QLatin1String("unique constraint")) || low.contains(QLatin1String("duplicate key")))
        return QStringLiteral("数据库错误：编号重复，记录已存在");
    if (looksLikeLostConnection(e)) return QStringLiteral("数据库连接中断，请稍后再试");
    // Lock, deadlock and serialization states and SQLite's busy and locked codes all give
    // kBusyReason, the text on which a sale waits and tries again. The SQLite codes are tested
    // only on SQLite.
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001") ||
        low.contains(QLatin1String("database is locked")) || low.contains(QLatin1String("table is locked")) ||
        (engine() == Engine::SQLite && sqliteCode(e, {5, 6})))
        return QString::fromUtf8(kBusyReason);
    // Otherwise a Chinese reason by the kind of fault; the database's own
    // words go to the log.
    // SQLite's codes are plain numbers; PostgreSQL's five-character states.
    bool number = false;
    code.toInt(&number);
    // PostgreSQL states are five characters, some all digits: "23505" parses as a number but is
    // not SQLite's, while "19" is.
    const bool lite = number && code.size() < 5;
    // A kind matches by PostgreSQL state, by SQLite code (only for a SQLite number), or by its
    // words, so an error that carries no code still finds its reason.
    const auto kind = [&](const char* pgCode, std::initializer_list<int> liteCodes, const char* words) {
        return code == QLatin1String(pgCode) || (lite && sqliteCode(e, liteCodes)) ||
               low.contains(QLatin1String(words));
    };
    if (kind("42P01", {}, "no such table")) return QStringLiteral("数据库错误：数据表不存在");
    if (kind("42703", {}, "no such column") || low.contains(QLatin1String("has no column")))
        return QStringLiteral("数据库错误：字段不存在");
    if (kind("42601", {}, "syntax error") || low.contains(QLatin1String("incomplete input")))
        return QStringLiteral("数据库错误：语句写法有误");
    if (kind("23502", {1299}, "not null constraint")) return QStringLiteral("数据库错误：缺少必填的内容");
    if (kind("23503", {787}, "foreign key constraint")) return QStringLiteral("数据库错误：记录仍被引用");
    if (kind("23514", {275}, "check constraint")) return QStringLiteral("数据库错误：内容不符合要求");
    // Only a five-character state counts here, so a SQLite code that begins with the digits 22 is
    // not taken as a data fault.
    if (!lite && code.startsWith(QLatin1String("22"))) return QStringLiteral("数据库错误：内容的格式或大小不对");
    if (kind("42501", {23}, "permission denied") || low.contains(QLatin1String("not authorized")))
        return QStringLiteral("数据库错误：没有权限");
    if (kind("25006", {8}, "read-only")) return QStringLiteral("数据库错误：数据库只能读，不能写");
    if (kind("53100", {13}, "disk is full") || low.contains(QLatin1String("no space")))
        return QStringLiteral("数据库错误：磁盘已满");
    if (lite && sqliteCode(e, {11, 26})) return QStringLiteral("数据库错误：数据库文件损坏或不是数据库");
    return QStringLiteral("数据库错误：语句没有执行，详情见日志");
}

}  // namespace

QString reasonFor(const QSqlError& e) { return plainReason(e); }

QString logText(const QSqlError& e) {
    // The first line of the database's message (a PostgreSQL server's DETAIL,
    // CONTEXT and HINT lines follow it and carry row values) and the driver's
    // words. A data fault quotes the value it refused: that goes too.
    QString line = e.databaseText().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    // Class 22 messages quote the refused input: the line ending `integer: "abc"` is logged as
    // ending `integer: "…"`.
    if (e.nativeErrorCode().startsWith(QLatin1String("22")))
        line.replace(QRegularExpression(QStringLiteral("\"[^\"]*\"")), QStringLiteral("\"…\""));
    const QString driver = e.driverText().trimmed();
    return driver.isEmpty() ? line : line.isEmpty() ? driver : line + QLatin1Char(' ') + driver;
}

QString consoleText(const QSqlError& e) {
    QString line = e.databaseText().simplified();
    // Drops the severity word at the start, in English or in a Chinese server's wording, such as
    // the "ERROR:" that makeError in pgrun.cpp writes.
    for (const char* prefix : {"ERROR:", "FATAL:", "错误:", "致命错误:"}) {
        const QString p = QString::fromUtf8(prefix);
        if (line.startsWith(p)) line = line.mid(p.size()).trimmed();
    }
    if (line.isEmpty()) line = e.driverText().trimmed();
    return line.isEmpty() ? QStringLiteral("语句执行失败") : QStringLiteral("语句执行失败：") + line;
}

}  // namespace db
