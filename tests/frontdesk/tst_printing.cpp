// Receipts, bills and kitchen tickets byte for byte (GBK, CR LF, widths in GBK
// bytes), values that carry control bytes, the print switch, and the
// printers: a plain file, a network printer that is not there or never
// answers, a device that does not take the bytes, the kitchen printer on a
// pseudo-terminal, and the notices of printers that fail.
#include "app/session.h"
#include "common/decimal.h"
#include "common/gbk.h"
#include "devices/kitchensender.h"
#include "devices/printerport.h"
#include "devices/printers.h"
#include "devices/printqueue.h"
#include "frontdesk/deadprinters.h"
#include "frontdesk/printactions.h"
#include "frontdesk/printing.h"
#include "support/printgate.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <future>
#include <thread>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using orderline::Line;
using orderline::Lines;

namespace {

// Builds a priced order line from an empty one, so that every column not set here keeps the
// default that orderline::emptyLine gives it. The kitchen column stays an empty string unless a
// mark such as "厨打" is passed, and the tests below treat a line without that mark as one that
// never reaches a kitchen ticket.
Line line(const QString& no, const QString& name, const QString& regular, const QString& unit, const QString& qty,
          const QString& amount, const QString& kitchen = QString()) {
    Line l = orderline::emptyLine();
    l[orderline::DishNo] = no;
    l[orderline::Name] = name;
    l[orderline::RegularPrice] = regular;
    l[orderline::UnitPrice] = unit;
    l[orderline::Quantity] = qty;
    l[orderline::Amount] = amount;
    l[orderline::Kitchen] = kitchen;
    return l;
}

// Builds a set-meal component. It has no regular price and no amount, and its unit price column
// holds the text "套菜" instead of a number. The expected printouts below show that text making the
// item block print "份" where a priced line prints its price and amount.
Line component(const QString& no, const QString& name, const QString& qty, const QString& kitchen = QString()) {
    Line l = orderline::emptyLine();
    l[orderline::DishNo] = no;
    l[orderline::Name] = name;
    l[orderline::UnitPrice] = QStringLiteral("套菜");
    l[orderline::Quantity] = qty;
    l[orderline::Kitchen] = kitchen;
    return l;
}

// A dish at a special price, a regular dish, a set meal with one component.
Lines sheetLines() {
    // Four lines, of which 101 and the component 102 carry the kitchen mark. Their amounts add up
    // to 36 + 30 + 12 = 78, which is the total that sheetHeader states.
    return {line("101", "宫保鸡丁", "20", "18", "2", "36.0", "厨打"), line("205", "水煮鱼", "30", "30", "1", "30.0"),
            line("301", "午市套餐(套菜)", "12", "12", "1", "12.0"), component("102", "米饭", "1", "厨打")};
}

// A header that fits sheetLines: four lines with total and payable both 78, so the receipt shows
// no discount of its own on the sheet side.
sale::Sheet sheetHeader() {
    sale::Sheet s;
    s.operatorId = QStringLiteral("1001");
    s.table = QStringLiteral("12");
    s.memberCard = QStringLiteral("8001");
    s.total = QStringLiteral("78");
    s.payable = QStringLiteral("78");
    s.lineCount = QStringLiteral("4");
    return s;
}

// A payment that passes addsUp. The cards pay 30.5 and credit pays 10, so 40.5 is paid without
// cash. That leaves 72.95 - 40.5 = 32.45 to be paid in cash, and 50 tendered gives 17.55 change.
sale::Payment payment() {
    sale::Payment p;
    p.total = QStringLiteral("78");
    p.discount = QStringLiteral("0.05");
    p.waived = QStringLiteral("5");
    p.receivable = QStringLiteral("72.95");
    p.cards = {{QStringLiteral("C001"), QStringLiteral("20"), QStringLiteral("80")},
               {QStringLiteral("C002"), QStringLiteral("10.5"), QStringLiteral("40")}};
    p.cardTotal = QStringLiteral("30.5");
    p.credit = QStringLiteral("10");
    p.faceVouchers = QStringLiteral("0");
    p.cashTendered = QStringLiteral("50");
    p.change = QStringLiteral("17.55");
    p.cashRetained = QStringLiteral("32.45");
    return p;
}

// A payment as the checkout hands it over adds up: what is due is paid by
// cards, vouchers, credit, debt and the cash kept, and the change is the cash
// given beyond that. An empty text counts as 0.
bool addsUp(const sale::Payment& p, QString* why) {
    // Every field is read through Decimal::fromText, so an empty field adds nothing. The sums are
    // exact decimals, so 72.95 - 40.5 compares equal to 32.45 with no float rounding.
    auto d = [](const QString& t) { return Decimal::fromText(t); };
    // Only the non-cash means of payment are summed here. Cash is handled apart because part of
    // what is tendered comes back as change.
    const Decimal paid = d(p.cardTotal) + d(p.credit) + d(p.giftVouchers) + d(p.faceVouchers) + d(p.owed);
    // The change is what is tendered minus the part of the amount due that the non-cash means left
    // open. With payment(): 50 - (72.95 - 40.5) = 17.55.
    const Decimal change = d(p.cashTendered) - (d(p.receivable) - paid);
    // Two separate checks: the change stated must equal the change derived, and tendered minus
    // change must equal the cash retained. With payment(): 50 - 17.55 = 32.45.
    if (d(p.change) != change || d(p.cashTendered) - d(p.change) != d(p.cashRetained)) {
        *why = QStringLiteral("due %1, paid %2 without cash, cash %3: change %4, kept %5 (change should be %6)")
                   .arg(p.receivable, paid.toString(), p.cashTendered, p.change, p.cashRetained, change.toString());
        // The message shows the derived change next to the stated one, so a failing row can be
        // read without a debugger.
        return false;
    }
    return true;
}

// Settings for the receipt tests. The fields keep their own names. The tests below show ym as the
// centred line at index 2 of the receipt, and yj1 and yj3 as the closing lines. yj1 is printed
// with its leading and trailing spaces kept.
sale::Settings settings() {
    sale::Settings s;
    s.ym = QStringLiteral("欢迎光临小店");
    s.yj1 = QStringLiteral("  谢谢惠顾  ");
    s.yj3 = QStringLiteral("电话:12345");
    s.printye = QStringLiteral("打印");
    s.cdlx = QStringLiteral("统一厨打");
    return s;
}

// A checkout that was recorded successfully. The tests below show its sheet number and time in the
// receipt header, and its two points values in the member lines at the foot.
sale::Recorded recorded() {
    sale::Recorded r;
    r.ok = true;
    r.sheetNo = QStringLiteral("88060412183005");
    r.points = QStringLiteral("4.00");
    r.memberPoints = QStringLiteral("14");
    return r;
}

// One fixed moment is passed to every composer in place of the clock, so that the time in the
// receipt header and the date line of the kitchen ticket can be compared byte for byte.
const QDateTime kNow = QDateTime(QDate(2006, 4, 12), QTime(18, 30, 7));

// Encodes each line as GBK and ends every line with CR LF, the last one included. This is the same
// layout the composed files use, which end in CR LF.
QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += gbk::encode(l) + "\r\n";
    return out;
}

// n empty strings. Passed through crlf they become n bare CR LF pairs, the blank feed lines at the
// end of each printout.
QStringList blanks(int n) { return QStringList(n, QString()); }

