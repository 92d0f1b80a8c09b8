#pragma once
// 执行语句: the owner's statement console. A query's rows are shown as they
// come; an edit of a cell is written back when the query reads one table
// that has a primary key and the edited columns are that table's own. Errors
// carry the database's own words: this console is for the owner.
#include "db/db.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace sqlconsole {

db::Result query(const QString& sql);
// A statement that returns no rows. False with the database's text.
bool execute(const QString& sql, QString* error = nullptr);

// Where the edits of a query's rows can be written.
struct EditTarget {
    QString table;       // empty when the result cannot be edited
    QStringList keys;    // the primary key columns, as the result names them
    QStringList columns; // result columns that are columns of the table
    QString why;         // why it cannot be edited
};
EditTarget editTarget(const QString& sql, const QStringList& resultColumns);

// Writes the edited fields of one row (field -> new text; an empty text
// stores null) to the row whose key has the given original values. Exactly
// one row must change, or nothing does.
bool writeRow(const EditTarget& target, const QHash<QString, QString>& keyValues,
              const QHash<QString, QString>& edited, QString* error = nullptr);

}  // namespace sqlconsole
