// The category sales statistics (see categorysales.h).
#include "reports/categorysales.h"

#include "common/gbk.h"
#include "reports/groupedsums.h"

#include <map>

namespace categorysales {

namespace {
// The separator line of the printout, 32 dashes wide.
const QString kDash(32, QLatin1Char('-'));
}

// The result is built by hand: the columns are named and indexed first so rows can be read by
// column name, as with a database result.
db::Result run(const reports::Period& period) {
    db::Result out;
    out.columns_ = QStringList{"lbno", "lbmc", "lbsj", "lbjj", "lr"};
    for (int i = 0; i < out.columns_.size(); ++i) out.index_.insert(out.columns_[i], i);
    // Summed per dish first, then per category of the dish as the menu has
    // it: the few thousand dishes are looked up once, not once per line.
    QString from;
    QList<QVariantList> parts;
    // The text of `from` is rebuilt for each half, but only the last one is passed on, together
    // with one bind list per half.
    for (const reports::Period& half : reports::halves(period)) {
        QVariantList binds;
        from = QStringLiteral(" from pos_payflow p join pos_saleflow f on f.sheetno=p.sheetno where ") +
               reports::periodCondition(QStringLiteral("p.sheetno"), half, &binds);
        parts << binds;
    }
    // A missing quantity or price counts as 0; a refund's lines are taken off.
    const reports::KeyTotals dishes = reports::totalsPerKey(
        QStringLiteral("f.spno"), {{QStringLiteral("f.spsl*f.yhj"), 8}, {QStringLiteral("f.spsl*f.spjj"), 8}},
        QStringLiteral("p.fs='退货'"), from, parts);
    // The menu is read only after the dish sums succeed; otherwise an empty result stands in and
    // is never used.
    const db::Result menu = dishes.ok ? db::query(QStringLiteral(
                                            "select s.spno, s.lbno, l.lbmc from spxx_info s"
                                            " left join splb_info l on l.lbno=s.lbno"))
                                      : db::Result();
    if (!dishes.ok || !menu.ok()) {
        // The error shown comes from whichever step failed first.
        out.error_ = dishes.ok ? menu.error() : dishes.error;
        return out;
    }
    // This maps each dish number's UTF-8 bytes to its menu row. If a dish number repeats, the last
    // row wins.
    QHash<QByteArray, int> dish;
    for (int i = 0; i < menu.size(); ++i) dish.insert(menu.value(i, 0).toUtf8(), i);
    struct Category {
        QString lbmc;
        Decimal sj, jj;
    };
    // Because the map is ordered, rows come out sorted by the category number's bytes. A dish
    // whose category is missing falls under the empty key.
    std::map<QByteArray, Category> categories;  // by the category number's bytes
    for (const auto& [spno, sums] : dishes.groups) {
        const int m = dish.value(spno, -1);
        if (m < 0) continue;  // a dish no longer on the menu has no category
        Category& c = categories[menu.value(m, 1).toUtf8()];
        // Keeping the greatest name makes the chosen name independent of the order in which dishes
        // arrive when one category shows different names.
        c.lbmc = qMax(c.lbmc, menu.value(m, 2));
        c.sj += sums[0];
        c.jj += sums[1];
    }
    Decimal tsj, tjj;
    for (const auto& [lbno, c] : categories) {
        tsj += c.sj;
        tjj += c.jj;
        // Profit is sales minus cost; for example, sj 120 and jj 45 give lr 75.
        out.rows_ << QStringList{QString::fromUtf8(lbno), c.lbmc, c.sj.toString(), c.jj.toString(), (c.sj - c.jj).toString()};
    }
    // With no category at all, the totals row keeps its sums empty instead of showing zeros.
    if (categories.empty()) out.rows_ << QStringList{QStringLiteral("合计:"), QString(), QString(), QString(), QString()};
    else out.rows_ << QStringList{QStringLiteral("合计:"), QString(), tsj.toString(), tjj.toString(), (tsj - tjj).toString()};
    out.ok_ = true;
    return out;
}

bool payments(const reports::Period& period, Payments* out, QString* error) {
    QVariantList binds;
    // This column order must match the field order below, both counting nine entries.
    const char* const cols[] = {"czkhjje", "qk", "xj", "ml", "lkje", "dq", "zq", "ys", "yh"};
    QString sql = QStringLiteral("select ");
    for (const char* c : cols) {
        // "select " is seven characters long, so a comma goes before every sum except the first.
        if (sql.size() > 7) sql += QStringLiteral(", ");
        sql += reports::exactSum(QStringLiteral("CASE WHEN fs='退货' THEN -%1 ELSE %1 END").arg(QLatin1String(c)));
    }
    sql += QStringLiteral(" from pos_payflow where ") + reports::periodCondition(QStringLiteral("sheetno"), period, &binds);
    const db::Result r = db::queryHistory(sql, binds);
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    QString* fields[] = {&out->czk, &out->qk, &out->xj, &out->ml, &out->lk, &out->dq, &out->zq, &out->ys, &out->yh};
    // Each sum is written in its shortest decimal form.
    for (int i = 0; i < 9; ++i) *fields[i] = reports::sumValue(r.value(0, i)).toString();
    return true;
}

QString paddedName(const QString& name) { return gbk::padRight(name.trimmed(), 17); }

QStringList printLines(const QList<QStringList>& rows, const reports::Period& period, const Boxes& b,
                       const QString& storeName) {
    QStringList lines;
    // The printout begins with five blank lines and, further down, ends with eleven.
    for (int i = 0; i < 5; ++i) lines << QString();
    lines << reports::centredTitle(storeName + QStringLiteral("对账单")) << QString();
    lines << reports::periodLines(period);
    lines << QStringLiteral("  菜品类别        销售金额     ") << kDash;
    for (const QStringList& row : rows) {
        const QString name = row.value(1).trimmed(), amount = row.value(2).trimmed();
        // A row whose name is empty prints as the totals line, set off by a dash line above it.
        if (!name.isEmpty()) lines << QStringLiteral("  ") + paddedName(name) + amount;
        else lines << kDash << QStringLiteral("  合计:            ") + amount;
    }
    lines << QStringLiteral("  免零:            ") + b.ml << kDash << QStringLiteral("  应收:            ") + b.ss;
    lines << QStringLiteral("-------------付款---------------");
    reports::addValueLine(&lines, QStringLiteral("    欠款:"), b.qk);
    reports::addValueLine(&lines, QStringLiteral("  信用卡:"), b.xyk);
    reports::addValueLine(&lines, QStringLiteral("  储值卡:"), b.czk);
    reports::addValueLine(&lines, QStringLiteral("    礼券:"), b.lj);
    reports::addValueLine(&lines, QStringLiteral("    面券:"), b.mj);
    reports::addValueLine(&lines, QStringLiteral("    现金:"), b.xj);
    for (int i = 0; i < 11; ++i) lines << QString();
    return lines;
}

}  // namespace categorysales