// Gives an empty array when the file cannot be opened. This lets a test compare a printer target
// that was never written against an empty result instead of failing on open.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Because QVERIFY is inside a void helper, a failed open only returns from this helper. The
// calling test goes on and then fails on the contents of the file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A loopback port that nobody listens on.
quint16 closedPort() {
    // Listening on port 0 lets the system choose a free port. Closing the server straight away
    // leaves that port with nobody listening on it, so a connection to it is refused.
    QTcpServer s;
    // If the loopback address cannot be bound at all, port 1 is used instead. It is a privileged
    // port that these tests never listen on.
    if (!s.listen(QHostAddress::LocalHost, 0)) return 1;
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// Waits for the print queue and delivers its notices.
// sendToPrinter on a thread of its own, so that a call that never comes back
// fails the test instead of hanging it: its outcome and error text.
using Sent = std::shared_future<std::pair<bool, QString>>;
// Runs the send on a detached thread and hands back a shared future. The caller can then bound its
// wait with wait_for and call get() more than once, which a plain std::future would not allow.
Sent sendInBackground(const QString& target, const QByteArray& bytes, int timeoutMs) {
    // The task sits in a shared_ptr so that the detached thread owns its own reference. A send
    // that outlives the test still has a live task and promise to finish into.
    auto task = std::make_shared<std::packaged_task<std::pair<bool, QString>()>>([=] {
        QString error;
        // timeoutMs is handed straight to sendToPrinter. The error text comes back next to the
        // result, so the test can also require that a failure gives a reason.
        const bool ok = devices::sendToPrinter(target, {bytes}, &error, timeoutMs);
        return std::make_pair(ok, error);
    });
    Sent result = task->get_future().share();
    // The thread is detached, never joined. A send that hangs therefore cannot hold up the end of
    // the test or the destruction of any object.
    std::thread([task] { (*task)(); }).detach();
    return result;
}

// Waits up to 15 s for the print queue to empty. It then delivers the events the queue posted, so
// that any notices or messages its jobs raised are visible before the test checks them.
void drain() {
    QVERIFY(printing::waitForPrinters(15000));
    // sendPostedEvents runs first so that events posted from the queue's thread reach their
    // receivers. processEvents then handles whatever those events caused in turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The receipt lines for sheetLines with the fixed recorded result and kNow. Only the header, the
// payment and the settings vary between callers.
QStringList receiptOf(const sale::Sheet& sheet, const sale::Payment& pay, const sale::Settings& set) {
    return printing::ReceiptLines(sheetLines(), sheet, pay, recorded(), set, kNow);
}

// The receipt lines from "总计:" (exclusive) to "实收:" (exclusive).
QStringList discountLines(const QStringList& receipt) {
    // Both markers are searched over the whole receipt, and the last match wins. from points just
    // past "总计:" and to points at "实收:".
    int from = -1, to = -1;
    for (int i = 0; i < receipt.size(); ++i) {
        if (receipt[i].startsWith(QStringLiteral("总计:"))) from = i + 1;
        if (receipt[i].startsWith(QStringLiteral("实收:"))) to = i;
    }
    // When either marker is missing, or they come in the wrong order, the result is the single
    // entry "?". No expected list ever equals it, so a receipt with a changed layout fails the
    // comparison instead of passing as empty.
    return from >= 0 && to >= from ? receipt.mid(from, to - from) : QStringList{QStringLiteral("?")};
}

}  // namespace

// Each slot below that has a _data slot runs once per row of that slot. The other slots run once.
// Several of them build a TestEnv first and read their printouts from the files in its folder.
class tst_printing : public QObject {
    Q_OBJECT
private slots:
    void moneyText_data();
    void moneyText();
    void itemBlockLine_data();
    void itemBlockLine();
    void receiptBytes();
    void refundReceipt();
    void receiptTitleCentredInBytes_data();
    void receiptTitleCentredInBytes();
    void discountAndWaiver_data();
    void discountAndWaiver();
    void paymentLines_data();
    void paymentLines();
    void billBytes();
    void kitchenTicket_data();
    void kitchenTicket();
    void kitchenTicketWithoutMarksOrOfOtherType();
    void receiptPrinterAsPlainFile();
    void printSwitchOffPrintsNothing();
    void networkReceiptPrinterFromWorker();
    void deadPrintersHoldNobodyAndAreReported_data();
    void deadPrintersHoldNobodyAndAreReported();
    void noticeBarTakesTheNotices();
    void deviceThatTakesNothingTimesOut();
    void kitchenSenderOnSerialPort();
    void kitchenPrinterThatFailsIsNoSuccess_data();
    void kitchenPrinterThatFailsIsNoSuccess();
    void controlBytesNeverReachThePrinter_data();
    void controlBytesNeverReachThePrinter();
    void paperLines_data();
    void paperLines();
    void printerFailuresAreToldInChinese_data();
    void printerFailuresAreToldInChinese();
    void longValuesStayOnThePaper_data();
    void longValuesStayOnThePaper();
};

// Amounts print with at least two decimals and keep any further ones. Text that is not a number,
// such as the component marker, passes through unchanged. Empty text prints as 0.00.
void tst_printing::moneyText_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("whole") << "12" << "12.00";
    QTest::newRow("one decimal") << "12.5" << "12.50";
    QTest::newRow("two decimals") << "12.05" << "12.05";
    QTest::newRow("three decimals stay") << "0.333" << "0.333";
    QTest::newRow("empty") << "" << "0.00";
    QTest::newRow("negative") << "-3" << "-3.00";
    QTest::newRow("trimmed") << " 7 " << "7.00";
    QTest::newRow("component") << "套菜" << "套菜";
}

void tst_printing::moneyText() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(printing::MoneyText(in), out);
}

// Each row passes a single line to ItemBlock, so every priced line is numbered "1.". The second
// text line carries the dish number, the quantity, the unit price and the amount.
void tst_printing::itemBlockLine_data() {
    QTest::addColumn<Line>("l");
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QStringList>("out");
    // The unit price 18 differs from the regular price 20, so the name line adds "(原价:20)".
    QTest::newRow("special price") << line("101", "宫保鸡丁", "20", "18", "2", "36.0") << false
                                   << QStringList{"1.宫保鸡丁(原价:20)", "  101       2.00 * 18.00   36.00"};
    // The unit price "30.0" and the regular price "30" are the same number, so no regular price is
    // shown. The comparison is made on numbers, not on text.
    QTest::newRow("same price as numbers") << line("205", "水煮鱼", "30", "30.0", "1", "30.0") << false
                                           << QStringList{"1.水煮鱼", "  205       1.00 * 30.00   30.00"};
    // A quantity of 0.3333 prints as 0.333: it is cut after three decimals, while whole and
    // one-decimal quantities are padded to two decimals.
    QTest::newRow("quantity cut after 3 decimals") << line("101", "鱼", "12", "12", "0.3333", "4.0") << false
                                                   << QStringList{"1.鱼", "  101      0.333 * 12.00    4.00"};
    // A four-digit quantity takes the room of the padding before it, and the amount 3000.00 moves
    // one column to the left.
    QTest::newRow("big quantity") << line("101", "鱼", "2", "2", "1500", "3000.0") << false
                                  << QStringList{"1.鱼", "  101    1500.00 * 2.00  3000.00"};
    // For a refund the quantity and the amount are negated, while the unit price keeps its sign:
    // -2.00 * 18.00 = -36.00.
    QTest::newRow("refund") << line("101", "宫保鸡丁", "20", "18", "2", "36.0") << true
                            << QStringList{"1.宫保鸡丁(原价:20)", "  101      -2.00 * 18.00  -36.00"};
    // A component gets no number. Its name is indented by three spaces, and its second line ends
    // in "份" instead of a price and an amount.
    QTest::newRow("component") << component("102", "米饭", "2") << false << QStringList{"   米饭", "  102       2.00  份"};
    // An eight-character dish number pushes the quantity to the right. The columns move, but
    // nothing is cut.
    QTest::newRow("long number") << line("A1234567", "汤", "5", "5", "1", "5.0") << false
                                 << QStringList{"1.汤", "  A1234567   1.00 * 5.00     5.00"};
}

