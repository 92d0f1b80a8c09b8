// The cashier reconciliation (see reconciliation.h): one pass over the
// period's sheets grouped by operator, joined in memory to the users.
#include "reports/reconciliation.h"

#include <QMap>

#include <array>

namespace reconciliation {

namespace {
// Amount columns, in the grid's order after 编号 and 姓名.
const char* const kAmounts[] = {"xs", "th", "ml", "yh", "zs", "qk", "lk", "czkhjje", "zq", "dq", "xj"};
// Eleven amounts.
constexpr int kCount = int(std::size(kAmounts));
using Sums = std::array<Decimal, kCount>;

// The sheet column each amount adds up: per cashier and kind of sheet the
// plain sums are read once, then put together here: 销售金额 is the sales'
// 实收 alone, 退货金额 the refunds' alone, every other amount a sale's less a
// refund's. Sheets of another kind count nowhere.
const char* const kColumns[] = {"ys", "ml", "yh", "qk", "lkje", "czkhjje", "zq", "dq", "xj"};
// Nine sheet columns.
constexpr int kColumnCount = int(std::size(kColumns));
// The column of kColumns behind each amount after xs and th.
constexpr int kSource[kCount] = {0, 0, 1, 2, 0, 3, 4, 5, 6, 7, 8};
}  // namespace

QStringList fields() {
    QStringList f{QStringLiteral("syyno"), QStringLiteral("syymc")};
    for (const char* a : kAmounts) f << QString::fromLatin1(a);
    return f;
}

QStringList titles() {
    return {QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("销售金额"),   QStringLiteral("退货金额"),
            QStringLiteral("免零头"),   QStringLiteral("折扣金额"), QStringLiteral("实收金额"),   QStringLiteral("欠款"),
            QStringLiteral("信用卡金额"), QStringLiteral("储值卡金额"), QStringLiteral("礼券"),     QStringLiteral("面券"),
            QStringLiteral("现金")};
}

// Reads one row per operator and fs (销售 or 退货) with exact sums, then builds the result here: users
// from userinfo, each operator's sums in a hash, and a running total.
db::Result run(const reports::Period& period, const QString& cashier) {
    QVariantList binds;
    QString sql = QStringLiteral("select operid, fs");
    // Each plain column comes back as exact text, and `sumValue` turns it into a Decimal below.
    for (const char* c : kColumns) sql += QStringLiteral(", ") + reports::exactSum(QString::fromLatin1(c));
    sql += QStringLiteral(" from pos_payflow where ") + reports::periodCondition(QStringLiteral("sheetno"), period, &binds);
    if (!cashier.isEmpty()) {
        sql += QStringLiteral(" and operid=?");
        binds << cashier;
    }
    sql += QStringLiteral(" and fs in ('销售','退货') group by operid, fs");
    const db::Result sums = db::queryHistory(sql, binds);
    db::Result out;
    out.columns_ = fields();
    // The result is built without a statement, so its column index is filled here by lower-case
    // name.
    for (int i = 0; i < out.columns_.size(); ++i) out.index_.insert(out.columns_[i].toLower(), i);
    if (!sums.ok()) {
        out.error_ = sums.error();
        return out;
    }
    // The users come from a separate query and are matched to the sums by id in `byUser`.
    const db::Result users = cashier.isEmpty()
        ? db::query(QStringLiteral("select userid, usermc from userinfo order by userid"))
        : db::query(QStringLiteral("select userid, usermc from userinfo where userid=? order by userid"), {cashier});
    if (!users.ok()) {
        out.error_ = users.error();
        return out;
    }
    QHash<QString, Sums> byUser;
    Sums total{};
    for (int r = 0; r < sums.size(); ++r) {
        const bool sale = sums.value(r, 1) == QStringLiteral("销售");
        std::array<Decimal, kColumnCount> plain;
        for (int c = 0; c < kColumnCount; ++c) plain[size_t(c)] = reports::sumValue(sums.value(r, c + 2));
        Sums s{};
        // Example: a sale with ys 100 and a refund with ys 20 and ml 1 give 销售金额 100, 退货金额 20,
        // 实收金额 100 − 20 = 80, and 免零头 −1.
        s[0] = sale ? plain[0] : Decimal();  // 销售金额
        s[1] = sale ? Decimal() : plain[0];  // 退货金额
        for (int i = 2; i < kCount; ++i) s[size_t(i)] = sale ? plain[size_t(kSource[i])] : -plain[size_t(kSource[i])];
        // An operator that has no user row still adds to `total`, so the total row can exceed the
        // sum of the listed rows.
        Sums& user = byUser[sums.value(r, 0)];
        for (int i = 0; i < kCount; ++i) {
            user[size_t(i)] += s[size_t(i)];
            total[size_t(i)] += s[size_t(i)];
        }
    }
    auto addRow = [&out](const QString& id, const QString& name, const Sums& s) {
        QStringList row{id, name};
        for (const Decimal& d : s) row << d.toString();
        out.rows_ << row;
    };
    for (int r = 0; r < users.size(); ++r) {
        const QString id = users.value(r, 0);
        // A user with no sheets in the period gets a row of zeros.
        addRow(id, users.value(r, 1), byUser.value(id, Sums{}));
    }
    // Every user gives the same total row; without users there is none.
    if (!users.isEmpty()) addRow(QStringLiteral("合计:"), QString(), total);
    out.ok_ = true;
    return out;
}

QString cashierOf(const QString& listText) {
    // Text without an arrow is used whole, so " 007 " gives "007", while "所有收银员" or empty text
    // gives no filter.
    const int arrow = listText.indexOf(QStringLiteral("-->"));
    const QString id = (arrow < 0 ? listText : listText.left(arrow)).trimmed();
    return id == QStringLiteral("所有收银员") ? QString() : id;
}

QStringList printLines(const db::Result& rows, const reports::Period& period, const QString& storeName) {
    QStringList lines{reports::centredTitle(storeName + QStringLiteral("收银员对账单")), QString()};
    lines << reports::periodLines(period);
    const QString dashes(15, QLatin1Char('-'));
    for (int r = 0; r < rows.size(); ++r) {
        auto v = [&](const char* f) { return rows.value(r, QString::fromLatin1(f)).trimmed(); };
        // The total row is recognised by its 编号 text "合计:" and framed with asterisks instead of
        // dashes.
        const bool total = v("syyno") == QStringLiteral("合计:");
        const QString frame(32, total ? QLatin1Char('*') : QLatin1Char('-'));
        lines << frame;
        lines << (total ? QStringLiteral("合计:") : QStringLiteral("收银员:") + v("syyno") + QLatin1Char('-') + v("syymc"));
        reports::addValueLine(&lines, QStringLiteral("      销售金额:"), v("xs"));
        reports::addValueLine(&lines, QStringLiteral("      退货金额:"), v("th"));
        reports::addValueLine(&lines, QStringLiteral("          免零:"), v("ml"));
        lines << dashes;
        reports::addValueLine(&lines, QStringLiteral("      实收金额:"), v("zs"));
        lines << dashes;
        reports::addValueLine(&lines, QStringLiteral("    信用卡金额:"), v("lk"));
        reports::addValueLine(&lines, QStringLiteral("    储值卡金额:"), v("czkhjje"));
        reports::addValueLine(&lines, QStringLiteral("          礼券:"), v("zq"));
        reports::addValueLine(&lines, QStringLiteral("          面券:"), v("dq"));
        reports::addValueLine(&lines, QStringLiteral("          现金:"), v("xj"));
        reports::addValueLine(&lines, QStringLiteral("          欠款:"), v("qk"));
        lines << frame;
    }
    // Eleven empty lines at the end give the paper feed.
    for (int i = 0; i < 11; ++i) lines << QString();
    return lines;
}

}  // namespace reconciliation
