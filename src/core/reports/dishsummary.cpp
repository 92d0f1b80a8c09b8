// The dish sales summary (see dishsummary.h).
#include "reports/dishsummary.h"

#include "reports/groupedsums.h"

namespace dishsummary {

namespace {
// The values of each part: on SQLite a range of over a month as two halves
// read at once, otherwise the range whole (as reports::halves()).
QList<QVariantList> dayParts(const QDate& from, const QDate& to, const QVariantList& rest) {
    QList<QPair<QDate, QDate>> ranges{{from, to}};
    if (db::engine() == db::Engine::SQLite && from.daysTo(to) > 31) {
        const QDate mid = from.addDays(from.daysTo(to) / 2);
        ranges = {{from, mid}, {mid.addDays(1), to}};
    }
    QList<QVariantList> parts;
    for (const auto& [first, last] : ranges) parts << (QVariantList{db::dateText(first), db::dateText(last)} + rest);
    return parts;
}
}  // namespace

db::Result run(const Filter& f) {
    QString from = QStringLiteral(" from pos_saleflow a join pos_payflow p on p.sheetno=a.sheetno"
                                  " where p.operdate between ? and ?");
    QVariantList binds;  // after the two days
    if (!f.refunds) from += QStringLiteral(" and p.fs<>'退货'");
    if (!f.sales) from += QStringLiteral(" and p.fs<>'销售'");
    if (!f.cashier.isEmpty()) {
        from += QStringLiteral(" and p.operid=?");
        binds << f.cashier;
    }
    if (!f.spno.trimmed().isEmpty()) {
        from += QStringLiteral(" and a.spno=?");
        binds << f.spno.trimmed();
    }
    if (!f.sheetPrefix.trimmed().isEmpty()) {
        QString p = f.sheetPrefix.trimmed();
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        from += QStringLiteral(" and a.sheetno like ? escape '\\'");
        binds << p + QLatin1Char('%');
    }
    from += QStringLiteral(" and a.yhj<>0");
    db::Result r;
    r.columns_ = QStringList{"spno", "spsl", "jjje", "sjje", "spmc", "spgg", "spdw", "tiaoma"};
    for (int i = 0; i < r.columns_.size(); ++i) r.index_.insert(r.columns_[i], i);
    // Summed per dish, then named from the menu (one read of it, not one
    // lookup per line).
    // A missing quantity or price counts as 0; a refund's lines are taken off.
    const reports::KeyTotals dishes = reports::totalsPerKey(
        QStringLiteral("a.spno"),
        {{QStringLiteral("a.spsl"), 4}, {QStringLiteral("a.spsl*a.spjj"), 8}, {QStringLiteral("a.spsl*a.yhj"), 8}},
        QStringLiteral("p.fs='退货'"), from, dayParts(f.from, f.to, binds));
    const db::Result menu =
        dishes.ok ? db::query(QStringLiteral("select spno, spmc, spgg, spdw, tiaoma from spxx_info")) : db::Result();
    if (!dishes.ok || !menu.ok()) {
        r.error_ = dishes.ok ? menu.error() : dishes.error;
        return r;
    }
    QHash<QByteArray, int> dish;
    for (int i = 0; i < menu.size(); ++i) dish.insert(menu.value(i, 0).toUtf8(), i);
    for (const auto& [spno, sums] : dishes.groups) {
        const int m = dish.value(spno, -1);
        auto cell = [&](int c) { return m < 0 ? QString() : menu.value(m, c); };
        r.rows_ << QStringList{QString::fromUtf8(spno), sums[0].toString(), sums[1].toString(), sums[2].toString(),
                               cell(1), cell(2), cell(3), cell(4)};
    }
    r.ok_ = true;
    return r;
}

QString cashierOf(const QString& listText) {
    const int arrow = listText.indexOf(QStringLiteral("-->"));
    return arrow < 0 ? QString() : listText.left(arrow).trimmed();
}

QString footerText(const Decimal& value) {
    QString t = value.toFixed(2);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative) t.remove(0, 1);
    const int dot = t.indexOf(QLatin1Char('.'));
    for (int i = dot - 3; i > 0; i -= 3) t.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + t : t;
}

}  // namespace dishsummary
