// Shared pieces of the sales reports (see reportcommon.h).
#include "reports/reportcommon.h"

#include "common/gbk.h"

namespace reports {

namespace {
// Two digits per field, zero-padded, so text order equals time order: a moment at 08:05:09 ends in
// "080509" and sorts before "160000". This matches characters 3–14 of a sheet number.
QString key(const QDateTime& t) { return t.toString(QStringLiteral("yyMMddHHmmss")); }
// Chooses between integer-unit sums (SQLite) and plain NUMERIC sums (otherwise) in exactSum and
// sumValue, and whether halves() splits a period.
bool sqlite() { return db::engine() == db::Engine::SQLite; }
}  // namespace

QString Period::fromKey() const { return key(from); }
QString Period::toKey() const { return key(to); }

QString periodCondition(const QString& c, const Period& period, QVariantList* binds) {
    const QString f = period.fromKey(), t = period.toKey();
    // A sheet whose twelve characters lie between the ends has its first six
    // between the ends' first six: the day range reads the index, the time
    // range keeps the same sheets as a comparison of the twelve alone.
    *binds << f.left(6) << t.left(6) << f << t;
    // SUBSTR(c,3,6) is characters 3–8, the yymmdd day; SUBSTR(c,3,12) is characters 3–14. The four
    // binds above follow these placeholders in order: day from, day to, key from, key to.
    QString sql = QStringLiteral("SUBSTR(%1,3,6) BETWEEN ? AND ? AND SUBSTR(%1,3,12) BETWEEN ? AND ?").arg(c);
    // With a till number, the whole column is also compared with till+key, so only that till's
    // sheets between the two moments pass. The two binds go after the four above, matching the
    // order of the placeholders.
    if (!period.till.isEmpty()) {
        *binds << period.till + f << period.till + t;
        sql += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(c);
    }
    return sql;
}

QList<Period> halves(const Period& p) {
    // Anything other than SQLite, and any period of 31 calendar days or less, comes back as the
    // single original period. A 40-day period on SQLite is split in two.
    if (!sqlite() || p.from.daysTo(p.to) <= 31) return {p};
    // Half the span in whole seconds, rounded down. The second half starts one second later, so
    // the two inclusive ranges share no second and together cover every second from `from` to
    // `to`.
    const QDateTime mid = p.from.addSecs(p.from.secsTo(p.to) / 2);
    return {Period{p.from, mid, p.till}, Period{mid.addSecs(1), p.to, p.till}};
}

// The outputs are written only when the name matches one of the three presets.
bool timePreset(const QString& name, QTime* from, QTime* to) {
    if (name == QStringLiteral("中午")) {
        *from = QTime(8, 0, 0);
        *to = QTime(16, 0, 0);
    } else if (name == QStringLiteral("晚上")) {
        *from = QTime(16, 0, 0);
        *to = QTime(23, 55, 0);
    } else if (name == QStringLiteral("全天")) {
        *from = QTime(8, 0, 0);
        *to = QTime(23, 55, 0);
    } else {
        return false;
    }
    return true;
}

// Same names as timePreset accepts, in the same order.
QStringList timePresetNames() { return {QStringLiteral("中午"), QStringLiteral("晚上"), QStringLiteral("全天")}; }

namespace {
// 10 multiplied in `places` times: 4 gives 10000, 8 gives 100000000.
long long power10(int places) {
    long long p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    return p;
}
}  // namespace

// A null amount becomes 0, is scaled and rounded to an integer. With 4 places, 12.345 becomes
// 123450.
QString exactTerm(const QString& e, int places) {
    return QStringLiteral("CAST(ROUND(COALESCE(%1,0)*%2) AS INTEGER)").arg(e).arg(power10(places));
}

// On SQLite the rows' rounded integers are added, so no binary-fraction error accumulates.
// Otherwise the NUMERIC amounts are summed directly, with nulls taken as 0.
QString exactSum(const QString& e, int places) {
    if (sqlite()) return QStringLiteral("SUM(%1)").arg(exactTerm(e, places));
    return QStringLiteral("SUM(COALESCE(%1,0))").arg(e);
}

// Undoes exactSum's scaling on SQLite: "123450" with 4 places reads back as 12.345. On other
// engines the text is already the amount.
Decimal sumValue(const QString& text, int places) {
    const Decimal v = Decimal::fromText(text);
    return sqlite() ? v.div(Decimal(power10(places))) : v;
}

QString shareText(const Decimal& part, const Decimal& whole) {
    if (whole.isZero()) return QString();
    // Part 1 of whole 8 gives 12.5, shown as "12.5%". rightJustified only pads, so "100.0%" keeps
    // all six characters.
    const Decimal pct = (part * Decimal(100)).div(whole);
    return (pct.toFixed(1) + QLatin1Char('%')).rightJustified(5, QLatin1Char(' '));
}

QString storeName() { return db::scalar(QStringLiteral("select dm from server")).trimmed(); }

QString centredTitle(const QString& title) {
    // The width is measured by gbk::length, not by character count. A width of 20 gets (32−20)/2 =
    // 6 blanks; a width of 21 gets 5, because integer division drops the half.
    const int w = gbk::length(title);
    return w >= 32 ? title : QString((32 - w) / 2, QLatin1Char(' ')) + title;
}

QStringList periodLines(const Period& p) {
    // "日期:" plus two spaces and "     至" are both 7 columns wide, so the two timestamps start in
    // the same column.
    return {QStringLiteral("日期:  ") + p.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("     至") + p.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

void addValueLine(QStringList* lines, const QString& label, const QString& value) {
    const QString v = value.trimmed();
    // Only the exact text "0" is dropped, after trimming; "0.00" or " 0 " with other digits still
    // print.
    if (v != QStringLiteral("0")) *lines << label + v;
}

}  // namespace reports