void tst_printing::itemBlockLine() {
    QFETCH(Line, l);
    QFETCH(bool, refund);
    QFETCH(QStringList, out);
    QCOMPARE(printing::ItemBlock({l}, refund), out);
}

// Composes the whole receipt into printsheet.txt and checks it twice: first decoded and split on
// CR LF, which gives readable diffs, then as raw GBK bytes.
void tst_printing::receiptBytes() {
    TestEnv env;
    QString error;
    // The test payment is checked for internal consistency first, so that a receipt mismatch
    // cannot come from a payment that does not add up.
    QVERIFY2(addsUp(payment(), &error), qPrintable(error));
    QVERIFY(printing::ComposeReceipt(sheetLines(), sheetHeader(), payment(), recorded(), settings(), &error, kNow));
    const QStringList want = QStringList{"", "", "          欢迎光临小店", "", "单号:88060412183005   18:30:07",
                                         "收款员：1001   桌号：12", "--------------------------------",
                                         "1.宫保鸡丁(原价:20)", "  101       2.00 * 18.00   36.00",
                                         "2.水煮鱼", "  205       1.00 * 30.00   30.00",
                                         "3.午市套餐(套菜)", "  301       1.00 * 12.00   12.00",
                                         "   米饭", "  102       1.00  份",
                                         "------------合  计--------------", "总计:78.00   项数:4.00",
                                         "本次为您优惠:0.05  免零:5.00", "实收:72.95",
                                         "------------支  付--------------",
                                         "储值卡:C001  消费金额:20", "储值卡余额:80.00",
                                         "储值卡:C002  消费金额:10.5", "储值卡余额:40.00",
                                         "信用卡:10.00", "收款:50.00", "找零:17.55", "",
                                         "会员卡:8001  累计积分:14.00", "本次积分:4.00",
                                         "  谢谢惠顾  ", "电话:12345"} +
                             blanks(5) + QStringList{"##########"};
    const QByteArray bytes = readFile(env.path("printsheet.txt"));
    // The file ends in CR LF, so splitting it leaves one empty string after the last line. That
    // empty string is why an extra "" is appended to want.
    QCOMPARE(gbk::decode(bytes).split(QStringLiteral("\r\n")), want + QStringList{""});
    QCOMPARE(bytes, crlf(want));

    // Without stored-value balances: the card lines only.
    sale::Settings s = settings();
    // With printye at "不打印" the card lines stay but both balance lines disappear. The check is
    // made on the line list, without writing a file.
    s.printye = QStringLiteral("不打印");
    const QStringList r = printing::ReceiptLines(sheetLines(), sheetHeader(), payment(), recorded(), s, kNow);
    QVERIFY(!r.join('\n').contains(QStringLiteral("储值卡余额")));
    QVERIFY(r.contains(QStringLiteral("储值卡:C002  消费金额:10.5")));
}

// Index 2 is the title line, and here it gains "(退单)". With only one sheet line, index 8 is that
// line's second text line, which shows the negated quantity and amount.
void tst_printing::refundReceipt() {
    sale::Sheet sheet = sheetHeader();
    sheet.state = sale::kRefund;
    const Lines lines{line("101", "宫保鸡丁", "20", "18", "2", "36.0")};
    const QStringList r = printing::ReceiptLines(lines, sheet, payment(), recorded(), settings(), kNow);
    QCOMPARE(r.value(2), QStringLiteral("          欢迎光临小店(退单)"));
    QCOMPARE(r.value(8), QStringLiteral("  101      -2.00 * 18.00  -36.00"));
}

// The title is centred in 32 GBK bytes, not in characters. "ABCDEFGHIJ" is 10 bytes, giving (32 -
// 10) / 2 = 11 spaces. Six Chinese characters are 12 bytes, giving 10. "小店A" is 5 bytes, and 27 /
// 2 is cut to 13. A title of 32 bytes or more gets no spaces, never a negative count.
void tst_printing::receiptTitleCentredInBytes_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("spaces");
    QTest::newRow("10 bytes") << "ABCDEFGHIJ" << 11;
    QTest::newRow("chinese, 12 bytes") << "欢迎光临小店" << 10;
    QTest::newRow("odd length") << "小店A" << 13;
    QTest::newRow("32 bytes") << "一二三四五六七八九十一二三四五六" << 0;
    QTest::newRow("longer") << "一二三四五六七八九十一二三四五六七八" << 0;
}

void tst_printing::receiptTitleCentredInBytes() {
    QFETCH(QString, title);
    QFETCH(int, spaces);
    sale::Settings s = settings();
    s.ym = title;
    const QStringList r = printing::ReceiptLines(sheetLines(), sheetHeader(), payment(), recorded(), s, kNow);
    QCOMPARE(r.value(2), QString(spaces, QLatin1Char(' ')) + title);
}

// The discount and the waiver share one line. Each part is left out when its value is zero as a
// number, so "0", "0.00", "0.0" and an empty text all hide it.
void tst_printing::discountAndWaiver_data() {
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("waived");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("both") << "0.05" << "5" << QStringList{"本次为您优惠:0.05  免零:5.00"};
    QTest::newRow("waiver only") << "0" << "5" << QStringList{"免零:5.00"};
    QTest::newRow("discount only") << "0.3" << "" << QStringList{"本次为您优惠:0.30"};
    QTest::newRow("zeros as numbers") << "0.00" << "0.0" << QStringList{};
}

void tst_printing::discountAndWaiver() {
    QFETCH(QString, discount);
    QFETCH(QString, waived);
    QFETCH(QStringList, out);
    sale::Payment p = payment();
    p.discount = discount;
    p.waived = waived;
    QCOMPARE(discountLines(receiptOf(sheetHeader(), p, settings())), out);
}

// Only the means of payment that were used get a line. Credit, gift vouchers, face vouchers and
// debt are printed first, then the cash tendered and the change.
void tst_printing::paymentLines_data() {
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("out");
    // 72.95 due: 20.5 in credit, vouchers and debt, 52.45 of 100 in cash.
    QTest::newRow("all kinds") << "10" << "5" << "3.5" << "2" << "100" << "47.55"
                               << QStringList{"信用卡:10.00", "礼券:5.00", "面券:3.50", "欠款:2.00", "收款:100.00",
                                              "找零:47.55"};
    // Empty texts and "0" print nothing at all, not even the cash lines.
    QTest::newRow("paid by card, no cash") << "" << "0" << "" << "" << "" << "" << QStringList{};
    QTest::newRow("cash 0") << "0" << "" << "" << "" << "0" << "" << QStringList{};
}

