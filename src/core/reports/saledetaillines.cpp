#include "reports/saledetaillines.h"

namespace reports {

db::Result saleDetailLines(const QString& sheetno) {
    // union all: identical lines of one dish are separate sales, not duplicates.
    db::Result r = db::query(
        QStringLiteral("select 0 as k,a.idno,a.sheetno,a.spno,b.tiaoma,b.spmc,a.spsj,a.yhj,a.spsl,"
                       "a.spsl*a.yhj as je,a.jfz as jf"
                       " from pos_saleflow a left join spxx_info b on b.spno=a.spno where a.sheetno=?"
                       " union all"
                       " select 1,null,'合计：',null,null,null,null,null,null,p.ys,p.bcjf"
                       " from pos_payflow p where p.sheetno=?"
                       " order by k,idno"),
        {sheetno, sheetno});
    if (!r.ok()) return r;
    // The row number belongs to the row: numbered here, blank on the totals row.
    r.columns_.prepend(QStringLiteral("bh"));
    QHash<QString, int> index;
    for (int i = 0; i < r.columns_.size(); ++i) index.insert(r.columns_[i].toLower(), i);
    r.index_ = index;
    int n = 0;
    for (QStringList& row : r.rows_) {
        const bool total = row.value(0) == QLatin1String("1");
        row.prepend(total ? QString() : QString::number(++n));
    }
    return r;
}

}  // namespace reports
