/*
 * Rebuilds a past sale's receipt from database rows and prints it through the same receipt file
 * and print path as a live sale. Query results are copied field by field into SheetHeader and
 * SheetLine. ReprintLines lays them out in 32 columns using printing::MoneyText, ComposeReprint
 * looks up the member's current points before it replaces printsheet.txt, and Reprint then calls
 * printing::PrintReceiptFile. The reprint therefore obeys the print switch and clears the pending
 * flag like any receipt.
 */
#include "frontdesk/receipthistory.h"

#include "common/decimal.h"
#include "common/gbk.h"
#include "frontdesk/printing.h"

#include <QDir>
#include <QSaveFile>

namespace receipthistory {

namespace {

const QString kRefund = QStringLiteral("退货");
constexpr int kColumns = 32;

// A missing or zero amount prints no line.
bool isZero(const QString& amount) { return Decimal::fromText(amount).isZero(); }

// The quantity text cut after its third decimal (a cut, not a rounding).
QString cutToThreeDecimals(const QString& text) {
    const QString t = text.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    return (dot >= 0 && t.size() > dot + 4) ? t.left(dot + 4) : t;
}

}  // namespace

// A sheet is a refund only when fs, trimmed, equals "退货".
bool SheetHeader::isRefund() const { return fs.trimmed() == kRefund; }

SheetHeader SheetHeader::fromRow(const db::Result& r, int row) {
    SheetHeader h;
    // A row out of range gives a default header with every field empty; SheetLine::fromRow does
    // the same.
    if (row < 0 || row >= r.size()) return h;
    auto v = [&](const char* column) { return r.value(row, QString::fromLatin1(column)); };
    h.sheetno = v("sheetno");
    h.operdate = v("operdate");
    h.operid = v("operid");
    h.zh = v("zh");
    h.fs = v("fs");
    h.ys = v("ys");
    h.ml = v("ml");
    h.czkhjje = v("czkhjje");
    h.lkje = v("lkje");
    h.zq = v("zq");
    h.dq = v("dq");
    h.qk = v("qk");
    h.xj = v("xj");
    h.hykno = v("hykno");
    h.bcjf = v("bcjf");
    return h;
}

SheetLine SheetLine::fromRow(const db::Result& r, int row) {
    SheetLine l;
    if (row < 0 || row >= r.size()) return l;
    auto v = [&](const char* column) { return r.value(row, QString::fromLatin1(column)); };
    l.idno = v("idno");
    l.spno = v("spno");
    l.spmc = v("spmc");
    l.spsl = v("spsl");
    l.spsj = v("spsj");
    l.yhj = v("yhj");
    l.je = v("je");
    l.cdbz = v("cdbz");
    return l;
}

QVector<SheetLine> linesFrom(const db::Result& r) {
    QVector<SheetLine> out;
    for (int i = 0; i < r.size(); ++i) out << SheetLine::fromRow(r, i);
    return out;
}

QString sheetsOfDayStatement() {
    // Written exactly as the index ix_payflow_sheetday is made, so that the
    // database answers it from the index.
    return QStringLiteral("select * from pos_payflow where SUBSTR(sheetno,3,6)=? order by sheetno");
}

db::Result sheetsOfDay(const QDate& day) {
    // The day is formatted as six characters, yyMMdd, to match characters 3 to 8 of sheetno.
    return db::query(sheetsOfDayStatement(), {day.toString(QStringLiteral("yyMMdd"))});
}

db::Result linesOfSheet(const QString& sheetNo) {
    // je is computed in the query as spsl × yhj. spmc comes from a subquery, so a product missing
    // from spxx_info gets a NULL name.
    return db::query(QStringLiteral("select a.*,a.spsl*a.yhj as je"
                                    ",(select b.spmc from spxx_info b where b.spno=a.spno) as spmc"
                                    " from pos_saleflow a where a.sheetno=? order by a.idno"),
                     {sheetNo});
}

// Only a failed query is an error; a card with no row still returns true, with whatever the result
// gives for row 0.
bool currentPoints(const QString& card, QString* points, QString* error) {
    const db::Result r = db::query(QStringLiteral("select dqjf from hyk_fen where hykno=?"), {card});
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    if (points) *points = r.value(0, QStringLiteral("dqjf"));
    return true;
}

QStringList ReprintLines(const SheetHeader& s, const QVector<SheetLine>& lines, const QString& memberPoints,
                         const frontdesk::PosSettings& settings) {
    using printing::MoneyText;
    const bool refund = s.isRefund();
    QStringList out;

    // The title centred by its own width; "(退单)" does not count.
    const QString title = settings.ym.trimmed();
    const int indent = qMax(0, (kColumns - gbk::length(title)) / 2);
    out << QString(indent, QLatin1Char(' ')) + title + (refund ? QStringLiteral("(退单)") : QString());
    out << QString();
    out << QStringLiteral("单号:") + s.sheetno + QStringLiteral("   ") + s.operdate;
    out << QStringLiteral("收款员：") + s.operid + QStringLiteral("   桌号：") + s.zh;
    out << QString(kColumns, QLatin1Char('-'));

    for (const SheetLine& l : lines) {
        // Rows are numbered by the stored idno, not recounted as on a live receipt.
        QString name = l.idno + QLatin1Char('.') + l.spmc;
        const Decimal charged = Decimal::fromText(l.yhj);
        // A component of a set meal is charged 0 and shows no regular price.
        if (!charged.isZero() && charged < Decimal::fromText(l.spsj))
            name += QStringLiteral("(原价:") + MoneyText(l.spsj) + QLatin1Char(')');
        out << name;

        QString quantity = MoneyText(cutToThreeDecimals(l.spsl));
        // The amount is recomputed from the full quantity times yhj, while the printed quantity is
        // cut to three decimals.
        QString amount = MoneyText((Decimal::fromText(l.spsl) * charged).toString());
        if (refund) {
            quantity.prepend(QLatin1Char('-'));
            amount.prepend(QLatin1Char('-'));
        }
        // Field widths 2 + 5 + 7 + 3 + 6 + 8 make 31 columns when every value fits.
        out << QStringLiteral("  ") + gbk::padRight(l.spno, 5) + gbk::padLeft(quantity, 7) + QStringLiteral(" * ") +
                   gbk::padRight(MoneyText(l.yhj), 6) + gbk::padLeft(amount, 8);
    }

    out << QStringLiteral("------------合  计--------------");
    // The total is rebuilt as ys + ml, and only the waived amount ml is printed as a reduction.
    const Decimal total = Decimal::fromText(s.ys) + Decimal::fromText(s.ml);
    out << QStringLiteral("总计:") + MoneyText(total.toString()) + QStringLiteral("   项数:") +
               MoneyText(QString::number(lines.size()));
    if (!isZero(s.ml)) out << QStringLiteral("免零:") + MoneyText(s.ml);
    out << QStringLiteral("实收:") + MoneyText(s.ys);
    out << QStringLiteral("------------支  付--------------");
    // The card amount is printed as stored, without MoneyText.
    if (!isZero(s.czkhjje)) out << QStringLiteral("储值卡消费:") + s.czkhjje;
    if (!isZero(s.lkje)) out << QStringLiteral("信用卡:") + MoneyText(s.lkje);
    if (!isZero(s.zq)) out << QStringLiteral("礼券:") + MoneyText(s.zq);
    if (!isZero(s.dq)) out << QStringLiteral("面券:") + MoneyText(s.dq);
    if (!isZero(s.qk)) out << QStringLiteral("欠款:") + MoneyText(s.qk);
    // A cash line adds one extra blank line before the shared blank line below.
    if (!isZero(s.xj)) out << QStringLiteral("现金:") + MoneyText(s.xj) << QString();
    out << QString();
    if (!s.hykno.trimmed().isEmpty()) {
        out << QStringLiteral("会员卡:") + s.hykno + QStringLiteral("  累计积分:") + MoneyText(memberPoints);
        out << QStringLiteral("本次积分:") + MoneyText(s.bcjf);
    }
    for (const QString* footer : {&settings.yj1, &settings.yj2, &settings.yj3})
        if (!footer->trimmed().isEmpty()) out << *footer;
    for (int i = 0; i < 5; ++i) out << QString();
    out << printing::kEndLine;
    return out;
}

QByteArray ReprintBytes(const SheetHeader& sheet, const QVector<SheetLine>& lines, const QString& memberPoints,
                        const frontdesk::PosSettings& settings) {
    return printing::LinesBytes(ReprintLines(sheet, lines, memberPoints, settings));
}

bool ComposeReprint(const SheetHeader& sheet, const QVector<SheetLine>& lines, const frontdesk::PosSettings& settings,
                    QString* error) {
    QString points;
    // Points are looked up only for sheets with a member card; a failed lookup stops before
    // writing, so the old file stays.
    if (!sheet.hykno.trimmed().isEmpty() && !currentPoints(sheet.hykno, &points, error)) return false;
    const QByteArray bytes = ReprintBytes(sheet, lines, points, settings);
    QSaveFile f(QDir::current().filePath(printing::kReceiptFile));
    // The error text is QSaveFile's own message, and nothing goes to the device log.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = QStringLiteral("无法写入 %1：%2").arg(printing::kReceiptFile, f.errorString());
        return false;
    }
    return true;
}

bool Reprint(const SheetHeader& sheet, const QVector<SheetLine>& lines, const frontdesk::PosSettings& settings,
             QString* error) {
    if (!ComposeReprint(sheet, lines, settings, error)) return false;
    // PrintReceiptFile obeys the print switch, so Reprint returns true even when nothing is
    // printed.
    printing::PrintReceiptFile();
    return true;
}

}  // namespace receipthistory