// The cards are cleared so that only the means set by the row show up between the payment rule and
// the member line.
void tst_printing::paymentLines() {
    QFETCH(QString, credit);
    QFETCH(QString, gift);
    QFETCH(QString, face);
    QFETCH(QString, owed);
    QFETCH(QString, cash);
    QFETCH(QString, change);
    QFETCH(QStringList, out);
    sale::Payment p = payment();
    p.cards.clear();
    p.credit = credit;
    p.giftVouchers = gift;
    p.faceVouchers = face;
    p.owed = owed;
    p.cashTendered = cash;
    p.change = change;
    // Only rows that pay cash are checked with addsUp. The card total is set to 0 because the
    // cards were cleared, and the cash retained is derived from the row. For "all kinds": 100 -
    // 47.55 = 52.45.
    if (!cash.isEmpty() && cash != QLatin1String("0")) {
        p.cardTotal = QStringLiteral("0");
        p.cashRetained = (Decimal::fromText(cash) - Decimal::fromText(change)).toString();
        QString why;
        QVERIFY2(addsUp(p, &why), qPrintable(why));
    }
    const QStringList r = receiptOf(sheetHeader(), p, settings());
    const int from = int(r.indexOf(QStringLiteral("------------支  付--------------"))) + 1;
    // indexOf gives -1 for a missing line. from then becomes 0 and the check below fails, instead
    // of mid() quietly returning a slice of the wrong lines.
    const int to = int(r.indexOf(QStringLiteral("会员卡:8001  累计积分:14.00"))) - 1;  // the empty line before
    QVERIFY(from > 0 && to >= from);
    QCOMPARE(r.mid(from, to - from), out);
}

// The bill has its own title. It shows the table but no operator, and it ends in the amount due
// without a payment block or the end line.
void tst_printing::billBytes() {
    TestEnv env;
    sale::Sheet sheet = sheetHeader();
    sheet.total = QStringLiteral("66.05");
    sheet.payable = QStringLiteral("66.05");
    sheet.lineCount = QStringLiteral("2");
    // 36.0 + 30.05 = 66.05. The expected bill shows a discount of 0.05 and 66.00 due even though
    // the header's payable is also 66.05.
    const Lines lines{line("101", "宫保鸡丁", "20", "18", "2", "36.0"), line("205", "水煮鱼", "30", "30", "1", "30.05")};
    const QByteArray want = crlf(QStringList{"", "", "           对帐单               ", "", "桌号：12",
                                             "--------------------------------", "1.宫保鸡丁(原价:20)",
                                             "  101       2.00 * 18.00   36.00", "2.水煮鱼",
                                             "  205       1.00 * 30.00   30.05",
                                             "------------合  计--------------", "总计:66.05   项数:2.00",
                                             "本次为您优惠:0.05", "应收:66.00"} +
                                 blanks(5));
    QCOMPARE(printing::BillBytes(lines, sheet), want);

    // Without a discount there is no discount line.
    sheet.total = sheet.payable = QStringLiteral("66");
    // With a total of 66 there is nothing to drop, so the discount line must be missing.
    QVERIFY(!gbk::decode(printing::BillBytes(lines, sheet)).contains(QStringLiteral("优惠")));

    // The bill goes straight to the printer, also with the print switch off.
    sheet.total = sheet.payable = QStringLiteral("66.05");
    // From here on the bill is printed through printactions with dyj at "关". The target file must
    // still receive exactly the composed bytes, and no message may be raised.
    devices::setReceiptTarget(env.path("lp0"));
    session().dyj = QStringLiteral("关");
    printactions::printBill(lines, sheet);
    drain();
    QCOMPARE(readFile(env.path("lp0")), want);
    QVERIFY(env.messages.shown.isEmpty());
}

// Every ticket starts with a star rule, an empty line, the time and another empty line. It closes
// with a star rule and nine blank lines. "##########" ends the whole file only once, after the
// last ticket.
void tst_printing::kitchenTicket_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("out");
    const QStringList head{"********************************", "", "2006年04月12日 18:30:07", ""};
    const QStringList tail = QStringList{"********************************"} + blanks(9);
    QTest::newRow("one ticket") << "统一厨打" << "5"
                                << head + QStringList{"5桌   2份    宫保鸡丁", "", "5桌   1份    米饭", "",
                                                      "5桌   1份    红烧肉", ""} +
                                       tail + QStringList{"##########"};
    QTest::newRow("empty type is one ticket") << "" << "12"
                                              << head + QStringList{"12桌  2份    宫保鸡丁", "", "12桌  1份    米饭", "",
                                                                    "12桌  1份    红烧肉", ""} +
                                                     tail + QStringList{"##########"};
    // The table and "桌" are padded to six bytes: "5桌" is 3 bytes and gets 3 spaces, and "12桌" is 4
    // bytes and gets 2. "包间A桌" is already 7 bytes, so it gets no padding and nothing is cut.
    QTest::newRow("chinese table wider than 6 bytes")
        << "统一厨打" << "包间A"
        << head + QStringList{"包间A桌2份    宫保鸡丁", "", "包间A桌1份    米饭", "", "包间A桌1份    红烧肉", ""} + tail +
               QStringList{"##########"};
    // With "按类别厨打" the dishes are split into one ticket for each category, each with its own head
    // and tail. 101 and 102 share the first ticket, and 203 gets the second.
    QTest::newRow("by category") << "按类别厨打" << "5"
                                 << head + QStringList{"5桌   2份    宫保鸡丁", "", "5桌   1份    米饭", ""} + tail +
                                        head + QStringList{"5桌   1份    红烧肉", ""} + tail + QStringList{"##########"};
}

void tst_printing::kitchenTicket() {
    QFETCH(QString, type);
    QFETCH(QString, table);
    QFETCH(QStringList, out);
    // Composing writes cd.txt in the TestEnv folder. The passed nullptr is a pointer the composer
    // accepts empty.
    TestEnv env;
    // Marked: 101 and the component 102 (category 1), 203 (category 2); 205 is not marked.
    const Lines lines{line("101", "宫保鸡丁", "20", "18", "2", "36.0", "厨打"),
                      line("205", "水煮鱼", "30", "30", "1", "30.0"),
                      line("301", "午市套餐(套菜)", "12", "12", "1", "12.0"), component("102", "米饭", "1", " 厨打 "),
                      line("203", "红烧肉", "28", "28", "1", "28.0", "厨打")};
    // The component 102 carries " 厨打 " with spaces around it and still appears on the ticket, so
    // the mark is matched after trimming. 205 has no mark and is left out.
    QVERIFY(printing::ComposeKitchenTicket(lines, table, type, nullptr, kNow));
    QCOMPARE(readFile(env.path("cd.txt")), crlf(out));
}

