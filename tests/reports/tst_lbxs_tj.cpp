// 类别销售统计 through the real window: categories with their shares, the
// payment boxes, refunds, the time presets, a window without sales, the
// shared sort toggle and the 对账单 printout byte for byte.
#include "../catalog/screenhelp.h"
#include "../frontdesk/deadprinters.h"
#include "common/gbk.h"
#include "devices/printers.h"
#include "devices/printqueue.h"
#include "reports/categorysaleswindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimeEdit>

class tst_lbxs_tj : public QObject {
    Q_OBJECT
private slots:
    void statistics_data();
    void statistics();
    void sortedPrintout_data() { testdb::addRows(); }
    void sortedPrintout();
    void deadPrinter_data() { testdb::addRows(); }
    void deadPrinter();
};

namespace {
// grid is declared after w, so w already exists when the initializer looks up DBGrid1.
struct Window {
    Tform_lbxs_tj w;
    ResultGrid* grid = control<ResultGrid>(&w, "DBGrid1");

    // Gives one string per row, with the cells in the grid's column order joined by '|'; empty
    // cells show as adjacent bars, as in "合计:||||||".
    QStringList shown() const {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r) {
            QStringList cells;
            for (const GridColumn& c : grid->gridColumns()) cells << grid->value(r, c.field);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // 合计 免零合计 实收 欠款 信用卡 储值卡 礼券 面券 现金
    QString boxes() {
        QStringList out;
        for (const char* n : {"Edit1", "Edit2", "Edit3", "edt_qk", "edt_xyk", "edt_czk", "edt_lj", "edt_mj", "edt_xj"})
            out << control<QLineEdit>(&w, n)->text();
        return out.join(QLatin1Char('|'));
    }
    // Sets both dates to the same day; an empty preset leaves the combo as it is.
    void choose(const QString& day, const QString& preset) {
        control<QDateEdit>(&w, "dtp1")->setDate(QDate::fromString(day, Qt::ISODate));
        control<QDateEdit>(&w, "dtp2")->setDate(QDate::fromString(day, Qt::ISODate));
        auto* combo = control<QComboBox>(&w, "ComboBox1");
        if (!preset.isEmpty()) {
            // Picking another entry first ensures the preset is a real change, since QComboBox
            // emits no change signal when the index stays the same.
            combo->setCurrentText(preset == QStringLiteral("中午") ? QStringLiteral("晚上") : QStringLiteral("中午"));
            combo->setCurrentText(preset);
        }
    }
};

// Adds a sale line: quantity, price yhj and cost spjj, in category slot idno.
bool line(const char* sheet, const char* spno, int idno, double qty, double price, double cost) {
    return db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,yhj,spjj,idno) values(?,?,?,?,?,?)"),
                    {QString::fromLatin1(sheet), QString::fromLatin1(spno), qty, price, cost, idno});
}

// Adds a receipt header: receivable ys, ml, lkje and cash xj, booked to operator 1.
bool sheet(const char* no, const char* fs, double ys, double ml, double lkje, double xj) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,ys,ml,lkje,xj,operid) values(?,?,?,?,?,?,'1')"),
                    {QString::fromLatin1(no), QString::fromUtf8(fs), ys, ml, lkje, xj});
}

// Replaces the server row so 小店 heads the printout, and adds two categories, two dishes and four
// sheets.
bool seed() {
    return db::exec(QStringLiteral("delete from server")) && db::exec(QStringLiteral("insert into server(dm) values('小店')")) &&
           db::exec(QStringLiteral("insert into splb_info(lbno,lbmc) values('1','凉菜'),('2','热菜')")) &&
           db::exec(QStringLiteral("insert into spxx_info(spno,spmc,lbno) values('101','拍黄瓜','1'),('201','鱼香肉丝','2')")) &&
           sheet("88261213100000", "销售", 50, 0, 0, 50) && line("88261213100000", "101", 1, 2, 10, 4) &&
           line("88261213100000", "201", 2, 1, 30, 12) &&
           sheet("88261213110000", "退货", 10, 0, 0, 10) && line("88261213110000", "101", 1, 1, 10, 4) &&
           // A dish no longer on the menu is left out.
           sheet("88261213120000", "销售", 10, 0.5, 9.5, 0) && line("88261213120000", "999", 1, 1, 5, 1) &&
           line("88261213120000", "101", 2, 0.5, 10, 4) &&
           sheet("88261213235800", "销售", 30, 0, 0, 30) && line("88261213235800", "201", 1, 1, 30, 12);
}
}  // namespace

