#pragma once
// Texts of number cells as the db module gives them, written straight into a
// row, and which bound values are null: shared by the SQLite and PostgreSQL
// paths. Internal to the db module.
#include "db/db.h"

namespace db::celltext {

// What Qt's drivers bind as null: an empty variant and the null forms of
// texts, bytes, dates and times.
bool boundAsNull(const QVariant& v);

// A floating value in its shortest decimal form (Decimal::fromDouble).
void addDouble(RowView* row, double d);
// An exact decimal's text ("12.5000", "-0.30") in its shortest form ("12.5",
// "-0.3"), as Decimal::parse and toString give it; a text that is no plain
// number is kept as it is.
void addDecimalText(RowView* row, const char* p, qsizetype n);

}  // namespace db::celltext