// Three cases: a sheet with nothing marked, a ticket type the composer does not know, and key B on
// whatever ticket file is left.
void tst_printing::kitchenTicketWithoutMarksOrOfOtherType() {
    TestEnv env;
    devices::setReceiptTarget(env.path("lp0"));
    const Lines unmarked{line("205", "水煮鱼", "30", "30", "1", "30.0")};
    for (const char* type : {"统一厨打", "按类别厨打"}) {
        QVERIFY(printing::ComposeKitchenTicket(unmarked, "5", QString::fromUtf8(type), nullptr, kNow));
        // With nothing marked the file holds only the end marker, without CR LF, and no ticket at
        // all.
        QCOMPARE(readFile(env.path("cd.txt")), QByteArray("##########"));
    }
    // Key B then prints nothing.
    printactions::printKitchenFile();
    drain();
    // Key B on a file that holds only the end marker prints nothing, so the receipt target is
    // never created.
    QVERIFY(!QFile::exists(env.path("lp0")));

    // Another ticket type composes nothing: the last ticket stays.
    QVERIFY(printing::ComposeKitchenTicket(sheetLines(), "5", "统一厨打", nullptr, kNow));
    const QByteArray before = readFile(env.path("cd.txt"));
    QVERIFY(before.size() > 20);
    // An unknown type still returns true but leaves cd.txt as it was. Key B below therefore prints
    // the previous ticket.
    QVERIFY(printing::ComposeKitchenTicket(unmarked, "5", "其他", nullptr, kNow));
    QCOMPARE(readFile(env.path("cd.txt")), before);

    // Key B prints the last ticket on the receipt printer, without the end line.
    printactions::printKitchenFile();
    drain();
    // The twelve bytes taken off are strlen("##########\r\n"): ten marker bytes plus CR LF. The
    // file's end line never reaches the paper.
    QCOMPARE(readFile(env.path("lp0")), before.left(before.size() - int(strlen("##########\r\n"))));
}

// A plain file stands in for the receipt printer. Each job appends to it, so the drawer bytes and
// the receipt follow one another in the order they were queued.
void tst_printing::receiptPrinterAsPlainFile() {
    TestEnv env;
    devices::setReceiptTarget(env.path("receipts.out"));
    printing::setReceiptPending(true);
    printing::OpenCashDrawer();
    QVERIFY(printing::ComposeReceipt(sheetLines(), sheetHeader(), payment(), recorded(), settings(), nullptr, kNow));
    printing::PrintReceiptFile();
    drain();
    // Once the queued receipt has been printed, the pending flag set before it is cleared.
    QVERIFY(!printing::receiptPending());
    const QByteArray receipt = readFile(env.path("printsheet.txt"));
    QVERIFY(receipt.endsWith("\r\n##########\r\n"));
    const QByteArray kick("\x1b\x70\x00\x3c\xc8\x07", 6);
    // The receipt file ends in "\r\n##########\r\n". Dropping 12 bytes removes the marker line and
    // keeps the CR LF that ended the last printed line.
    QCOMPARE(readFile(env.path("receipts.out")), kick + receipt.left(receipt.size() - 12));

    // The whole checkout sequence: drawer, receipt, kitchen ticket (the kitchen
    // machine has no kitchen printer: silent), and with jzcd "打印" the ticket
    // on the receipt printer.
    QVERIFY(QFile::remove(env.path("receipts.out")));
    // An empty kitchen target means no kitchen printer. The checkout must then stay silent, and
    // the ticket still goes to the receipt printer because of jzcd.
    devices::setKitchenTarget(QString());
    sale::Settings s = settings();
    s.jzcd = QStringLiteral("打印");
    printactions::printCheckout(sheetLines(), sheetHeader(), payment(), recorded(), s, true);
    drain();
    QVERIFY(env.messages.shown.isEmpty());
    const QByteArray printed = readFile(env.path("receipts.out"));
    // The receipt starts with two empty lines, so the drawer bytes are directly followed by two CR
    // LF pairs.
    QVERIFY(printed.startsWith(kick + "\r\n\r\n"));
    QVERIFY(gbk::decode(printed).contains(QStringLiteral("12桌  2份    宫保鸡丁\r\n")));
    // Neither the receipt nor the kitchen ticket that follows it may bring its end marker onto the
    // paper.
    QVERIFY(!printed.contains("##########"));
}

// With dyj at "关" the files are still composed, but neither target file appears. The pending flag
// also stays set, so the receipt can be printed later.
void tst_printing::printSwitchOffPrintsNothing() {
    TestEnv env;
    devices::setReceiptTarget(env.path("receipts.out"));
    devices::setKitchenTarget(env.path("kitchen.out"));
    session().dyj = QStringLiteral("关");
    printing::setReceiptPending(true);
    sale::Settings s = settings();
    s.jzcd = QStringLiteral("打印");
    printactions::printCheckout(sheetLines(), sheetHeader(), payment(), recorded(), s, true);
    printactions::openCashDrawer();
    printactions::printKitchenFile();
    QString error;
    // The kitchen send reports success without printing, and it sets no error text.
    QVERIFY(printing::SendKitchenTicket(&error));
    drain();
    // The files are written, nothing is printed, the flag stays.
    QVERIFY(QFile::exists(env.path("printsheet.txt")));
    QVERIFY(readFile(env.path("cd.txt")).size() > 20);
    QVERIFY(!QFile::exists(env.path("receipts.out")));
    QVERIFY(!QFile::exists(env.path("kitchen.out")));
    QVERIFY(printing::receiptPending());
    QVERIFY(env.messages.shown.isEmpty());
}

// The network form of a target is "host:port", here a local server that accepts the connection.
void tst_printing::networkReceiptPrinterFromWorker() {
    TestEnv env;
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
    const QString target = QStringLiteral("127.0.0.1:%1").arg(printer.serverPort());
    QVERIFY(printing::ComposeReceipt(sheetLines(), sheetHeader(), payment(), recorded(), settings(), nullptr, kNow));
    printing::setReceiptPending(true);
    // As checkout's background print does it: the target read here, the
    // printing on the print queue's thread; the flag clears when it is done.
    printing::PrintReceiptFile(target);
    drain();
    QVERIFY2(env.messages.shown.isEmpty(), qPrintable(env.messages.last()));
    QVERIFY(!printing::receiptPending());
    // After drain no receipt print is still queued, and the pending flag is already clear.
    QCOMPARE(printing::receiptPrintsQueued(), 0);
    QVERIFY(printer.hasPendingConnections() || printer.waitForNewConnection(2000));
    QTcpSocket* s = printer.nextPendingConnection();
    QByteArray got;
    while (s->waitForReadyRead(500)) got += s->readAll();
    got += s->readAll();
    const QByteArray file = readFile(env.path("printsheet.txt"));
    // The printer gets the receipt file without its last 12 bytes, the marker line, just as with a
    // plain file.
    QCOMPARE(got, file.left(file.size() - 12));
    QVERIFY(env.messages.shown.isEmpty());
}

void tst_printing::deadPrintersHoldNobodyAndAreReported_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("network printer that refuses") << "refuses";
    QTest::newRow("network printer that never answers") << "never accepts";
    QTest::newRow("device file that is not there") << "missing device";
}

