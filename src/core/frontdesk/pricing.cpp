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

LineTotals recalcLine(Line& line, int i, int n, const Context& context) {
    LineTotals share;
    share.last = i == n - 1;
    // A cell is written only when its text changes: a line the recalculation
    // leaves as it was stays shared with the copies others hold (the cashier
    // grid's rows), uncopied and known unchanged.
    auto put = [&](int c, const QString& v) {
        if (line.at(c) != v) line[c] = v;
    };
    if (line.size() < ColumnCount) line.resize(ColumnCount);
    if (context.refund && !line.at(Kitchen).isEmpty()) line[Kitchen].clear();  // a refund sheet carries no kitchen marks
    for (int c : {Quantity, RegularPrice, Special, MemberSpecial, CostPrice}) put(c, fourDecimals(line.at(c)));
    if (line.at(UnitPrice) != kSetMealPrice) put(UnitPrice, fourDecimals(line.at(UnitPrice)));
    const QString q = line.at(Quantity);
    const QString u = line.at(UnitPrice);
    const bool component = u == kSetMealPrice;
    const QString no = line.at(DishNo);
    if (!no.isEmpty() && no.at(0) >= QLatin1Char('1') && no.at(0) <= QLatin1Char('9')) {
        // A weighed quantity counts as one portion.
        share.portion = q.contains(QLatin1Char('.')) ? Decimal(1) : Decimal::fromText(q);
        share.category = no.at(0).unicode() - '0';
    }
    put(Seq, QString::number(i + 1));
    if (!component) {
        if (line.at(Name).isEmpty() && share.last) {
            // The empty line at the end keeps the product of what it holds.
            if (!u.isEmpty() && !q.isEmpty()) put(Amount, (Decimal::fromText(q) * Decimal::fromText(u)).toString());
        } else {
            const QString charged = unitPrice(line.at(RegularPrice), line.at(Special), line.at(MemberSpecial), context.member);
            put(UnitPrice, charged);
            share.amount = (Decimal::fromText(q) * Decimal::fromText(charged)).rounded(1);
            put(Amount, share.amount.toFixed(1));
            Decimal ratio = Decimal::fromText(line.at(PointsRatio));
            if (ratio.isZero()) ratio = Decimal(1);
            share.points = share.amount.div(ratio).rounded(2);
            put(Points, share.points.toFixed(2));
        }
    }
    share.regularAmount = regularAmount(line);
    return share;
}

Totals totalsOf(const std::vector<LineTotals>& shares, const Context& context) {
    Totals out;
    Decimal total, points, regular;
    Decimal portions[10];
    for (const LineTotals& s : shares) {
        total += s.amount;
        points += s.points;
        regular += s.regularAmount;
        portions[s.category] += s.portion;
    }
    out.lineCount = int(shares.size());
    out.rawTotal = total.toString();
    out.total = totalText(total, context.fenset);
    for (int k = 1; k <= 9; ++k) {
        if (portions[k].isZero()) continue;
        out.portions += categoryName(context.categoryNames, k) + QLatin1Char(':') + portions[k].toString() +
                        QStringLiteral("份 ");
    }
    out.totalLabel = QStringLiteral(" 合计：") + out.rawTotal + QStringLiteral("元 ");
    out.points = points.toString();
    if (context.member) out.memberPoints = QStringLiteral("本次积分:") + pointsOfRegular(regular);
    return out;
}

Totals recalc(Lines& lines, const Context& context) {
    const int n = int(lines.size());
    std::vector<LineTotals> shares;
    shares.reserve(size_t(n));
    for (int i = 0; i < n; ++i) shares.push_back(recalcLine(lines[i], i, n, context));
    return totalsOf(shares, context);
}

void Recalculation::lineChanged(int i) {
    if (i >= 0 && size_t(i) < known_.size()) known_[size_t(i)] = false;
}

void Recalculation::linesMovedFrom(int i) {
    if (i >= 0 && size_t(i) < known_.size()) known_.resize(size_t(i));
}

void Recalculation::reset() { known_.clear(); }

Totals Recalculation::run(Lines& lines, const Context& context) {
    // A line's share depends on the card and the refund state; the other
    // settings only on how the totals are written.
    if (!ran_ || context.member != member_ || context.refund != refund_) known_.clear();
    ran_ = true;
    member_ = context.member;
    refund_ = context.refund;
    const int n = int(lines.size());
    known_.resize(size_t(n), false);
    shares_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // The last line is priced apart when it is empty: a line that was
        // last and no longer is (or now is) is computed again.
        if (known_[size_t(i)] && shares_[size_t(i)].last == (i == n - 1)) continue;
        shares_[size_t(i)] = recalcLine(lines[i], i, n, context);
        known_[size_t(i)] = true;
    }
    return totalsOf(shares_, context);
}

Decimal regularAmount(const Line& line) {
    if (isComponent(line)) return Decimal();
    if (Decimal::fromText(line.value(UnitPrice)) != Decimal::fromText(line.value(RegularPrice))) return Decimal();
    return Decimal::fromText(line.value(Amount));
}

QString pointsOfRegular(const Decimal& sum) {
    const QString q = sum.div(Decimal(frontdesk::PosSettings::kMemberPointsDivisor)).toString();
    const int dot = int(q.indexOf(QLatin1Char('.')));
    return dot < 0 ? q : q.left(dot);
}

QString salePoints(const Lines& lines) {
    Decimal sum;
    for (const Line& l : lines) sum += regularAmount(l);
    return pointsOfRegular(sum);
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
