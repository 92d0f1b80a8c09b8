// The first complete sale through the real screens, offscreen: log in through
// the main window, open 收银, ring up a dish at its special price, a set meal
// and a regular dish, attach a member card, pay cash with "+"; then a refund
// the same way. Checked: the database rows, the receipt and kitchen ticket
// files byte for byte, what reached the receipt printer (a plain file) and the
// kitchen printer (a pseudo-terminal), and the emptied cashier screen.
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/gbk.h"
#include "db/db.h"
#include "devices/printers.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printing.h"
#include "support/login.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QByteArray kKick("\x1b\x70\x00\x3c\xc8\x07", 6);
const QByteArray kKitchenInit("\x1b\x40\x1b\x7a\x01\x1b\x7a\x01", 8);
const QByteArray kEnd("##########\r\n");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList rows(const char* sql) {
    const db::Result r = db::query(QString::fromUtf8(sql));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
    return out;
}

// The lines of a GBK work file (CR LF each); the line at `timeLine` must match
// `pattern` and is replaced by "<time>".
QStringList fileLines(const QByteArray& bytes, int timeLine, const QString& pattern) {
    QStringList lines = gbk::decode(bytes).split(QStringLiteral("\r\n"));
    if (lines.size() > timeLine) {
        const QString at = lines.at(timeLine);
        if (!QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")).match(at).hasMatch())
            qWarning("unexpected line %d: %s", timeLine, qPrintable(at));
        else
            lines[timeLine] = QStringLiteral("<time>");
    }
    return lines;
}

QStringList blanks(int n) { return QStringList(n, QString()); }

// The store ("Tolvane小馆" is 11 bytes: 10 spaces before it): a special-priced dish, a set meal with a kitchen and a cold
// component, a regular dish; a member who pays 95%.
void store() {
    menu::category("1", "凉菜", "0", "0");
    menu::category("2", "热菜", "1", "0");
    menu::category("3", "套餐", "1", "0");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("102", "毛豆", "6", "1");
    menu::dish("201", "宫保鸡丁", "20", "2", QString(), "9");
    menu::dish("202", "米饭", "2", "2");
    menu::dish("301", "商务套餐", "38", "3", QString(), QString(), QStringLiteral("1"));
    menu::component("301", "101", "1");
    menu::component("301", "202", "1");
    menu::special("D001", "201", "18");
    menu::run("insert into hyk_info(hykno,xm,zk) values(?,?,?)", {"8001", "张三", "95"});
    menu::run("insert into hyk_fen(hykno,dqjf,je) values(?,?,?)", {"8001", "10", "100"});
    menu::run("update pos_set set ym=?,yj1=?,cdlx=?,jzcd=?", {"Tolvane小馆", "谢谢惠顾", "统一厨打", "打印"});
}

QLineEdit* entry(Tform_pos* pos) { return pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno")); }

void ringUp(Tform_pos* pos, const char* code) {
    QTest::keyClicks(entry(pos), QString::fromLatin1(code));
    QTest::keyClick(entry(pos), Qt::Key_Return);
}

// Checks out with numeric-pad + in the entry box: cash typed, "+" pressed,
// any key in the change field. `check` looks at the dialog before paying.
bool payCash(Tform_pos* pos, const QString& cash, const std::function<void(Tform_jz*)>& check) {
    bool completed = false;
    modal::whenShown([&](QWidget* w) {
        auto* jz = qobject_cast<Tform_jz*>(w);
        if (!jz) return;
        [&] {
            check(jz);
            QTest::keyClicks(jz->edt_sk, cash);
            QTest::keyClick(jz->edt_sk, Qt::Key_Plus, Qt::KeypadModifier);
            completed = jz->completed();
            QVERIFY(completed);
            QTest::keyClick(jz->edt_zl, Qt::Key_Space);
        }();
        if (jz->isVisible()) jz->done(QDialog::Rejected);  // never left hanging
    });
    QTest::keyClick(entry(pos), Qt::Key_Plus, Qt::KeypadModifier);
    return completed;
}

// A pseudo-terminal pair: the kitchen printer writes to one end, the test
// reads the other.
struct KitchenPty {
    QProcess socat;
    QString a, b;
    int fd = -1;
    bool start(const QString& dir) {
        a = dir + QStringLiteral("/kitchenA");
        b = dir + QStringLiteral("/kitchenB");
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a,
                                              QStringLiteral("pty,raw,echo=0,link=") + b});
        if (!socat.waitForStarted(3000)) return false;
        QElapsedTimer t;
        t.start();
        while ((!QFile::exists(a) || !QFile::exists(b)) && t.elapsed() < 5000) QTest::qWait(20);
        fd = ::open(QFile::encodeName(b).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        return fd >= 0;
    }
    // Reads until `want` bytes are there, then a little longer to see that
    // nothing more follows.
    QByteArray read(int want) {
        QByteArray got;
        QElapsedTimer w;
        w.start();
        qint64 until = 5000;
        while (w.elapsed() < until) {
            if (got.size() >= want && until == 5000) until = w.elapsed() + 300;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) got.append(buf, int(n));
            }
        }
        return got;
    }
    ~KitchenPty() {
        if (fd >= 0) ::close(fd);
        socat.terminate();
        socat.waitForFinished(3000);
    }
};

}  // namespace

