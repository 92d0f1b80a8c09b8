// The category sales statistics (see categorysales.h).
#include "reports/categorysales.h"

#include "common/gbk.h"

namespace categorysales {

namespace {
const QString kDash(32, QLatin1Char('-'));
}

db::Result run(const reports::Period& period) {
    QVariantList binds;
    const QString qty = QStringLiteral("(CASE WHEN p.fs='退货' THEN -COALESCE(f.spsl,0) ELSE COALESCE(f.spsl,0) END)");
    const QString sj = qty + QStringLiteral("*COALESCE(f.yhj,0)"), jj = qty + QStringLiteral("*COALESCE(f.spjj,0)");
    const QString sql =
        QStringLiteral("select s.lbno, max(l.lbmc) as lbmc, %1 as lbsj, %2 as lbjj"
                       " from pos_payflow p join pos_saleflow f on f.sheetno=p.sheetno"
                       " join spxx_info s on s.spno=f.spno left join splb_info l on l.lbno=s.lbno where ")
            .arg(reports::exactSum(sj, 8), reports::exactSum(jj, 8)) +
        reports::periodCondition(QStringLiteral("p.sheetno"), period, &binds) +
        QStringLiteral(" group by s.lbno order by s.lbno");
    const db::Result sums = db::query(sql, binds);
    db::Result out;
    out.columns_ = QStringList{"lbno", "lbmc", "lbsj", "lbjj", "lr"};
    for (int i = 0; i < out.columns_.size(); ++i) out.index_.insert(out.columns_[i], i);
    if (!sums.ok()) {
        out.error_ = sums.error();
        return out;
    }
    Decimal tsj, tjj;
    for (int r = 0; r < sums.size(); ++r) {
        const Decimal s = reports::sumValue(sums.value(r, "lbsj"), 8), j = reports::sumValue(sums.value(r, "lbjj"), 8);
        tsj += s;
        tjj += j;
        out.rows_ << QStringList{sums.value(r, "lbno"), sums.value(r, "lbmc"), s.toString(), j.toString(), (s - j).toString()};
    }
    if (sums.isEmpty()) out.rows_ << QStringList{QStringLiteral("合计:"), QString(), QString(), QString(), QString()};
    else out.rows_ << QStringList{QStringLiteral("合计:"), QString(), tsj.toString(), tjj.toString(), (tsj - tjj).toString()};
    out.ok_ = true;
    return out;
}

bool payments(const reports::Period& period, Payments* out, QString* error) {
    QVariantList binds;
    const char* const cols[] = {"czkhjje", "qk", "xj", "ml", "lkje", "dq", "zq", "ys", "yh"};
    QString sql = QStringLiteral("select ");
    for (const char* c : cols) {
        if (sql.size() > 7) sql += QStringLiteral(", ");
        sql += reports::exactSum(QStringLiteral("CASE WHEN fs='退货' THEN -%1 ELSE %1 END").arg(QLatin1String(c)));
    }
    sql += QStringLiteral(" from pos_payflow where ") + reports::periodCondition(QStringLiteral("sheetno"), period, &binds);
    const db::Result r = db::query(sql, binds);
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    QString* fields[] = {&out->czk, &out->qk, &out->xj, &out->ml, &out->lk, &out->dq, &out->zq, &out->ys, &out->yh};
    for (int i = 0; i < 9; ++i) *fields[i] = reports::sumValue(r.value(0, i)).toString();
    return true;
}

QString paddedName(const QString& name) { return gbk::padRight(name.trimmed(), 17); }

QStringList printLines(const QList<QStringList>& rows, const reports::Period& period, const Boxes& b,
                       const QString& storeName) {
    QStringList lines;
    for (int i = 0; i < 5; ++i) lines << QString();
    lines << reports::centredTitle(storeName + QStringLiteral("对账单")) << QString();
    lines << reports::periodLines(period);
    lines << QStringLiteral("  菜品类别        销售金额     ") << kDash;
    for (const QStringList& row : rows) {
        const QString name = row.value(1).trimmed(), amount = row.value(2).trimmed();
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
