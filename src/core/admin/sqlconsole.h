#pragma once
// 执行语句: the statement console. A query's rows are shown as they come; an
// edit of a cell is written back when the query reads one table that has a
// primary key and the edited columns are that table's own. Errors carry the
// database's own words.
//
// Whoever opens it, the console reaches the shop's data (sales, menu, cards,
// settings) and nothing else: not the users' passwords and permissions, not
// the stored access codes, no file or program outside the database. Each
// engine decides that itself: on SQLite the console's statements run under
// an authorizer (sqlconsoleguard.h); on PostgreSQL they run on a connection
// of their own as a role that is granted only the shop's tables (this
// machine's [console] user), and the console does not open without one.
#include "db/db.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class SideConnection;
}

namespace sqlconsole {

// Where the edits of a query's rows can be written.
struct EditTarget {
    QString table;        // empty when the result cannot be edited
    QStringList keys;     // the primary key columns, as the result names them
    QStringList columns;  // result columns that are columns of the table
    QString why;          // why it cannot be edited
};

// The console's way to the database, held while its window is open.
class Access {
public:
    Access();  // on PostgreSQL connects as the console's role and checks it
    ~Access();
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    // False when the console cannot be used; refusal() says why, in words
    // for the owner.
    bool isOpen() const { return refusal_.isEmpty(); }
    const QString& refusal() const { return refusal_; }

    db::Result query(const QString& sql);
    // A statement that returns no rows. False with the database's text.
    bool execute(const QString& sql, QString* error = nullptr);

    EditTarget editTarget(const QString& sql, const QStringList& resultColumns);
    // Writes the edited fields of one row (field -> new text; an empty text
    // stores null) to the row whose key has the given original values.
    // Exactly one row must change, or nothing does.
    bool writeRow(const EditTarget& target, const QHash<QString, QString>& keyValues,
                  const QHash<QString, QString>& edited, QString* error = nullptr);

private:
    db::Result run(const QString& sql, const QVariantList& binds = {});
    bool describe(const QString& table, QStringList* columns, QStringList* keys);
    bool openRole();

    std::unique_ptr<db::SideConnection> pg_;
    QString refusal_;
};

}  // namespace sqlconsole