class tst_endtoend : public QObject {
    Q_OBJECT
private slots:
    void saleAndRefund_data() { testdb::addRows(); }
    void saleAndRefund();
};

void tst_endtoend::saleAndRefund() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    store();
    KitchenPty kitchen;
    REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
    QVERIFY(kitchen.start(env.dataDir()));
    devices::setReceiptTarget(env.path("lpt1.out"));
    devices::setKitchenTarget(kitchen.a);
    printing::setReceiptPending(false);

    Tform_main w;
    login::answerAsAdministrator();
    QVERIFY(w.startUp());
    QCOMPARE(session().operName, QStringLiteral("1001"));

    QByteArray saleReceipt, saleTicket;
    bool sold = false, refunded = false, closed = false;
    modal::whenShown([&](QWidget* shown) {
        auto* pos = qobject_cast<Tform_pos*>(shown);
        if (!pos) return;
        [&] {
            ringUp(pos, "201");  // 宫保鸡丁 at its special price 18
            ringUp(pos, "301");  // the set meal and its two components
            ringUp(pos, "102");  // 毛豆 at its regular price
            pos->setFieldText(QStringLiteral("l_zh"), QStringLiteral("5"));
            pos->setFieldText(QStringLiteral("hykno"), QStringLiteral("8001"));
            pos->Recalc();
            QCOMPARE(pos->fieldText(QStringLiteral("hjje")), QStringLiteral("62"));
            sold = payCash(pos, QStringLiteral("100"), [](Tform_jz* jz) {
                QCOMPARE(jz->edt_zje->text(), QStringLiteral("62"));
                QCOMPARE(jz->edt_ml->text(), QStringLiteral("3"));  // 5% of 62, whole yuan
                QCOMPARE(jz->edt_ys->text(), QStringLiteral("59"));
            });
            QVERIFY(sold);
            saleReceipt = readFile(env.path("printsheet.txt"));
            saleTicket = readFile(env.path("cd.txt"));
            // The screen is empty for the next sheet and shows the last sale.
            QVERIFY(!pos->sheet().hasLines());
            for (const char* f : {"hjje", "hykno", "l_zh", "danhao", "edt_cpno", "l_hyk"})
                QVERIFY2(pos->fieldText(QString::fromLatin1(f)).isEmpty() ||
                             pos->fieldText(QString::fromLatin1(f)) == QStringLiteral("0"),
                         f);
            QCOMPARE(pos->fieldText(QStringLiteral("zhuangtai")), QStringLiteral("销售"));
            QCOMPARE(pos->fieldText(QStringLiteral("lyf")), QStringLiteral("59"));
            QCOMPARE(pos->fieldText(QStringLiteral("lfk")), QStringLiteral("100"));
            QCOMPARE(pos->fieldText(QStringLiteral("lzl")), QStringLiteral("41"));

            // A refund: 退货, the dish, cash paid out with "+".
            QTest::keyClick(entry(pos), Qt::Key_T);
            QCOMPARE(pos->fieldText(QStringLiteral("zhuangtai")), QStringLiteral("退货"));
            ringUp(pos, "201");
            refunded = payCash(pos, QStringLiteral("18"), [](Tform_jz* jz) {
                QCOMPARE(jz->edt_ys->text(), QStringLiteral("18"));
            });
            QVERIFY(refunded);
            QVERIFY(!pos->sheet().hasLines());
            QCOMPARE(pos->fieldText(QStringLiteral("zhuangtai")), QStringLiteral("销售"));
            // Esc leaves the empty screen.
            QTest::keyClick(entry(pos), Qt::Key_Escape);
            closed = !pos->isVisible();
        }();
        if (pos->isVisible()) pos->done(QDialog::Rejected);  // never left hanging
    });
    w.run(QStringLiteral("@pos"));
    QVERIFY(sold && refunded && closed);
    QVERIFY(env.messages.shown.isEmpty());
    QVERIFY(w.clockRunning());

    // ---- The database ------------------------------------------------------
    const QString saleNo = db::scalar(QStringLiteral("select sheetno from pos_payflow where fs=?"), {"销售"});
    const QString refundNo = db::scalar(QStringLiteral("select sheetno from pos_payflow where fs=?"), {"退货"});
    QCOMPARE(saleNo.size(), 14);
    QVERIFY(saleNo.startsWith(QStringLiteral("88") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))));
    QVERIFY(refundNo.size() == 14 && refundNo != saleNo);
    const QString today = db::dateText(QDate::currentDate());
    QCOMPARE(rows("select zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,moneycard,cardje,fs,hykno,ywyno,operid,zh,operdate"
                  " from pos_payflow order by fs desc"),
             (QStringList{"62|0|0|59|3|4|0|0|0|59|0|||销售|8001||1001|5|" + today,
                          "18|0|0|18|0|0|0|0|0|18|0|||退货|||1001||" + today}));
    QCOMPARE(db::query(QStringLiteral("select sheetno from pos_saleflow where sheetno=?"), {saleNo}).size(), 5);
    QCOMPARE(rows("select a.spno,a.spsl,a.spjj,a.spsj,a.hyj,a.yhj,a.jfz,a.sptj,a.idno,a.cdbz from pos_saleflow a,"
                  " pos_payflow b where a.sheetno=b.sheetno order by b.fs desc,a.idno"),
             (QStringList{"201|1|9|20|0|18|18|18|1|√", "301|1|0|38|0|38|38|0|2|√", "101|1|0|0|0|0|0|0|3|",
                          "202|1|0|0|0|0|0|0|4|√", "102|1|0|6|0|6|6|0|5|", "201|1|9|20|0|18|18|18|1|"}));
    // The member: 4 points (44 yuan at regular prices) and the total spent.
    QCOMPARE(rows("select dqjf,je from hyk_fen"), QStringList{"14|162"});

    // ---- The receipt and the kitchen ticket ----------------------------------
    const QStringList receipt = QStringList{"", "", "          Tolvane小馆", "", "<time>", "收款员：1001   桌号：5",
                                            QString(32, QLatin1Char('-')), "1.宫保鸡丁(原价:20)",
                                            "  201       1.00 * 18.00   18.00", "2.商务套餐(套菜)",
                                            "  301       1.00 * 38.00   38.00", "   拍黄瓜", "  101       1.00  份",
                                            "   米饭", "  202       1.00  份", "5.毛豆", "  102       1.00 * 6.00     6.00",
                                            "------------合  计--------------", "总计:62.00   项数:5.00", "免零:3.00",
                                            "实收:59.00", "------------支  付--------------", "收款:100.00",
                                            "找零:41.00", "", "会员卡:8001  累计积分:14.00", "本次积分:4.00",
                                            "谢谢惠顾"} +
                                blanks(5) + QStringList{"##########", ""};
    QCOMPARE(fileLines(saleReceipt, 4, "单号:" + saleNo + "   \\d\\d:\\d\\d:\\d\\d"), receipt);
    const QStringList ticket = QStringList{QString(32, QLatin1Char('*')), "", "<time>", "", "5桌   1份    宫保鸡丁", "",
                                           "5桌   1份    商务套餐(套菜)", "", "5桌   1份    米饭", "",
                                           QString(32, QLatin1Char('*'))} +
                               blanks(9) + QStringList{"##########", ""};
    QCOMPARE(fileLines(saleTicket, 2, QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")) +
                                          " \\d\\d:\\d\\d:\\d\\d"),
             ticket);
    // The refund's files: "(退单)", negative amounts, no kitchen ticket.
    const QByteArray refundReceipt = readFile(env.path("printsheet.txt"));
    const QStringList refund = QStringList{"", "", "          Tolvane小馆(退单)", "", "<time>", "收款员：1001   桌号：",
                                           QString(32, QLatin1Char('-')), "1.宫保鸡丁(原价:20)",
                                           "  201      -1.00 * 18.00  -18.00", "------------合  计--------------",
                                           "总计:18.00   项数:1.00", "实收:18.00", "------------支  付--------------",
                                           "收款:18.00", "找零:0.00", "", "谢谢惠顾"} +
                               blanks(5) + QStringList{"##########", ""};
    QCOMPARE(fileLines(refundReceipt, 4, "单号:" + refundNo + "   \\d\\d:\\d\\d:\\d\\d"), refund);
    QCOMPARE(readFile(env.path("cd.txt")), QByteArray("##########"));

    // ---- The printers ---------------------------------------------------------
    // Receipt printer: drawer, receipt, the kitchen ticket (jzcd 打印); then the
    // refund's drawer and receipt. No end line is ever printed.
    auto body = [](const QByteArray& file) { return file.left(file.size() - kEnd.size()); };
    QVERIFY(saleReceipt.endsWith(kEnd) && saleTicket.endsWith(kEnd) && refundReceipt.endsWith(kEnd));
    QVERIFY(printing::waitForPrinters(15000));
    QCOMPARE(readFile(env.path("lpt1.out")),
             kKick + body(saleReceipt) + body(saleTicket) + kKick + body(refundReceipt));
    // Kitchen printer: initialised and the ticket for the sale; the refund
    // sends the initialisation only.
    const QByteArray wantKitchen = kKitchenInit + body(saleTicket) + kKitchenInit;
    QCOMPARE(kitchen.read(int(wantKitchen.size())), wantKitchen);
    QVERIFY(!printing::receiptPending());
}

QTEST_MAIN(tst_endtoend)
#include "tst_endtoend.moc"
