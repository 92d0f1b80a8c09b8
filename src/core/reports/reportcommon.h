#pragma once
// What the sales reports share: the receipt-time window (characters 3–14 of a
// sheet number are the moment of sale as yymmddhhnnss), the time-of-day
// presets, exact money sums on either engine, the share column's text, and the
// 32-column statement printouts on the receipt printer.
#include "common/decimal.h"
#include "db/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace reports {

// The receipt-time window of a report, both ends included.
struct Period {
    QDateTime from;
    QDateTime to;
    // A head office's reports over a chain: only the sheets of this till
    // number (the first two characters of the sheet number); empty: all.
    QString till{};
    // "yymmddhhnnss" of each end, compared as text with the sheet numbers.
    QString fromKey() const;
    QString toKey() const;
};

// The condition that keeps the sheets of the period, for a sheet number column
// (e.g. "b.sheetno"), with its values appended to binds. The day part is
// answered by the index on the sheet day; the time part narrows within it; a
// till number keeps the sheet numbers between till+from and till+to (the
// sheet number's own index).
QString periodCondition(const QString& sheetColumn, const Period& period, QVariantList* binds);

// A long period (over a month) as two halves that together hold the same
// seconds, to be read at once on SQLite; a shorter one whole, and any on
// PostgreSQL, which reads a long period faster whole with its own workers.
QList<Period> halves(const Period& period);

// The time-of-day presets: "中午" 08:00:00–16:00:00, "晚上" 16:00:00–23:55:00,
// "全天" 08:00:00–23:55:00. False for any other text (the times stay).
bool timePreset(const QString& name, QTime* from, QTime* to);
QStringList timePresetNames();

// The sum of a money expression, exact: on SQLite (which keeps money as
// binary floating point) an integer of units of 10^-places, on PostgreSQL the
// exact NUMERIC; read it back with sumValue() and the same places (8 for a
// quantity times a price). A missing amount counts as 0; a sum over no rows is
// empty, which sumValue() reads as 0.
QString exactSum(const QString& expression, int places = 4);
// SQLite's term of such a sum for one row: the amount as an integer of units
// of 10^-places (added up by SUM, or by totalsPerKey() in the program).
QString exactTerm(const QString& expression, int places = 4);
Decimal sumValue(const QString& text, int places = 4);

// A share as the reports show it: one decimal and a percent sign, right-aligned
// in five characters ("5" -> " 5.0%", "12.25" -> "12.3%"); nothing when the
// whole is zero.
QString shareText(const Decimal& part, const Decimal& whole);

// The store name (the trimmed dm of the first row of server); empty when none.
QString storeName();
// A printout's title: the text preceded by as many blanks as half of what it
// lacks of 32 columns (2 per Chinese character), fractions cut off.
QString centredTitle(const QString& title);
// "日期:  yyyy-mm-dd hh:nn:ss" and "     至yyyy-mm-dd hh:nn:ss".
QStringList periodLines(const Period& period);
// "label" + value, or nothing when the trimmed value is exactly "0".
void addValueLine(QStringList* lines, const QString& label, const QString& value);

}  // namespace reports