// Three targets that never print. A closed port refuses the connection. NeverAcceptingPrinter
// leaves the connection unanswered. A device path that does not exist cannot be opened. The same
// four jobs are run against each.
void tst_printing::deadPrintersHoldNobodyAndAreReported() {
    QFETCH(QString, kind);
    TestEnv env;
    NeverAcceptingPrinter silent;
    QVERIFY(silent.ok());
    // NeverAcceptingPrinter is built for every row, but only the "never accepts" row uses its
    // target.
    const QString target = kind == "refuses"         ? QStringLiteral("127.0.0.1:%1").arg(closedPort())
                           : kind == "never accepts" ? silent.target()
                                                     : QStringLiteral("/dev/usb/tolvane-test-lp9");
    devices::setReceiptTarget(target);
    QVERIFY(printing::ComposeKitchenTicket(sheetLines(), "5", "统一厨打", nullptr, kNow));
    QVERIFY(printing::ComposeReceipt(sheetLines(), sheetHeader(), payment(), recorded(), settings(), nullptr, kNow));
    printing::setReceiptPending(true);

    // Drawer, receipt, bill and key B are given to the queue: none of them
    // waits for the printer. Held behind a gate, all four are still queued
    // when the calls have returned.
    PrintGate gate(env.path("gate"));
    printactions::openCashDrawer();
    printing::PrintReceiptFile();
    printactions::printBill(sheetLines(), sheetHeader());
    printactions::printKitchenFile();
    QCOMPARE(PrintGate::waiting(), 4);
    QVERIFY(env.messages.shown.isEmpty());
    // The gate is released before drain, or the queue could never empty.
    gate.release();

    // Each failure is reported once, in order, naming what and where.
    drain();
    // The pending flag clears even though printing failed. The receipt file stays, so the receipt
    // can be printed again.
    QVERIFY(!printing::receiptPending());
    // Every notice starts with the name of its printout, in the order the jobs were queued:
    // drawer, receipt, bill, kitchen ticket. Each is an error that also contains the target.
    const QStringList what{"钱箱", "小票", "对帐单", "厨打单"};
    QCOMPARE(env.messages.shown.size(), what.size());
    for (int i = 0; i < what.size(); ++i) {
        const QString text = env.messages.shown[i].text;
        QCOMPARE(env.messages.shown[i].kind, msg::Kind::Error);
        QVERIFY2(text.startsWith(what[i]) && text.contains(target), qPrintable(text));
    }
    // The receipt can be printed again: its file is still there.
    QVERIFY(readFile(env.path("printsheet.txt")).endsWith("##########\r\n"));
    // The failed attempt must not leave a plain file behind at the device path.
    QVERIFY(!QFile::exists(QStringLiteral("/dev/usb/tolvane-test-lp9")));
}

// A NoticeBar made as a child of a screen takes the print failures while it exists. It stays
// hidden until a notice comes.
void tst_printing::noticeBarTakesTheNotices() {
    TestEnv env;
    devices::setReceiptTarget(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    {
        QWidget screen;
        auto* bar = new printactions::NoticeBar(&screen);
        screen.show();
        QVERIFY(!bar->isVisible());
        printactions::openCashDrawer();
        printactions::printBill(sheetLines(), sheetHeader());
        drain();
        // On the bar, not in message boxes; it stays until 知道了.
        QVERIFY(env.messages.shown.isEmpty());
        QVERIFY(bar->isVisible());
        // Two failures give two notices on the bar, joined by exactly one line break. The drawer
        // notice comes first.
        QCOMPARE(bar->text().count(QLatin1Char('\n')), 1);
        QVERIFY(bar->text().startsWith(QStringLiteral("钱箱没有打开")));
        QVERIFY(bar->text().contains(QStringLiteral("对帐单没有打印出来")));
        // A short wait checks that the bar does not hide itself after a time. Only the button
        // named "printNoticeSeen" hides and clears it.
        QTest::qWait(50);
        QVERIFY(bar->isVisible());
        bar->findChild<QPushButton*>(QStringLiteral("printNoticeSeen"))->click();
        QVERIFY(!bar->isVisible());
        QVERIFY(bar->text().isEmpty());
    }
    // Without a bar the notices are message boxes again.
    printactions::openCashDrawer();
    drain();
    QCOMPARE(env.messages.shown.size(), 1);
}

// A FIFO stands in for a device file, which allows both a printer that is off and one that never
// takes bytes.
void tst_printing::deviceThatTakesNothingTimesOut() {
    TestEnv env;
    const QString fifo = env.path("lp.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Nobody at the other end (a printer that is off): refused at once. With
    // a time-out of ten minutes, coming back at all shows it did not wait.
    const Sent off = sendInBackground(fifo, QByteArray("x"), 600000);
    QVERIFY2(off.wait_for(std::chrono::minutes(1)) == std::future_status::ready, "a printer that is off held the caller");
    QVERIFY(!off.get().first);
    QVERIFY(!off.get().second.isEmpty());

    // A reader that never reads (a printer out of paper): gives up when its
    // time-out (2 s) has passed, not before, and comes back.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QElapsedTimer t;
    t.start();
    // 512 KiB is far more than a pipe can buffer, so the write can only end by the time-out.
    const Sent full = sendInBackground(fifo, QByteArray(512 * 1024, 'x'), devices::kPrinterTimeoutMs);
    const bool back = full.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    const qint64 ms = t.elapsed();
    ::close(reader);
    QVERIFY2(back, "a printer that takes nothing held the caller");
    // The call must take at least three quarters of kPrinterTimeoutMs. This shows it waited for
    // its time-out, while still allowing some timer slack.
    QVERIFY2(ms >= devices::kPrinterTimeoutMs * 3 / 4, qPrintable(QString::number(ms)));
    QVERIFY(!full.get().first);
    QVERIFY(!full.get().second.isEmpty());
}

// socat joins two pseudo-terminals. The kitchen sender writes to x, and the test reads what
// arrives at y.
void tst_printing::kitchenSenderOnSerialPort() {
    TestEnv env;
    const QString x = env.path("ttyX"), y = env.path("ttyY");
    REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                          QStringLiteral("pty,raw,echo=0,link=") + x,
                                          QStringLiteral("pty,raw,echo=0,link=") + y});
    QVERIFY2(socat.waitForStarted(30000), qPrintable(socat.errorString()));
    QElapsedTimer t;
    t.start();
    while ((!QFile::exists(x) || !QFile::exists(y)) && t.elapsed() < 5000) QTest::qWait(20);
    QVERIFY(QFile::exists(x) && QFile::exists(y));
    // O_NONBLOCK lets poll and read below return without waiting. O_NOCTTY keeps the pty from
    // becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(y).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    QVERIFY(fd >= 0);
    // Reads until the bytes expected are there, then a little longer to see
    // that nothing more follows.
    auto readAll = [fd](int wantBytes) {
        QByteArray got;
        QElapsedTimer w;
        w.start();
        // until starts at the full 5 s. The check below moves it only while it still holds 5000,
        // so the extra 300 ms is added only once, after the expected bytes have arrived.
        qint64 until = 5000;
        while (w.elapsed() < until) {
            if (got.size() >= wantBytes && until == 5000) until = w.elapsed() + 300;
            // Each poll waits at most 100 ms, so the loop checks its deadline often.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[4096];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) got.append(buf, int(n));
            }
        }
        return got;
    };

    devices::setKitchenTarget(x);
    // A ticket whose third line is the end line: only the first two go.
    writeFile(env.path("cd.txt"), gbk::encode(QStringLiteral("5桌   2份    宫保鸡丁\r\n\r\n##########\r\n不该发送\r\n")));
    QString error;
    QVERIFY2(printing::SendKitchenTicket(&error), qPrintable(error));
    // The kitchen printer first gets the fixed eight-byte prefix, then the ticket lines in GBK.
    const QByteArray want =
        QByteArray("\x1b\x40\x1b\x7a\x01\x1b\x7a\x01", 8) + gbk::encode(QStringLiteral("5桌   2份    宫保鸡丁\r\n\r\n"));
    QCOMPARE(readAll(int(want.size())), want);

    // The whole hold path: compose and send, no messages.
    QVERIFY(printactions::sendKitchenTicket(sheetLines(), "5", settings()));
    const QByteArray file = readFile(env.path("cd.txt"));
    QVERIFY(file.endsWith("\r\n##########\r\n"));
    // The expected length is the file size, plus the eight-byte prefix, minus the twelve-byte end
    // line.
    QCOMPARE(readAll(int(file.size()) + 8 - 12),
             QByteArray("\x1b\x40\x1b\x7a\x01\x1b\x7a\x01", 8) + file.left(file.size() - 12));
    QVERIFY(env.messages.shown.isEmpty());

    // The port opens but the ticket file is missing: reported.
    QVERIFY(QFile::remove(env.path("cd.txt")));
    error.clear();
    QVERIFY(!printing::SendKitchenTicket(&error));
    // The port opens, but the ticket file is missing. The failure is reported and the error names
    // cd.txt.
    QVERIFY(error.contains(QStringLiteral("cd.txt")));

    ::close(fd);
    // The socat process is stopped and given up to 3 s to finish before it is destroyed with the
    // test.
    socat.terminate();
    socat.waitForFinished(3000);
}