void tst_lbxs_tj::statistics_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("boxes");
    auto add = [](const char* name, const char* day, const char* preset, QStringList rows, const char* boxes) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(day) << QString::fromUtf8(preset) << rows
                                           << QString::fromUtf8(boxes);
        }, name);
    };
    // 凉菜: 2×10 − 1×10 refund + 0.5×10 = 15, cost 8 − 4 + 2 = 6; 热菜 is 30 and 12. Shares are 15/45
    // = 33.3%. Cash is 50 − 10 = 40, and 信用卡 is the 9.5 lkje.
    add("全天 leaves out 23:58, a refund lowers its category", "2026-12-13", "全天",
        {"1|凉菜|15|6|9|33.3%|33.3%", "2|热菜|30|12|18|66.7%|66.7%", "合计:||45|18|27|100.0%|100.0%"},
        "45|0.5|44.5|0|9.5|0|0|0|40");
    // With the 23:58 sheet included, 热菜 doubles to 60 and cash rises to 70.
    add("opening times take the whole day", "2026-12-13", "",
        {"1|凉菜|15|6|9|20.0%|20.0%", "2|热菜|60|24|36|80.0%|80.0%", "合计:||75|30|45|100.0%|100.0%"},
        "75|0.5|74.5|0|9.5|0|0|0|70");
    add("晚上 holds nothing before 16:00", "2026-12-13", "晚上", {"合计:||||||"}, "0|0|0|0|0|0|0|0|0");
    add("a day without sales", "2026-12-14", "", {"合计:||||||"}, "0|0|0|0|0|0|0|0|0");
}

void tst_lbxs_tj::statistics() {
    QFETCH(QString, day);
    QFETCH(QString, preset);
    QFETCH(QStringList, rows);
    QFETCH(QString, boxes);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("类别销售统计"));
    f.choose(day, preset);
    press(&f.w, "sp_sh");
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(f.shown(), rows);
    QCOMPARE(f.boxes(), boxes);
    // After a query the current row is the last one, the totals row.
    QCOMPARE(f.grid->currentRowIndex(), rows.size() - 1);
}

void tst_lbxs_tj::sortedPrintout() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    const QString out = env.path(QStringLiteral("receipt.prn"));
    devices::setReceiptTarget(out);
    Window f;
    QVERIFY(showActive(&f.w));
    f.choose("2026-12-13", "全天");
    press(&f.w, "sp_sh");
    // One toggle for every title: ascending, then descending.
    QHeaderView* header = f.grid->horizontalHeader();
    // Two clicks on the third column sort ascending and then descending.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(f.shown().first(), QStringLiteral("合计:||45|18|27|100.0%|100.0%"));
    press(&f.w, "BitBtn2");
    QVERIFY(devices::PrintQueue::instance().waitIdle(5000));
    const QString dash(32, '-');
    // The printout follows the grid's sorted order, with 热菜 30 before 凉菜 15, and it includes 免零
    // 0.5 and 应收 44.5.
    QStringList lines{"", "", "", "", "", QString(11, ' ') + "小店对账单", "",
                      "日期:  2026-12-13 08:00:00", "     至2026-12-13 23:55:00", "  菜品类别        销售金额     ", dash,
                      dash, "  合计:            45", "  热菜             30", "  凉菜             15",
                      "  免零:            0.5", dash, "  应收:            44.5", "-------------付款---------------",
                      "  信用卡:9.5", "    现金:40"};
    // Eleven empty lines follow the cash line.
    for (int i = 0; i < 11; ++i) lines << QString();
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared as GBK bytes, with CRLF after every line, including the last.
    QCOMPARE(file.readAll(), gbk::encode(lines.join("\r\n") + "\r\n"));
    QCOMPARE(env.messages.texts(), QStringList());
}

// A receipt printer that never accepts: the window does not wait, and the
// failure is told in Chinese when the print queue gives up.
void tst_lbxs_tj::deadPrinter() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    NeverAcceptingPrinter printer;
    QVERIFY(printer.ok());
    devices::setReceiptTarget(printer.target());
    Window f;
    QVERIFY(showActive(&f.w));
    f.choose("2026-12-13", "全天");
    press(&f.w, "sp_sh");
    press(&f.w, "BitBtn2");
    // Right after the press no message has appeared yet, so printing does not block the window.
    QCOMPARE(env.messages.texts(), QStringList());
    // Waits up to 8000 ms for exactly one message, which comes when the print queue gives up.
    QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 1, 8000);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("对账单没有打印出来：")), qPrintable(env.messages.last()));
    // The message must not carry the English "timed out" text through to the user.
    QVERIFY2(!env.messages.last().contains(QStringLiteral("timed out"), Qt::CaseInsensitive), qPrintable(env.messages.last()));
}

QTEST_MAIN(tst_lbxs_tj)
#include "tst_lbxs_tj.moc"
