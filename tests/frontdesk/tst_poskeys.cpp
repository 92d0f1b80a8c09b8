// The cashier screen's print keys: X prints the bill, B the last kitchen
// ticket on the receipt printer, P opens the drawer.
#include "app/screens.h"
#include "common/gbk.h"
#include "devices/printers.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printactions.h"
#include "frontdesk/printing.h"
#include "menufixture.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

namespace {

// What the printer got once the print queue is done; its notices delivered.
QByteArray readAll(const QString& path) {
    printing::waitForPrinters(15000);
    QCoreApplication::processEvents();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class tst_poskeys : public QObject {
    Q_OBJECT
private slots:
    void printKeys_data() { testdb::addRows(); }
    void printKeys();
};

void tst_poskeys::printKeys() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category(QStringLiteral("1"), QStringLiteral("热菜"), QStringLiteral("1"));
    menu::dish(QStringLiteral("101"), QStringLiteral("宫保鸡丁"), QStringLiteral("18"), QStringLiteral("1"));
    const QString printer = env.path(QStringLiteral("receipt-printer.bin"));
    devices::setReceiptTarget(printer);

    const screens::Entry* e = screens::find(QStringLiteral("Tform_pos"));
    QVERIFY(e);
    std::unique_ptr<Tform_pos> pos(qobject_cast<Tform_pos*>(e->make(nullptr)));
    QVERIFY(pos);
    pos->show();
    QApplication::processEvents();
    auto* entry = pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno"));
    QTest::keyClicks(entry, QStringLiteral("101"));
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(pos->sheet().lines().value(0).value(1), QStringLiteral("101"));

    // P: exactly the drawer kick.
    QTest::keyClick(entry, Qt::Key_P);
    QCOMPARE(readAll(printer), QByteArray("\x1b\x70\x00\x3c\xc8\x07", 6));

    // X: the bill of the sheet on the screen.
    QFile::remove(printer);
    QTest::keyClick(entry, Qt::Key_X);
    const QByteArray bill = readAll(printer);
    QVERIFY(bill.contains(gbk::encode(QStringLiteral("宫保鸡丁"))));
    QCOMPARE(bill, printing::BillBytes(pos->sheet().lines(), pos->sheetHeader()).replace("##########\r\n", ""));

    // B without a kitchen ticket file prints nothing; with one, its lines.
    QFile::remove(printer);
    env.messages.clear();
    QTest::keyClick(entry, Qt::Key_B);
    QVERIFY(env.messages.shown.isEmpty());
    QVERIFY(readAll(printer).isEmpty());
    {
        QFile cd(env.path(QStringLiteral("cd.txt")));
        QVERIFY(cd.open(QIODevice::WriteOnly));
        cd.write(gbk::encode(QStringLiteral("桌号:8\r\n宫保鸡丁  1\r\n##########\r\n")));
    }
    QTest::keyClick(entry, Qt::Key_B);
    QVERIFY(readAll(printer).contains(gbk::encode(QStringLiteral("宫保鸡丁  1"))));
    QVERIFY(env.messages.shown.isEmpty());
    // A receipt printer that cannot be opened: B, X and P each say so, once
    // the printer has failed.
    const QString dead = env.path(QStringLiteral("no/such/printer"));
    devices::setReceiptTarget(dead);
    for (int key : {Qt::Key_B, Qt::Key_X, Qt::Key_P}) QTest::keyClick(entry, key);
    QVERIFY(readAll(dead).isEmpty());
    // The failures wait on the cashier screen's notice line, not in boxes.
    QVERIFY(env.messages.shown.isEmpty());
    auto* bar = pos->findChild<printactions::NoticeBar*>(QStringLiteral("printNotice"));
    QVERIFY(bar);
    const QStringList shown = bar->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 3);
    for (const QString& m : shown) QVERIFY2(m.contains(dead), qPrintable(m));
    QCOMPARE(pos->sheet().lines().size(), 1);  // printing never touches the sheet
}

QTEST_MAIN(tst_poskeys)
#include "tst_poskeys.moc"
