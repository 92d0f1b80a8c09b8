#include "frontdesk/pricing.h"

#include "common/decimal.h"
#include "frontdesk/possettings.h"

namespace pricing {

using namespace orderline;

namespace {
const QString kSetMealPrice = QStringLiteral("套菜");
const QString kZero = QStringLiteral("0");

// A number cell with more than four decimals (a pasted or computed value) is
// rounded to four, half away from zero, as it will be recorded: the receipt,
// the stored row and the reprint then read the same figure. Others stay as typed.
QString fourDecimals(const QString& cell) {
    const int dot = int(cell.indexOf(QLatin1Char('.')));
    if (dot < 0 || cell.size() - dot - 1 <= 4) return cell;
    bool ok = false;
    const Decimal d = Decimal::parse(cell, &ok);
    return ok ? d.rounded(4).toString() : cell;
}
}  // namespace

QString unitPrice(const QString& regular, const QString& special, const QString& memberSpecial, bool member) {
    const QString s = special.trimmed().isEmpty() ? kZero : special.trimmed();
    const QString h = memberSpecial.trimmed().isEmpty() ? kZero : memberSpecial.trimmed();
    const Decimal sv = Decimal::fromText(s);
    QString u = regular;
    if (!sv.isZero() && sv < Decimal::fromText(regular)) u = s;
    if (h != kZero && member) {
        if (Decimal::fromText(h) < sv) u = h;
        if (s == kZero) u = h;
    }
    return u;
}

QString totalText(const Decimal& total, const QString& fenset) {
    if (fenset != QStringLiteral("四舍五入")) return total.toString();
    const QString shortest = total.toString();
    const int dot = int(shortest.indexOf(QLatin1Char('.')));
    Decimal t = total;
    if (dot >= 0 && dot + 2 < shortest.size() && shortest.at(dot + 2) == QLatin1Char('5'))
        t += Decimal::fromText(QStringLiteral("0.01"));
    return t.toFixed(1);
}

QString categoryName(const QString& names, int digit) {
    const QString key = QString::number(digit) + QLatin1Char(':');
    const int at = int(names.indexOf(key));
    if (at < 0) return QString();
    const int from = at + int(key.size());
    const int end = int(names.indexOf(QLatin1Char('.'), from));
    return end < 0 ? names.mid(from) : names.mid(from, end - from);
}

Totals recalc(Lines& lines, const Context& context) {
    Totals out;
    Decimal total, points;
    Decimal portions[10];
    const Decimal one(1);
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        // A cell is written only when its text changes: a line the
        // recalculation leaves as it was stays shared with the copies others
        // hold (the cashier grid's rows), uncopied and known unchanged.
        auto cell = [&](int c) { return lines.at(i).at(c); };
        auto put = [&](int c, const QString& v) {
            if (lines.at(i).at(c) != v) lines[i][c] = v;
        };
        if (lines.at(i).size() < ColumnCount) lines[i].resize(ColumnCount);
        if (context.refund && !cell(Kitchen).isEmpty()) lines[i][Kitchen].clear();  // a refund sheet carries no kitchen marks
        for (int c : {Quantity, RegularPrice, Special, MemberSpecial, CostPrice}) put(c, fourDecimals(cell(c)));
        if (cell(UnitPrice) != kSetMealPrice) put(UnitPrice, fourDecimals(cell(UnitPrice)));
        const QString q = cell(Quantity);
        QString u = cell(UnitPrice);
        if (u != kSetMealPrice && !u.isEmpty() && !q.isEmpty())
            put(Amount, (Decimal::fromText(q) * Decimal::fromText(u)).toString());
        const QString no = cell(DishNo);
        if (!no.isEmpty() && no.at(0) >= QLatin1Char('1') && no.at(0) <= QLatin1Char('9')) {
            // A weighed quantity counts as one portion.
            const Decimal portion = q.contains(QLatin1Char('.')) ? one : Decimal::fromText(q);
            portions[no.at(0).unicode() - '0'] += portion;
        }
        put(Seq, QString::number(i + 1));
        ++out.lineCount;
        if (u == kSetMealPrice) continue;  // component lines carry no price
        if (cell(Name).isEmpty() && i == n - 1) break;

        u = unitPrice(cell(RegularPrice), cell(Special), cell(MemberSpecial), context.member);
        put(UnitPrice, u);
        const Decimal amount = (Decimal::fromText(q) * Decimal::fromText(u)).rounded(1);
        put(Amount, amount.toFixed(1));
        Decimal ratio = Decimal::fromText(cell(PointsRatio));
        if (ratio.isZero()) ratio = one;
        const Decimal linePoints = amount.div(ratio).rounded(2);
        put(Points, linePoints.toFixed(2));
        total += amount;
        points += linePoints;
    }
    out.rawTotal = total.toString();
    out.total = totalText(total, context.fenset);
    for (int k = 1; k <= 9; ++k) {
        if (portions[k].isZero()) continue;
        out.portions += categoryName(context.categoryNames, k) + QLatin1Char(':') + portions[k].toString() +
                        QStringLiteral("份 ");
    }
    out.totalLabel = QStringLiteral(" 合计：") + out.rawTotal + QStringLiteral("元 ");
    out.points = points.toString();
    if (context.member) out.memberPoints = QStringLiteral("本次积分:") + salePoints(lines);
    return out;
}

QString salePoints(const Lines& lines) {
    Decimal sum;
    for (const Line& l : lines) {
        if (isComponent(l)) continue;
        if (Decimal::fromText(l.value(UnitPrice)) == Decimal::fromText(l.value(RegularPrice)))
            sum += Decimal::fromText(l.value(Amount));
    }
    const QString q = sum.div(Decimal(frontdesk::PosSettings::kMemberPointsDivisor)).toString();
    const int dot = int(q.indexOf(QLatin1Char('.')));
    return dot < 0 ? q : q.left(dot);
}

QuantityCheck checkQuantity(const QString& quantity) {
    if (quantity.size() > 11 || Decimal::fromText(quantity) > Decimal(9999)) {
        if (quantity.startsWith(QLatin1String("69")) || quantity.startsWith(QLatin1String("0000")))
            return QuantityCheck::WrongScanned;
        return QuantityCheck::Wrong;
    }
    return QuantityCheck::Ok;
}

}  // namespace pricing
