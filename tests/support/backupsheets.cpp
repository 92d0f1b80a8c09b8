/*
 * Lists the sheetno values of `pos_payflow` in a backup, sorted. A .db file is queried through a
 * `SideLink` SQLite connection. Any other file goes through pg_restore, and its data-only output
 * for that table is parsed out of the COPY block.
 */
#include "support/backupsheets.h"

#include "admin/sidelink.h"

#include <QProcess>

QStringList sheetsInBackup(const QString& file) {
    QStringList out;
    if (file.endsWith(QLatin1String(".db"))) {
        SideLink l;
        QList<QStringList> rows;
        if (!l.openSqlite(file, true) || !l.run(QStringLiteral("select sheetno from pos_payflow"), {}, &rows))
            return {QStringLiteral("<unreadable>")};
        for (const QStringList& r : rows) out << r.value(0);
    } else {
        QProcess p;
        p.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table=pos_payflow"),
                                               QStringLiteral("-f"), QStringLiteral("-"), file});
        // pg_restore gets 60 s; a timeout or a non-zero exit makes the result "<unreadable>".
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("<unreadable>")};
        bool inCopy = false;
        // Rows are the lines between a COPY header and the \. terminator, and each one gives its
        // first tab-separated field.
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("COPY "))) inCopy = true;
            else if (line == QLatin1String("\\.")) inCopy = false;
            else if (inCopy) out << line.section(QLatin1Char('\t'), 0, 0);
        }
    }
    // Sorted so both kinds of backup compare alike, whatever order their rows came in.
    out.sort();
    return out;
}
