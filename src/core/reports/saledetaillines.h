#pragma once
// The lines of one receipt as the sale detail window lists them: every sale
// line in its order (two equal lines of the same dish stay two rows), then
// one totals row "合计：" carrying the receipt's amount received and points.
#include "db/db.h"

#include <QString>

namespace reports {

// Columns: bh (position from 1, empty on the totals row), sheetno, spno,
// tiaoma, spmc, spsj, yhj, spsl, je (= spsl × yhj), jf. A receipt without a
// header row has no totals row.
db::Result saleDetailLines(const QString& sheetno);

}  // namespace reports
