/*
 * Decides how a clicked column sorts and produces the row order. kindOf inspects the non-empty
 * cells to choose numbers, dates or text. order then computes one key per row of that kind,
 * stable-sorts the rows that are not totals, and appends the totals rows in their original order.
 * Cells are read through a Cell callback, so the same code serves any grid model.
 */
#include "common/gridsort.h"

#include "common/decimal.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace gridsort {

namespace {

// Seconds since a fixed day for a date text; false when it is not a date.
bool dateKey(const QString& text, qint64* key) {
    const QString t = text.trimmed();
    // A text shorter than 8 characters, or whose fifth character is not '-', is rejected before
    // any parsing, so codes and amounts fail quickly.
    if (t.size() < 8 || t.at(4) != QLatin1Char('-')) return false;
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const QString day = space < 0 ? t : t.left(space);
    QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    // The unpadded month and day form is tried only when the padded form fails.
    if (!d.isValid()) d = QDate::fromString(day, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) return false;
    QTime time(0, 0);
    if (space >= 0) {
        const QString clock = t.mid(space + 1).trimmed();
        time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(clock, QStringLiteral("H:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(clock, QStringLiteral("HH:mm"));
        if (!time.isValid()) return false;
    }
    // The Julian day times 86400, plus the seconds of the day, gives one integer that orders date
    // and time together. Milliseconds are dropped.
    if (key) *key = d.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
    return true;
}

bool numberKey(const QString& text, Decimal* key) {
    bool ok = false;
    const Decimal d = Decimal::parse(text.trimmed(), &ok);
    if (ok && key) *key = d;
    return ok;
}

}  // namespace

Kind kindOf(int rows, const Cell& cell, bool numbersToo) {
    bool numbers = numbersToo, dates = true, any = false;
    // The scan stops as soon as both numbers and dates are ruled out.
    for (int r = 0; r < rows && (numbers || dates); ++r) {
        const QString v = cell(r).trimmed();
        if (v.isEmpty()) continue;
        any = true;
        // numbers starts false unless numbersToo is set, so digit-only codes end as Date or Text.
        if (numbers && !numberKey(v, nullptr)) numbers = false;
        if (dates && !dateKey(v, nullptr)) dates = false;
    }
    if (!any) return Kind::Text;
    if (numbers) return Kind::Number;
    if (dates) return Kind::Date;
    return Kind::Text;
}

bool isTotalText(const QString& text) {
    const QString t = text.trimmed();
    return t == QStringLiteral("合计") || t == QStringLiteral("合计:") || t == QStringLiteral("合计：");
}

QVector<int> order(int rows, const Cell& cell, Kind kind, Qt::SortOrder sortOrder,
                   const std::function<bool(int)>& isTotal) {
    QVector<int> body, totals;
    body.reserve(rows);
    // Totals rows are split off before the sort and keep their relative order at the end.
    for (int r = 0; r < rows; ++r) (isTotal && isTotal(r) ? totals : body) << r;

    // The keys are read once per row; an empty or unreadable cell sorts first.
    QVector<bool> empty(rows, true);
    QVector<Decimal> numbers;
    QVector<qint64> dates;
    QVector<QString> texts;
    // Only the key vector of the chosen kind is sized. It is indexed by the original row number.
    if (kind == Kind::Number) numbers.resize(rows);
    else if (kind == Kind::Date) dates.resize(rows);
    else texts.resize(rows);
    for (const int r : body) {
        const QString v = cell(r);
        switch (kind) {
        case Kind::Number:
            // An empty or unreadable amount counts as 0.
            numbers[r] = Decimal::fromText(v.trimmed());
            // A Number cell is never marked empty, so a blank amount sorts among the values as 0
            // rather than first.
            empty[r] = false;
            break;
        case Kind::Date: empty[r] = !dateKey(v, &dates[r]); break;
        case Kind::Text:
            texts[r] = v;
            empty[r] = v.trimmed().isEmpty();
            break;
        }
    }
    auto less = [&](int a, int b) {
        // Empty cells come before non-empty ones. Two empty cells compare equal, so the stable
        // sort keeps their order.
        if (empty[a] || empty[b]) return empty[a] && !empty[b];
        switch (kind) {
        case Kind::Number: return numbers[a] < numbers[b];
        case Kind::Date: return dates[a] < dates[b];
        case Kind::Text: break;
        }
        // Texts compare by the locale's collation.
        return texts[a].localeAwareCompare(texts[b]) < 0;
    };
    std::stable_sort(body.begin(), body.end(), [&](int a, int b) {
        // Descending swaps the arguments instead of reversing the result. Empty cells then go
        // last, and equal rows still keep their order.
        return sortOrder == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
    return body + totals;
}

}  // namespace gridsort
