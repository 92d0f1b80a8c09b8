// A year of sale lines in the sale-line query window, on both engines: the
// first rows are on screen and the window keeps handling events (a timer
// fires, the list grows) while the rest is read, the footer holds the exact
// totals once every line is there, and closing the window while it reads
// stops the reading and then closes it.
#include "db/db.h"
#include "reports/querygrid.h"
#include "reports/salequerywindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDateEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kSheets = 2700;  // 5 lines each: several blocks of rows
constexpr int kLines = 5;

QString cents(qint64 c) {
    return QStringLiteral("%1%2.%3")
        .arg(c < 0 ? "-" : "")
        .arg(qAbs(c) / 100)
        .arg(qAbs(c) % 100, 2, 10, QLatin1Char('0'));
}

// Thousands separators as the footer writes them.
QString money(qint64 c) {
    QString t = cents(c);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative) t.remove(0, 1);
    for (int i = int(t.indexOf(QLatin1Char('.'))) - 3; i > 0; i -= 3) t.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + t : t;
}

struct Totals {
    qint64 quantity = 0, amount = 0, discount = 0;  // quantity in units, the others in cents
};

// kSheets receipts spread over 2025 (every tenth a refund) and one receipt
// on the day before, outside the period. The totals of the year's lines.
bool year(Totals* totals) {
    db::Transaction t;
    const QDate first(2025, 1, 1);
    for (int i = 0; i <= kSheets; ++i) {
        const bool outside = i == kSheets;
        const QDate day = outside ? first.addDays(-1) : first.addDays(i % 365);
        const QString sheetno = QStringLiteral("88") + day.toString(QStringLiteral("yyMMdd")) +
                                QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        const bool refund = i % 10 == 9;
        if (!db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,operid,operdate,ys) values(?,?,'01',?,0)"),
                      {sheetno, refund ? QStringLiteral("退货") : QStringLiteral("销售"), db::dateText(day)}))
            return false;
        for (int j = 1; j <= kLines; ++j) {
            const int quantity = 1 + (i + j) % 3;
            const qint64 price = 1000 + (i * 7 + j * 13) % 2000;
            const qint64 paid = price - (i + j) % 50;
            if (!db::exec(QStringLiteral("insert into pos_saleflow(sheetno,idno,spno,spsl,spsj,yhj,jfz)"
                                         " values(?,?,'1001',?,?,?,0)"),
                          {sheetno, j, quantity, cents(price), cents(paid)}))
                return false;
            if (outside) continue;
            const int sign = refund ? -1 : 1;
            totals->quantity += sign * quantity;
            totals->amount += sign * quantity * paid;
            totals->discount += sign * quantity * (price - paid);
        }
    }
    return t.commit();
}

int columnOf(Tform_sale_cx& w, const char* title) {
    QAbstractItemModel* m = w.grid()->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title)) return c;
    return -1;
}

void setYear(Tform_sale_cx& w) {
    w.dtp1->setDate(QDate(2025, 1, 1));
    w.dtp2->setDate(QDate(2025, 12, 31));
}

}  // namespace

class tst_salequeryload : public QObject {
    Q_OBJECT
private slots:
    void answersWhileReading_data() { testdb::addRows(); }
    void answersWhileReading();
    void closedWhileReading_data() { testdb::addRows(); }
    void closedWhileReading();
};

void tst_salequeryload::answersWhileReading() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Totals expected;
    QVERIFY(year(&expected));
    const int total = kSheets * kLines;
    Tform_sale_cx w;
    w.show();
    setYear(w);

    int firstShown = -1;
    bool firstWhileReading = false;
    connect(&w, &Tform_sale_cx::firstRowsShown, this, [&] {
        firstShown = w.grid()->rows();
        firstWhileReading = w.loading();
    });
    // A timer stands for the user: it must fire while the list is read, and
    // see the list grow on screen.
    int ticksWhileReading = 0;
    QList<int> shownAtTicks;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] {
        if (!w.loading()) return;
        ++ticksWhileReading;
        shownAtTicks << w.grid()->rows();
    });
    timer.start();
    QVERIFY(w.search());
    timer.stop();

    QVERIFY(firstWhileReading);
    QVERIFY2(firstShown >= 20 && firstShown < total, qPrintable(QString::number(firstShown)));
    QVERIFY(ticksWhileReading > 0);
    QVERIFY(shownAtTicks.first() < total);
    QVERIFY(shownAtTicks.last() > shownAtTicks.first());  // the list grew while it was read
    QVERIFY(!w.loading());

    QCOMPARE(w.grid()->rows(), total);
    QCOMPARE(w.rows().size(), total);
    const QStringList footer = w.grid()->footerTexts();
    QCOMPARE(footer[columnOf(w, "数量")], money(expected.quantity * 100));
    QCOMPARE(footer[columnOf(w, "金额")], money(expected.amount));
    QCOMPARE(footer[columnOf(w, "折扣金额")], money(expected.discount));
    // A second query after the first lists the same.
    QVERIFY(w.search());
    QCOMPARE(w.grid()->rows(), total);
}

void tst_salequeryload::closedWhileReading() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Totals expected;
    QVERIFY(year(&expected));
    QPointer<Tform_sale_cx> w = new Tform_sale_cx;
    w->show();
    setYear(*w);
    bool closedWhileReading = false;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] {
        if (!w || !w->loading() || closedWhileReading) return;
        closedWhileReading = true;
        w->close();
    });
    timer.start();
    QVERIFY(!w->search());  // stopped: no list, no message
    timer.stop();
    QVERIFY(closedWhileReading);
    QVERIFY(!w.isNull());  // the window outlives the reading it stopped
    QCOMPARE(w->rows().size(), 0);
    QCOMPARE(w->grid()->rows(), 0);
    // Then it closes.
    QTRY_VERIFY(w.isNull());
}

QTEST_MAIN(tst_salequeryload)
#include "tst_salequeryload.moc"
