// 前台销售时段分析 through the real window: one bar per hour with the amounts
// net of refunds, the dates as the title, hours in text order, a range
// without sales, a failing statement, and 导出 with text cells.
#include "../catalog/screenhelp.h"
#include "common/xlsexport.h"
#include "reports/timeslotwindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateEdit>
#include <QFile>

class tst_sd_fx : public QObject {
    Q_OBJECT
private slots:
    void bars_data();
    void bars();
    void exportAndFailure_data() { testdb::addRows(); }
    void exportAndFailure();
};

namespace {
// operdate holds only a day, so the hour each bar is built on can come only from the sheet number,
// e.g. 88261213101500 falls in hour 10.
bool sheet(const char* no, const char* fs, double ys, const char* day) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,ys,operdate,operid) values(?,?,?,?,'1')"),
                    {QString::fromLatin1(no), QString::fromUtf8(fs), ys, QString::fromLatin1(day)});
}

// Hour 10 holds a sale of 20 and a refund of 5, giving 15. The sale of 99 on the 12th falls in
// hour 09 and counts only when that day is in the range.
bool seed() {
    return sheet("88261213101500", "销售", 20, "2026-12-13") && sheet("88261213103000", "退货", 5, "2026-12-13") &&
           sheet("88261213080000", "销售", 10.5, "2026-12-13") && sheet("88261212090000", "销售", 99, "2026-12-12");
}

// "hour=amount" per bar, and the chart's title.
QStringList bars(QChart* chart) {
    QStringList out;
    const auto series = chart->series();
    // Any other chart shape yields a one-entry list that describes it, so the comparison fails
    // with a readable reason.
    if (series.size() != 1) return {"series: " + QString::number(series.size())};
    auto* s = qobject_cast<QBarSeries*>(series.first());
    auto* axis = s ? qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0)) : nullptr;
    if (!s || !axis || s->count() != 1) return {"no bar series"};
    // Hidden labels are added as an entry, so the comparison fails when the bars carry no values.
    if (!s->isLabelsVisible()) out << "labels hidden";
    QBarSet* set = s->barSets().first();
    // Categories and bar values are paired by index, and QString::number writes 15.0 as "15" and
    // 10.5 as "10.5".
    for (int i = 0; i < set->count(); ++i) out << axis->categories().value(i) + "=" + QString::number(set->at(i));
    return out;
}
}  // namespace

void tst_sd_fx::bars_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("bars");
    auto add = [](const char* name, const char* from, const char* to, QStringList bars) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(from) << QString::fromUtf8(to) << bars;
        }, name);
    };
    add("a refund is taken off its hour", "2026-12-13", "2026-12-13", {"08=10.5", "10=15"});
    // The hours come out in text order, "08", "09", "10".
    add("two days", "2026-12-12", "2026-12-13", {"08=10.5", "09=99", "10=15"});
    add("no sales", "2026-12-14", "2026-12-14", {});
}

void tst_sd_fx::bars() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, bars);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Tform_sd_fx w;
    QVERIFY(showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("前台销售时段分析"));
    QCOMPARE(w.chart()->title(), QStringLiteral("分析图"));
    control<QDateEdit>(&w, "dtp1")->setDate(QDate::fromString(from, Qt::ISODate));
    control<QDateEdit>(&w, "dtp2")->setDate(QDate::fromString(to, Qt::ISODate));
    press(&w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(::bars(w.chart()), bars);
    // The title becomes the two dates joined by " 至 ".
    QCOMPARE(w.chart()->title(), from + " 至 " + to);
    // The bars are drawn: red shows in the chart exactly when there are bars.
    const QImage shot = control<QWidget>(&w, "DBChart1")->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(Qt::red)) ++red;
    QCOMPARE(red > 100, !bars.isEmpty());
    // Each bar carries its value: dark label text inside the plot area.
    const QRect plot = w.chart()->plotArea().toRect().intersected(shot.rect());
    int dark = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (shot.pixelColor(x, y).lightness() < 80) ++dark;
    // More than 20 dark pixels per bar stand for the value labels, and none are expected with no
    // bars.
    QCOMPARE(dark > 20 * bars.size(), !bars.isEmpty());
}

void tst_sd_fx::exportAndFailure() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Tform_sd_fx w;
    QVERIFY(showActive(&w));
    // Exporting before any query opens no file.
    press(&w, "BitBtn3");  // nothing asked yet: nothing exported
    QVERIFY(env.openedFiles.isEmpty());
    control<QDateEdit>(&w, "dtp1")->setDate(QDate(2026, 12, 13));
    control<QDateEdit>(&w, "dtp2")->setDate(QDate(2026, 12, 13));
    press(&w, "BitBtn2");
    press(&w, "BitBtn3");
    const QString path = env.path(QStringLiteral("前台销售时段分析.xls"));
    QCOMPARE(env.openedFiles, QStringList({path}));
    xlsexport::Table expected;
    expected.sheetName = QStringLiteral("前台销售时段分析");
    expected.titles = QStringList{"小时", "销售金额"};
    expected.rows = {{"08", "10.5"}, {"10", "15"}};
    // Both columns are written as text cells, so the hour keeps its leading zero as "08".
    expected.numericColumns = {false, false};
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must equal, byte for byte, what xlsexport::build makes from the expected table.
    QCOMPARE(file.readAll(), xlsexport::build(expected));

    // A statement that fails is reported; the chart keeps its bars and title.
    QVERIFY(db::exec(QStringLiteral("drop table pos_payflow")));
    control<QDateEdit>(&w, "dtp1")->setDate(QDate(2026, 12, 12));
    press(&w, "BitBtn2");
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("查询没有完成：")), qPrintable(env.messages.last()));
    // The failed query leaves the chart as it was after the 2026-12-13 query, although dtp1 now
    // shows the 12th.
    QCOMPARE(::bars(w.chart()), QStringList({"08=10.5", "10=15"}));
    QCOMPARE(w.chart()->title(), QStringLiteral("2026-12-13 至 2026-12-13"));
}

QTEST_MAIN(tst_sd_fx)
#include "tst_sd_fx.moc"