void tst_printing::kitchenPrinterThatFailsIsNoSuccess_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not configured") << "none";
    QTest::newRow("serial port not there") << "missing tty";
    QTest::newRow("network printer never answers") << "never accepts";
    QTest::newRow("serial printer that reads nothing") << "full pty";
}

// Four kitchen targets: none configured, a missing serial port, a network printer that never
// answers, and a pty that never reads. Only the first one counts as success, because nothing was
// lost.
void tst_printing::kitchenPrinterThatFailsIsNoSuccess() {
    QFETCH(QString, kind);
    TestEnv env;
    NeverAcceptingPrinter silent;
    // FullPty is built for every row but only started in the "full pty" row, which needs socat to
    // be installed.
    FullPty pty;
    QString target;
    if (kind == "missing tty") target = env.path("no/such/tty");
    if (kind == "never accepts") target = silent.target();
    if (kind == "full pty") {
        REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
        QVERIFY(pty.start(env.dataDir()));
        target = pty.target();
    }
    devices::setKitchenTarget(target);
    // Every result below depends on this flag: configured targets fail and are reported, and an
    // empty target succeeds in silence.
    const bool configured = !target.isEmpty();

    // The sender on its own: a configured printer that takes nothing fails.
    QVERIFY(printing::ComposeKitchenTicket(sheetLines(), "5", "统一厨打", nullptr, kNow));
    Tform_com form_com(target);
    QString error;
    // Button1Click sends through the same Tform_com object that the hold path uses. Its result is
    // true only when no printer is configured, and only a failure sets an error that names the
    // target.
    QCOMPARE(form_com.Button1Click(&error), !configured);
    QCOMPARE(error.isEmpty(), !configured);
    if (configured) QVERIFY2(error.contains(target), qPrintable(error));

    // Holding a table: the cashier is told; no printer configured stays silent.
    QCOMPARE(printactions::sendKitchenTicket(sheetLines(), "5", settings()), !configured);
    QCOMPARE(env.messages.shown.size(), configured ? 1 : 0);
    if (configured) QVERIFY(env.messages.last().startsWith(QStringLiteral("厨打单没有送到厨房")));
    QVERIFY(!QFile::exists(env.path("no/such/tty")));

    // At checkout the ticket is queued; its failure comes as a notice.
    env.messages.clear();
    {
        // Queued behind a gate: still waiting there when the call has returned.
        PrintGate gate(env.path("gate"));
        // Queueing returns true in every row because the result comes later. With no printer
        // configured nothing is queued, so the gate holds no job.
        QVERIFY(printing::QueueKitchenTicket(&error));
        QCOMPARE(PrintGate::waiting(), configured ? 1 : 0);
    }
    // The gate is released when the block ends. drain then delivers the failure, if there is one,
    // as a single message.
    drain();
    QCOMPARE(env.messages.shown.size(), configured ? 1 : 0);

    // A ticket without a dish loses nothing: not reported.
    env.messages.clear();
    // A ticket without marked dishes has nothing to send. Both the direct send and the queued one
    // succeed, and nothing is shown even for a dead printer.
    QVERIFY(printing::ComposeKitchenTicket({line("205", "水煮鱼", "30", "30", "1", "30.0")}, "5", "统一厨打", nullptr, kNow));
    QVERIFY(printing::SendKitchenTicket(&error));
    QVERIFY(printing::QueueKitchenTicket(&error));
    drain();
    QVERIFY(env.messages.shown.isEmpty());
}

void tst_printing::controlBytesNeverReachThePrinter_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    for (const char* f : {"name", "table", "footer", "number"}) {
        // The length is given because the text holds a NUL: 鱼, ESC, p, NUL, <, ESC and @ are seven
        // UTF-16 units.
        QTest::addRow("%s: ESC command", f) << f << QString::fromUtf16(u"鱼\x1b\x70\x00\x3c\x1b\x40", 7);
        // Bare CR, bare LF and CR LF inside one value must all stay on one printed line.
        QTest::addRow("%s: line breaks", f) << f << QStringLiteral("A\r\nB\nC\rD");
        // Nine units: X, NUL, Y, BEL, Z, DEL, U+009B, U+2028 and W. This covers C0 controls, DEL,
        // a C1 control and the Unicode line separator.
        QTest::addRow("%s: NUL, BEL, DEL, C1", f) << f << QString::fromUtf16(u"X\x00Y\x07Z\x7f\x9b\x2028W", 9);
    }
}

void tst_printing::controlBytesNeverReachThePrinter() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    TestEnv env;
    Lines lines = sheetLines();
    sale::Sheet sheet = sheetHeader();
    sale::Settings set = settings();
    if (field == "name") lines[0][orderline::Name] = value;
    if (field == "number") lines[0][orderline::DishNo] = value;
    if (field == "table") sheet.table = value;
    if (field == "footer") set.yj2 = value;
    // The receipt is composed into its file. The bill and the ticket are built as bytes from the
    // same changed lines and header.
    QVERIFY(printing::ComposeReceipt(lines, sheet, payment(), recorded(), set, nullptr, kNow));
    const QList<QPair<const char*, QByteArray>> printouts{
        {"receipt", readFile(env.path("printsheet.txt"))},
        {"bill", printing::BillBytes(lines, sheet)},
        {"ticket", printing::KitchenTicketBytes(lines, sheet.table, "统一厨打", kNow)}};
    for (const auto& [what, bytes] : printouts) {
        QVERIFY(!bytes.isEmpty());
        // Only CR LF pairs end lines; no other byte below 0x20, no DEL.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes[i]);
            // A CR counts as a line end only when an LF follows it, and an LF only when a CR comes
            // before it. A lone CR or LF that came from the value therefore fails like any other
            // control byte.
            const bool lineEnd = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ||
                                 (c == '\n' && i > 0 && bytes[i - 1] == '\r');
            QVERIFY2(lineEnd || (c >= 0x20 && c != 0x7f), qPrintable(QStringLiteral("%1: byte %2 at %3").arg(what).arg(c).arg(i)));
        }
    }
    // The value stays on its own line, each control character a space.
    const QString receipt = gbk::decode(readFile(env.path("printsheet.txt")));
    QString shown = value;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) || c.unicode() == 0x2028) c = ' ';
    QVERIFY2(receipt.contains(shown), qPrintable(receipt));
    // The kitchen printer gets the same safe ticket, behind its own initialisation.
    QCOMPARE(Tform_com::ticketBytes(printing::KitchenTicketBytes(lines, sheet.table, "统一厨打", kNow)).left(8),
             QByteArray("\x1b\x40\x1b\x7a\x01\x1b\x7a\x01", 8));
}

