/*
 * Builds receipt, bill and kitchen-ticket text as GBK lines, writes the receipt and kitchen work
 * files, and hands printouts to the shared print queue. Every composed list of lines goes through
 * LinesBytes, which blanks control characters with PrintableLine, limits each line with PaperLines
 * and encodes the whole text with CR LF endings. The compose functions replace the work files
 * whole through QSaveFile. The print functions read those files back up to their end line and
 * submit jobs, so a file must be composed before it is printed. Two process-wide atomics follow
 * the receipt: the pending flag, and a count of receipt jobs still in the queue that the job's own
 * completion callback decrements.
 */
#include "frontdesk/printing.h"

#include "app/session.h"
#include "common/decimal.h"
#include "common/gbk.h"
#include "devices/deviceerrors.h"
#include "devices/kitchensender.h"
#include "devices/printerport.h"
#include "devices/printers.h"
#include "devices/printqueue.h"
#include "frontdesk/pricing.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <atomic>

namespace printing {

namespace {

// Set by checkout and cleared by PrintReceiptFile. It is atomic so that receiptPending and
// setReceiptPending need no lock.
std::atomic<bool> g_receiptPending{false};
// Raised before a receipt job is queued and lowered by that job's after-callback, so
// receiptPrintsQueued counts unfinished receipts from PrintReceiptFile only.
std::atomic<int> g_receiptPrints{0};

const QString kCrLf = QStringLiteral("\r\n");
// 32 equals kPaperColumns, so a rule of dashes or stars fills exactly one paper line.
const QString kDashes = QString(32, QLatin1Char('-'));
const QString kStars = QString(32, QLatin1Char('*'));

// Work files are resolved against the current directory at each call, so a change of current
// directory changes which files are written and read.
QString filePath(const QString& name) { return QDir::current().filePath(name); }

// An invalid QDateTime, which is the default argument, stands for the current time.
QDateTime nowOr(const QDateTime& now) { return now.isValid() ? now : QDateTime::currentDateTime(); }

// Writes the file whole (GBK) or leaves the old one; false with *error.
bool writeWhole(const QString& name, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the previous file intact.
    QSaveFile f(filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        // The device log gets the full path and the system's error string; the message for the
        // cashier names only the file.
        devices::logDeviceError(filePath(name), f.errorString());
        if (error) *error = QStringLiteral("无法写入 %1：%2").arg(name, devices::fileErrorText(filePath(name)));
        return false;
    }
    return true;
}

// Forwards to the public LinesBytes, so internal callers get the same blanking, folding and
// encoding.
QByteArray linesBytes(const QStringList& lines) { return LinesBytes(lines); }

// The file's lines up to its end line, CR LF each; empty when the file is
// missing or holds no line.
QByteArray fileToPrint(const QString& name) {
    QFile f(filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Reading stops at the end line, so anything after "##########" in the file is not printed.
    return devices::linesUntilEnd(f.readAll());
}

// report decides whether the queue announces a failure, and after is run by the queue when the job
// is done. The returned future lets a caller wait for the outcome, as SendKitchenTicket does.
std::shared_future<devices::PrintOutcome> queue(devices::PrintKind kind, const QString& target,
                                                 const QList<QByteArray>& chunks, bool report = true,
                                                 std::function<void(const devices::PrintOutcome&)> after = {}) {
    devices::PrintJob job;
    job.kind = kind;
    job.target = target;
    job.chunks = chunks;
    job.report = report;
    job.after = std::move(after);
    return devices::PrintQueue::instance().submit(std::move(job));
}

// PrintCheckout passes false: that receipt leaves the pending flag to the checkout and is not
// counted in receiptPrintsQueued.
void queueReceipt(const QString& target, const QByteArray& bytes, bool clearsPending) {
    if (!clearsPending) {
        queue(devices::PrintKind::Receipt, target, {bytes});
        return;
    }
    // The receipt file has been read: the next sale may write it again, so
    // nothing is pending any more while the printer takes its time (a dead
    // printer holds its job for the printer time-out, and never a key).
    ++g_receiptPrints;
    setReceiptPending(false);
    queue(devices::PrintKind::Receipt, target, {bytes}, true, [](const devices::PrintOutcome&) { --g_receiptPrints; });
}

// The text up to one character after its "." (a cut, not a rounding).
QString cutAfterFirstDecimal(const QString& text) {
    // "12.345" has its dot at 2 and becomes left(4) = "12.3"; "12" has no dot and stays as it is;
    // "12." is already shorter than 4 characters and stays "12.".
    const QString t = text.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    return dot < 0 ? t : t.left(dot + 2);
}

bool isZeroText(const QString& text) { return Decimal::fromText(text).isZero(); }

// "0" when empty, else the trimmed text.
QString orZero(const QString& text) {
    const QString t = text.trimmed();
    // Only blank text or a literal "0" counts as zero here, so "0.00" does not.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString dateLine(const QDateTime& now) { return now.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")); }

QString kitchenLine(const orderline::Line& l, const QString& table) {
    using namespace orderline;
    // The table and "桌" are padded to 6 GBK columns: table "8" gives "8桌", which is 3 columns,
    // plus 3 more, then the quantity, "份" and the dish name.
    return gbk::padRight(table + QStringLiteral("桌"), 6) + l.value(Quantity) + QStringLiteral("份 ") +
           QStringLiteral("   ") + l.value(Name);
}

// A line is marked only when its kitchen field, trimmed, is exactly kKitchenMark.
bool isMarked(const orderline::Line& l) { return l.value(orderline::Kitchen).trimmed() == kKitchenMark; }

// One ticket: the stars, the date, the lines each followed by an empty line,
// the stars and nine empty lines of paper feed.
void appendTicket(QStringList* out, const QList<const orderline::Line*>& lines, const QString& table,
                  const QDateTime& now) {
    *out << kStars << QString() << dateLine(now) << QString();
    // The pointers point into the caller's order lines, so those lines must outlive the call.
    for (const orderline::Line* l : lines) *out << kitchenLine(*l, table) << QString();
    *out << kStars;
    for (int i = 0; i < 9; ++i) *out << QString();
}

}  // namespace

// Each control character is replaced by a space rather than removed, so the line keeps its length
// and its column alignment; a tab or ESC becomes one space.
QString PrintableLine(const QString& line) {
    QString out = line;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
    }
    return out;
}

QStringList PaperLines(const QString& line) {
    // Fast path: a line of up to 4 × 32 = 128 GBK columns goes out unchanged, trailing blanks
    // included, and the printer folds it.
    if (gbk::length(line) <= kPaperColumns * kMaxPaperLines) return {line};
    QString rest = line;
    while (rest.endsWith(QLatin1Char(' '))) rest.chop(1);
    if (gbk::length(rest) <= kPaperColumns * kMaxPaperLines) return {rest};
    QStringList out;
    // At most four pieces of 32 columns are kept and the rest is dropped. A 300-column line gives
    // four pieces, and 172 columns are never printed.
    while (!rest.isEmpty() && out.size() < kMaxPaperLines) {
        // A piece never splits a character: a Chinese one that would stand
        // half past the edge starts the next line.
        const QString piece = gbk::leftBytes(rest, kPaperColumns);
        // An empty piece means no progress can be made, so the loop stops instead of spinning.
        if (piece.isEmpty()) break;
        out << piece;
        // piece is a prefix of rest, so cutting by its QChar length leaves exactly the part not
        // yet placed.
        rest = rest.mid(piece.size());
    }
    // At least one line is returned, so the caller still emits one CR LF for this printed line.
    if (out.isEmpty()) out << QString();
    return out;
}

QByteArray LinesBytes(const QStringList& lines) {
    QString text;
    for (const QString& l : lines)
        for (const QString& paper : PaperLines(PrintableLine(l))) text += paper + kCrLf;
    return gbk::encode(text);
}

// Only pads, never rounds or checks: "-5" becomes "-5.00", ".5" becomes ".50", and "1.2345" stays
// "1.2345".
QString MoneyText(const QString& text) {
    const QString t = text.trimmed();
    if (t == QStringLiteral("套菜")) return t;
    if (t.isEmpty()) return QStringLiteral("0.00");
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0) return t + QStringLiteral(".00");
    if (t.size() - dot - 1 == 1) return t + QLatin1Char('0');
    return t;
}

// row goes up for every non-empty line, components included, so components use numbers that are
// never printed. A dish followed by two components makes the next dish "4.", not "2.".
QStringList ItemBlock(const orderline::Lines& lines, bool refund) {
    using namespace orderline;
    QStringList out;
    int row = 0;
    for (const Line& l : lines) {
        if (isEmpty(l)) continue;
        ++row;
        const bool component = isComponent(l);
        if (!component) {
            QString name = QString::number(row) + QLatin1Char('.') + l.value(Name);
            // The regular price is shown whenever it differs in value from the unit price, whether
            // higher or lower.
            if (Decimal::fromText(l.value(RegularPrice)) != Decimal::fromText(l.value(UnitPrice)))
                name += QStringLiteral("(原价:") + l.value(RegularPrice) + QLatin1Char(')');
            out << name;
        } else {
            out << QStringLiteral("   ") + l.value(Name);
        }
        QString quantity = l.value(Quantity).trimmed();
        const int dot = quantity.indexOf(QLatin1Char('.'));
        // The quantity is cut, not rounded, to three decimals: "1.23456" becomes "1.234".
        if (dot >= 0 && quantity.size() > dot + 4) quantity = quantity.left(dot + 4);
        QString amount = l.value(Amount).trimmed();
        if (refund) {
            quantity.prepend(QLatin1Char('-'));
            amount.prepend(QLatin1Char('-'));
        }
        // Row layout: 2 spaces, dish number in 7 columns, quantity right-aligned in 7, " * ",
        // price in 6, and amount right-aligned in 7, which makes 32 columns when every value fits
        // its field.
        const QString number = gbk::padRight(l.value(DishNo).trimmed(), 7);
        quantity = gbk::padLeft(MoneyText(quantity), 7);
        if (component) {
            // A component row shows its quantity and "份", with no price or amount.
            out << QStringLiteral("  ") + number + quantity + QStringLiteral("  份");
        } else {
            const QString price = gbk::padRight(MoneyText(l.value(UnitPrice)), 6);
            out << QStringLiteral("  ") + number + quantity + QStringLiteral(" * ") + price +
                       gbk::padLeft(MoneyText(amount), 7);
        }
    }
    return out;
}

QStringList ReceiptLines(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                         const sale::Recorded& recorded, const sale::Settings& settings, const QDateTime& now) {
    QStringList out;
    out << QString() << QString();
    const QString title = settings.ym.trimmed();
    // Centring ignores the "(退单)" suffix appended after it: a 3-column ym gets (32 − 3) / 2 = 14
    // spaces.
    const int indent = qMax(0, (32 - gbk::length(title)) / 2);
    out << QString(indent, QLatin1Char(' ')) + title + (sheet.isRefund() ? QStringLiteral("(退单)") : QString());
    out << QString();
    // Only the time of day is printed beside the sheet number; the date line is not on the
    // receipt.
    out << QStringLiteral("单号:") + recorded.sheetNo + QStringLiteral("   ") + nowOr(now).toString(QStringLiteral("HH:mm:ss"));
    out << QStringLiteral("收款员：") + sheet.operatorId.trimmed() + QStringLiteral("   桌号：") + sheet.table.trimmed();
    out << kDashes;
    out << ItemBlock(lines, sheet.isRefund());
    out << QStringLiteral("------------合  计--------------");
    // lineCount passes through MoneyText too, so "3" prints as "3.00".
    out << QStringLiteral("总计:") + MoneyText(payment.total) + QStringLiteral("   项数:") + MoneyText(sheet.lineCount);
    const bool discount = !isZeroText(payment.discount);
    const bool waived = !isZeroText(payment.waived);
    // Discount and waived amount share one line when both are non-zero; otherwise whichever is
    // non-zero gets its own line.
    if (discount && waived)
        out << QStringLiteral("本次为您优惠:") + MoneyText(payment.discount) + QStringLiteral("  免零:") +
                   MoneyText(payment.waived);
    else if (discount)
        out << QStringLiteral("本次为您优惠:") + MoneyText(payment.discount);
    else if (waived)
        out << QStringLiteral("免零:") + MoneyText(payment.waived);
    out << QStringLiteral("实收:") + MoneyText(payment.receivable);
    out << QStringLiteral("------------支  付--------------");
    if (payment.cardsUsed()) {
        for (int i = 0; i < payment.cards.size(); ++i) {
            const sale::CardCharge& c = payment.cards.at(i);
            out << QStringLiteral("储值卡:") + c.card.trimmed() + QStringLiteral("  消费金额:") + c.amount.trimmed();
            // The balance recorded with the sale; the dialog's own figure only
            // for a receipt composed without recording.
            const QString balance = i < recorded.cardBalances.size() ? recorded.cardBalances.at(i) : c.balance;
            // The card line is always printed for each card charge; the balance line only when
            // printye, trimmed, is "打印".
            if (settings.printye.trimmed() == QStringLiteral("打印"))
                out << QStringLiteral("储值卡余额:") + MoneyText(balance);
        }
    }
    const std::pair<const char*, const QString*> others[] = {
        {"信用卡:", &payment.credit}, {"礼券:", &payment.giftVouchers},
        {"面券:", &payment.faceVouchers}, {"欠款:", &payment.owed}};
    // Each other tender is printed only when its trimmed text is neither blank nor "0".
    for (const auto& [label, value] : others)
        if (orZero(*value) != QLatin1String("0")) out << QString::fromUtf8(label) + MoneyText(*value);
    const QString cash = payment.cashTendered.trimmed();
    // Change is printed only together with a cash amount, and then even when the change is zero.
    if (!cash.isEmpty() && cash != QLatin1String("0")) {
        out << QStringLiteral("收款:") + MoneyText(cash);
        out << QStringLiteral("找零:") + MoneyText(payment.change);
    }
    out << QString();
    if (!sheet.memberCard.trimmed().isEmpty()) {
        out << QStringLiteral("会员卡:") + sheet.memberCard.trimmed() + QStringLiteral("  累计积分:") +
                   MoneyText(recorded.memberPoints.value_or(QString()));
        out << QStringLiteral("本次积分:") + MoneyText(pricing::salePoints(lines));
    }
    // Footers are printed as configured, untrimmed, and only when not blank.
    for (const QString* footer : {&settings.yj1, &settings.yj2, &settings.yj3})
        if (!footer->trimmed().isEmpty()) out << *footer;
    // Five blank lines of paper feed, then the end line at which fileToPrint stops reading.
    for (int i = 0; i < 5; ++i) out << QString();
    out << kEndLine;
    return out;
}

bool ComposeReceipt(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                    const sale::Recorded& recorded, const sale::Settings& settings, QString* error,
                    const QDateTime& now) {
    // Only composes and writes the file; printing is a separate step through PrintReceiptFile or
    // PrintCheckout.
    return writeWhole(kReceiptFile, linesBytes(ReceiptLines(lines, sheet, payment, recorded, settings, nowOr(now))),
                      error);
}

// No end line is added, because these bytes go straight to the queue and are never read back from
// a file.
QByteArray BillBytes(const orderline::Lines& lines, const sale::Sheet& sheet) {
    QStringList out;
    out << QString() << QString() << QStringLiteral("           对帐单               ") << QString();
    out << QStringLiteral("桌号：") + sheet.table.trimmed() << kDashes;
    out << ItemBlock(lines, sheet.isRefund());
    out << QStringLiteral("------------合  计--------------");
    out << QStringLiteral("总计:") + MoneyText(sheet.total) + QStringLiteral("   项数:") + MoneyText(sheet.lineCount);
    // payable is cut after its first decimal, not rounded: with total "58.00" and payable "57.86",
    // the receivable is "57.8" and the discount is 0.2.
    const QString receivable = cutAfterFirstDecimal(sheet.payable);
    Decimal d = Decimal::fromText(sheet.total) - Decimal::fromText(receivable);
    // A payable above the total shows no discount line rather than a negative one.
    if (!(d > Decimal(0))) d = Decimal(0);
    if (!d.isZero()) out << QStringLiteral("本次为您优惠:") + MoneyText(d.toString());
    out << QStringLiteral("应收:") + MoneyText(receivable);
    for (int i = 0; i < 5; ++i) out << QString();
    return linesBytes(out);
}

void PrintBill(const orderline::Lines& lines, const sale::Sheet& sheet) {
    // Queued without checking printingOff, so the print switch does not silence the bill.
    queue(devices::PrintKind::Bill, devices::receiptTarget(), {BillBytes(lines, sheet)});
}

QByteArray KitchenTicketBytes(const orderline::Lines& lines, const QString& table, const QString& cdlx,
                              const QDateTime& now, bool* composed) {
    const QString type = cdlx.trimmed();
    const QString t = table.trimmed();
    // composed starts true and is cleared only for an unknown ticket type, after the marked lines
    // are collected.
    if (composed) *composed = true;
    QList<const orderline::Line*> marked;
    for (const orderline::Line& l : lines)
        if (isMarked(l)) marked << &l;
    // An unknown type returns no bytes and composed false, so ComposeKitchenTicket keeps the
    // previous cd.txt.
    if (type != kUnified && !type.isEmpty() && type != kByCategory) {
        if (composed) *composed = false;
        return {};
    }
    // With no marked line, the file holds only the bare end line, with no CR LF. Senders then see
    // no dish before the end line.
    if (marked.isEmpty()) return kEndLine.toLatin1();
    QStringList out;
    if (type == kByCategory) {
        // One ticket per category: the first character of the dish number, in
        // the order the categories first occur.
        QStringList categories;
        // The category is the first character of the trimmed dish number; blank dish numbers form
        // their own "" group.
        for (const orderline::Line* l : marked) {
            const QString c = l->value(orderline::DishNo).trimmed().left(1);
            if (!categories.contains(c)) categories << c;
        }
        for (const QString& c : categories) {
            QList<const orderline::Line*> group;
            // Dish numbers "A01", "B02" and "A03" give an A ticket (A01, A03) followed by a B
            // ticket (B02).
            for (const orderline::Line* l : marked)
                if (l->value(orderline::DishNo).trimmed().left(1) == c) group << l;
            appendTicket(&out, group, t, now);
        }
    } else {
        appendTicket(&out, marked, t, now);
    }
    out << kEndLine;
    return linesBytes(out);
}

bool ComposeKitchenTicket(const orderline::Lines& lines, const QString& table, const QString& cdlx, QString* error,
                          const QDateTime& now) {
    bool composed = false;
    const QByteArray bytes = KitchenTicketBytes(lines, table, cdlx, nowOr(now), &composed);
    // An unknown ticket type is success with nothing written.
    if (!composed) return true;
    return writeWhole(kKitchenFile, bytes, error);
}

// Read at each call, so a change to session().dyj applies to the next printout; only an exact "关"
// after trimming turns printing off.
bool printingOff() { return session().dyj.trimmed() == QStringLiteral("关"); }

bool receiptPending() { return g_receiptPending.load(); }
void setReceiptPending(bool pending) { g_receiptPending.store(pending); }

void PrintReceiptFile() { PrintReceiptFile(devices::receiptTarget()); }

void PrintReceiptFile(const QString& receiptTarget) {
    // With printing off, the pending flag is left as it is; only an empty or missing file clears
    // it without printing.
    if (printingOff()) return;
    const QByteArray bytes = fileToPrint(kReceiptFile);
    if (bytes.isEmpty()) {
        setReceiptPending(false);
        return;
    }
    queueReceipt(receiptTarget, bytes, true);
}

int receiptPrintsQueued() { return g_receiptPrints.load(); }

void PrintKitchenFile() {
    if (printingOff()) return;
    const QByteArray bytes = fileToPrint(kKitchenFile);
    // Prints a copy of the kitchen ticket on the receipt printer, and only when the file holds
    // lines before its end line.
    if (!bytes.isEmpty()) queue(devices::PrintKind::KitchenCopy, devices::receiptTarget(), {bytes});
}

namespace {

// The kitchen ticket file and this machine's kitchen printer; false with
// *error when the file cannot be read. An empty target: no kitchen printer.
bool kitchenJob(QByteArray* contents, QString* target, QString* error) {
    *target = devices::kitchenTarget();
    QFile f(filePath(kKitchenFile));
    // The target is checked before the file is opened: with no kitchen printer, an unreadable
    // cd.txt is no error.
    if (target->isEmpty()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        devices::logDeviceError(f.fileName(), f.errorString());
        if (error)
            *error = QStringLiteral("厨打单 %1 无法打开：%2")
                         .arg(QDir::toNativeSeparators(f.fileName()), devices::fileErrorText(f.fileName()));
        return false;
    }
    *contents = f.readAll();
    return true;
}

}  // namespace

bool SendKitchenTicket(QString* error) {
    if (printingOff()) return true;
    QByteArray contents;
    QString target;
    if (!kitchenJob(&contents, &target, error)) return false;
    if (target.isEmpty()) return true;
    const devices::PrintOutcome outcome =
        queue(devices::PrintKind::KitchenTicket, target, {contents}, /*report=*/false).get();
    // A ticket without a dish (only the printer's initialisation) loses nothing.
    if (outcome.ok || devices::linesUntilEnd(contents).isEmpty()) return true;
    if (error) *error = outcome.error;
    return false;
}

bool QueueKitchenTicket(QString* error) {
    if (printingOff()) return true;
    QByteArray contents;
    QString target;
    if (!kitchenJob(&contents, &target, error)) return false;
    // A ticket without a dish still initialises the printer; its failure loses
    // nothing, so the cashier is not told.
    if (!target.isEmpty())
        queue(devices::PrintKind::KitchenTicket, target, {contents}, !devices::linesUntilEnd(contents).isEmpty());
    return true;
}

QByteArray DrawerKick() { return QByteArray("\x1b\x70\x00\x3c\xc8\x07", 6); }

void OpenCashDrawer() {
    if (printingOff()) return;
    QList<QByteArray> bytes;
    // The six kick bytes are queued as six one-byte chunks.
    for (char c : DrawerKick()) bytes << QByteArray(1, c);
    queue(devices::PrintKind::Drawer, devices::receiptTarget(), bytes);
}

// Blocks the calling thread for up to timeoutMs.
bool waitForPrinters(int timeoutMs) { return devices::PrintQueue::instance().waitIdle(timeoutMs); }

QStringList PrintCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                          const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt) {
    QStringList problems;
    QString e;
    // The drawer is kicked first, before any file is composed, and it obeys the print switch.
    OpenCashDrawer();
    // The receipt is composed even with printing off, so it can be printed later from the file.
    if (!ComposeReceipt(lines, sheet, payment, recorded, settings, &e)) problems << e;
    // The checkout sets the pending flag itself once this is given.
    if (withReceipt && !printingOff()) {
        const QByteArray receipt = fileToPrint(kReceiptFile);
        // false: this receipt neither clears the pending flag nor counts in receiptPrintsQueued.
        if (!receipt.isEmpty()) queueReceipt(devices::receiptTarget(), receipt, false);
    }
    // e is cleared before each step, so an earlier message is never reported twice.
    e.clear();
    if (!ComposeKitchenTicket(lines, sheet.table, settings.cdlx, &e)) problems << e;
    e.clear();
    if (!QueueKitchenTicket(&e)) problems << e;
    // The kitchen copy on the receipt printer needs jzcd, trimmed, to be "打印".
    if (settings.jzcd.trimmed() == QStringLiteral("打印")) PrintKitchenFile();
    return problems;
}

}  // namespace printing