void tst_printing::printerFailuresAreToldInChinese_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("kitchen");
    QTest::addColumn<QString>("reason");
    // For the receipt printer, a missing device and a file in a missing folder get the same reason
    // text.
    QTest::newRow("missing receipt device") << "/dev/tolvane-no-such-printer" << false << "设备或文件不存在";
    QTest::newRow("receipt file in a missing folder") << "/tmp/tolvane-no-such-folder/x.prn" << false
                                                     << "设备或文件不存在";
    // The kitchen sender words a missing port in its own way.
    QTest::newRow("missing kitchen port") << "/dev/tolvane-no-such-tty" << true << "端口不存在";
    QTest::newRow("refused network printer") << "127.0.0.1:" + QString::number(closedPort()) << false
                                             << "打印机拒绝连接";
}

// The same missing printer gives the same Chinese words whatever the
// machine's language; the system's own words go to the log.
void tst_printing::printerFailuresAreToldInChinese() {
    QFETCH(QString, target);
    QFETCH(bool, kitchen);
    QFETCH(QString, reason);
    TestEnv env;
    QString error;
    if (kitchen) {
        Tform_com sender(target);
        // The ticket holds one line and the end line, so the send fails only because the port is
        // missing.
        QVERIFY(!sender.sendTicket(QByteArray("1\r\n##########\r\n"), &error));
    } else {
        QVERIFY(!devices::sendToPrinter(target, {QByteArray("x")}, &error));
    }
    // The error has to end with the fixed Chinese reason, whatever text the system gave.
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    QString rest = error;
    rest.remove(target);
    // Once the target's own text is removed, no character from 'A' to 'z' may remain. Latin
    // letters in the error text would come from untranslated system wording.
    for (QChar c : rest) QVERIFY2(c.unicode() < 'A' || c.unicode() > 'z', qPrintable(error));
}

void tst_printing::paperLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("paper");
    // Each of these characters is two GBK bytes, so zh16 is exactly one 32-byte paper line.
    const QString zh16 = QStringLiteral("一二三四五六七八九十一二三四五六");
    const QString zh64 = zh16 + zh16 + zh16 + zh16;  // 128 bytes: four paper lines
    QTest::newRow("32 bytes") << zh16 << QStringList{zh16};
    // A line over 32 bytes but within four paper lines comes back as one string. The printer folds
    // it onto the paper itself.
    QTest::newRow("33 bytes, folded by the printer") << zh16 + "!" << QStringList{zh16 + "!"};
    QTest::newRow("four paper lines") << zh64 << QStringList{zh64};
    // 129 bytes need splitting. "A" and 15 characters make 31 bytes, since a 16th character would
    // give 33. Each later piece takes the leftover character and 15 more, 32 bytes. After four
    // pieces the last character is dropped.
    QTest::newRow("past four lines, no half character")
        << "A" + zh64 << QStringList{"A" + zh16.left(15), zh16.right(1) + zh16.left(15), zh16.right(1) + zh16.left(15),
                                     zh16.right(1) + zh16.left(15)};
    // 120 + 40 = 160 bytes, but the trailing blanks are dropped. The 120 bytes left fit in four
    // paper lines and stay one string.
    QTest::newRow("blanks past the edge take no paper") << QString(120, 'x') + QString(40, ' ')
                                                        << QStringList{QString(120, 'x')};
    // A very long line is cut to four full paper lines of 32 bytes each, and the rest is dropped.
    QTest::newRow("cut after four lines") << QString(20022, '9') << QStringList(4, QString(32, '9'));
}

void tst_printing::paperLines() {
    QFETCH(QString, line);
    QFETCH(QStringList, paper);
    QCOMPARE(printing::PaperLines(line), paper);
}

// A long value saved in the database (a member card, a dish name, a footer)
// takes at most four lines of the 32-column paper, on any printout.
void tst_printing::longValuesStayOnThePaper_data() {
    QTest::addColumn<QString>("field");
    for (const char* f : {"member card", "stored-value card", "table", "operator", "dish name", "dish number",
                          "regular price", "footer", "title"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void tst_printing::longValuesStayOnThePaper() {
    QFETCH(QString, field);
    TestEnv env;
    const QString huge = QString(20022, QLatin1Char('8'));
    // 5000 two-byte characters are 10000 GBK bytes. huge is 20022 one-byte digits.
    const QString hugeChinese = QString(5000, QChar(0x83dc));  // 菜
    Lines lines = sheetLines();
    sale::Sheet sheet = sheetHeader();
    sale::Payment pay = payment();
    sale::Settings set = settings();
    if (field == "member card") sheet.memberCard = huge;
    if (field == "stored-value card") pay.cards[0].card = huge;
    if (field == "table") sheet.table = huge;
    if (field == "operator") sheet.operatorId = huge;
    if (field == "dish name") lines[0][orderline::Name] = hugeChinese;
    if (field == "dish number") lines[0][orderline::DishNo] = huge;
    if (field == "regular price") lines[0][orderline::RegularPrice] = huge;
    if (field == "footer") set.yj1 = huge;
    if (field == "title") set.ym = hugeChinese;
    QVERIFY(printing::ComposeReceipt(lines, sheet, pay, recorded(), set, nullptr, kNow));
    const QByteArray bill = printing::BillBytes(lines, sheet);
    bool composed = false;
    // The ticket uses the cdlx from the settings. composed must come back true, or an empty ticket
    // would pass the size checks trivially.
    const QByteArray ticket = printing::KitchenTicketBytes(lines, sheet.table, set.cdlx, kNow, &composed);
    QVERIFY(composed);
    // The unchanged receipt, as bytes, is the baseline that the longer receipt is measured
    // against.
    const QByteArray normal = printing::LinesBytes(printing::ReceiptLines(sheetLines(), sheetHeader(), payment(),
                                                                          recorded(), settings(), kNow));
    const QByteArray receipt = readFile(env.path("printsheet.txt"));
    for (const QByteArray& printout : {receipt, bill, ticket}) {
        QVERIFY(printout.endsWith("\r\n"));
        for (const QByteArray& l : printout.split('\n'))
            QVERIFY2(l.size() <= 4 * 32 + 1, l.left(40).constData());  // with CR
    }
    // The long value takes at most four lines of the receipt instead of one.
    QVERIFY2(receipt.count('\n') <= normal.count('\n') + 3, qPrintable(QString::number(receipt.count('\n'))));
    // The growth is also bounded in bytes. 4 * 34 allows four full paper lines of 32 bytes, each
    // with its CR LF.
    QVERIFY(receipt.size() < normal.size() + 4 * 34);
}

QTEST_MAIN(tst_printing)
#include "tst_printing.moc"
