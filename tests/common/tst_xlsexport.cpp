// The spreadsheet export of the list windows: the .xls files are read back
// with independent readers (python3-xlrd, and LibreOffice when installed), so
// a record the writer gets wrong shows up as a file others cannot read.
#include "common/desktop.h"
#include "common/gridexport.h"
#include "common/xlsexport.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using Rows = QVector<QStringList>;
// Registering Table lets a whole table be stored in a data row and fetched with QFETCH.
Q_DECLARE_METATYPE(xlsexport::Table)

namespace {

// Prints every sheet of a workbook as JSON: per cell null (empty), {"s": text}
// or {"n": number}, plus whether the first cell of the sheet is bold, and
// whatever xlrd complained about while reading.
const char* kReader = R"PY(
import io, json, sys, xlrd
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, formatting_info=True)
out = {"codepage": book.codepage, "biff": book.biff_version, "sheets": []}
for sh in book.sheets():
    rows = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                row.append({"s": cell.value})
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                row.append({"n": cell.value})
            else:
                row.append({"other": repr(cell.value)})
        rows.append(row)
    bold = []
    for r in range(sh.nrows):
        xf = book.xf_list[sh.cell_xf_index(r, 0)] if sh.ncols else None
        bold.append(bool(xf and book.font_list[xf.font_index].bold))
    out["sheets"].append({"name": sh.name, "rows": rows, "bold": bold})
out["log"] = log.getvalue()
json.dump(out, sys.stdout)
)PY";

// Runs the system Python with a bare "import xlrd". The exit code is 0 only when the module
// imports; READ_BACK uses this to require the reader before reading.
bool haveXlrd() {
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")}) == 0;
}

// One sheet as read back, in the compact text form that the expected Rows are written in.
struct Sheet {
    QString name;
    Rows rows;  // cells as "s:text", "n:number" or "" (empty); trailing empties cut
    // One flag per row: true when the row's first cell uses a bold font. Titles and footer must be
    // bold, data rows not.
    QVector<bool> bold;
};

// The result of one read-back. ok stays false, and failure holds the reader's stderr, when the
// reader times out or exits nonzero.
struct Book {
    bool ok = false;
    QString failure;
    // The code page and BIFF version as xlrd reports them. READ_BACK requires fixed values for
    // both.
    int codepage = 0;
    int biff = 0;
    QString log;
    QVector<Sheet> sheets;
};

QString numberText(double v) { return QString::number(v, 'g', 15); }

Book readBack(const QString& path) {
    Book b;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // Waits up to two minutes; a timeout or a nonzero exit counts as a failed read.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        b.failure = QString::fromUtf8(p.readAllStandardError());
        return b;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    b.codepage = o.value("codepage").toInt();
    b.biff = o.value("biff").toInt();
    b.log = o.value("log").toString();
    for (const QJsonValue& sv : o.value("sheets").toArray()) {
        const QJsonObject so = sv.toObject();
        Sheet s;
        s.name = so.value("name").toString();
        for (const QJsonValue& rv : so.value("rows").toArray()) {
            QStringList row;
            for (const QJsonValue& cv : rv.toArray()) {
                const QJsonObject c = cv.toObject();
                // Null is tested before the object's keys because toObject on null gives an empty
                // object. An empty cell becomes an empty string.
                if (cv.isNull()) row << QString();
                else if (c.contains("s")) row << "s:" + c.value("s").toString();
                else if (c.contains("n")) row << "n:" + numberText(c.value("n").toDouble());
                else row << "other:" + c.value("other").toString();
            }
            while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
            s.rows.append(row);
        }
        // The bold flags line up with rows by index.
        for (const QJsonValue& v : so.value("bold").toArray()) s.bold << v.toBool();
        b.sheets.append(s);
    }
    b.ok = true;
    return b;
}

// Declares a const Book under the given name in the caller's scope, so each test can use it only
// once per name. It fails the test on a reader error, on any xlrd warning, or on an unexpected
// code page or BIFF version.
#define READ_BACK(book, path)                                                     \
    REQUIRE_INSTALLED(haveXlrd(), "python3-xlrd");                                  \
    const Book book = readBack(path);                                               \
    QVERIFY2(book.ok, qPrintable(book.failure));                                    \
    QVERIFY2(!book.log.contains("WARNING"), qPrintable(book.log));                  \
    QCOMPARE(book.codepage, 1200);                                                  \
    QCOMPARE(book.biff, 80)

// Repeats piece and cuts the result to exactly chars QString units. For example, repeated("abc",
// 5000) has 1666 full copies and ends in "ab".
QString repeated(const QString& piece, int chars) {
    QString s;
    while (s.size() < chars) s += piece;
    return s.left(chars);
}

}  // namespace

class tst_xlsexport : public QObject {
    Q_OBJECT
private slots:
    void cellsReadBack_data();
    void cellsReadBack();
    void stringTableSpansRecords_data();
    void stringTableSpansRecords();
    void manyStringsAndLongTexts();
    void longTableContinuesOnNextSheet();
    void replacesOldFile();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void tooManyColumnsIsRefused();
    void libreOfficeOpensIt();

    void exportViewWritesWhatTheGridShows_data();
    void exportViewWritesWhatTheGridShows();
    void exportFailureWarnsAndShowsHeaders();
    void exportWithoutProgramToOpenIt();
};

// Each row pairs a Table with the Rows that xlrd must read back, in Sheet's "s:"/"n:" form.
void tst_xlsexport::cellsReadBack_data() {
    QTest::addColumn<xlsexport::Table>("table");
    QTest::addColumn<Rows>("expected");

    xlsexport::Table dishes;
    dishes.sheetName = "菜品销售汇总报表";
    dishes.titles = {"菜品编号", "菜品名称", "数量", "金额"};
    dishes.rows = {{"00012", "宫保鸡丁", "2", "36.5"}, {"1001", "鱼香肉丝", "-1", "-18"}};
    dishes.footer = {"合计", "", "1", "18.5"};
    // Column 0 is marked not numeric, so the code "00012" stays text. The other columns turn plain
    // decimals into numbers, and the footer's empty cell reads back empty.
    dishes.numericColumns = {false, true, true, true};
    QTest::newRow("codes stay text, amounts are numbers, footer")
        << dishes
        << Rows{{"s:菜品编号", "s:菜品名称", "s:数量", "s:金额"},
                {"s:00012", "s:宫保鸡丁", "n:2", "n:36.5"},
                {"s:1001", "s:鱼香肉丝", "n:-1", "n:-18"},
                {"s:合计", "", "n:1", "n:18.5"}};

    xlsexport::Table looks;
    looks.titles = {"值"};
    // The expected list sets the line. Plain decimals with no leading zero, sign or exponent
    // become numbers, and so does the 15-digit integer. The 16-digit ones stay text, as do "007",
    // "1e3", ".5", "12.", grouped digits, spaces, a plus sign, full-width digits, units and dates.
    const QStringList texts = {"0.5", "0", "-0.25", "12.50", "123456789012345", "0.000000000000001",
                               "007", "00012", "-01", "1e3", ".5", "12.", "1,000", " 12", "+4", "-",
                               "1234567890123456", "6222020200112233", "１２", "12元", "2024-01-05"};
    for (const QString& t : texts) looks.rows.append({t});
    QTest::newRow("only plain decimals become numbers")
        << looks
        << Rows{{"s:值"}, {"n:0.5"}, {"n:0"}, {"n:-0.25"}, {"n:12.5"}, {"n:123456789012345"},
                {"n:1e-15"}, {"s:007"}, {"s:00012"}, {"s:-01"}, {"s:1e3"}, {"s:.5"}, {"s:12."},
                {"s:1,000"}, {"s: 12"}, {"s:+4"}, {"s:-"}, {"s:1234567890123456"},
                {"s:6222020200112233"}, {"s:１２"}, {"s:12元"}, {"s:2024-01-05"}};

    // An empty title reads back empty, short rows are not padded, and the empty data row reads
    // back as an empty row.
    xlsexport::Table holes;
    holes.titles = {"卡号", "", "余额"};
    holes.rows = {{"", "张三", ""}, {"A01"}, {}, {"", "", "5"}};
    QTest::newRow("empty cells, short rows, empty row")
        << holes << Rows{{"s:卡号", "", "s:余额"}, {"", "s:张三"}, {"s:A01"}, {}, {"", "", "n:5"}};

    // Without titles the first data row comes first and must not be bold.
    xlsexport::Table bare;
    bare.rows = {{"只有数据", "3"}};
    QTest::newRow("no titles") << bare << Rows{{"s:只有数据", "n:3"}};

    // The same text appears in titles and data cells; every occurrence must read back intact.
    xlsexport::Table repeatedTexts;
    repeatedTexts.titles = {"收银员", "付款方式"};
    repeatedTexts.rows = {{"001", "现金"}, {"001", "会员卡"}, {"002", "现金"}, {"收银员", "现金"}};
    QTest::newRow("repeated texts share one string")
        << repeatedTexts
        << Rows{{"s:收银员", "s:付款方式"}, {"s:001", "s:现金"}, {"s:001", "s:会员卡"}, {"s:002", "s:现金"},
                {"s:收银员", "s:现金"}};

    // The sheet name holds characters that sheet names may not contain. The cells hold a newline,
    // a tab, quotes, and characters outside the Basic Multilingual Plane, which are stored as
    // surrogate pairs.
    xlsexport::Table odd;
    odd.sheetName = "a/b:c[1]*?";
    odd.rows = {{"line1\nline2", "tab\there", "quote\"'", "𠀀😀"}};
    QTest::newRow("odd characters") << odd << Rows{{"s:line1\nline2", "s:tab\there", "s:quote\"'", "s:𠀀😀"}};
}

void tst_xlsexport::cellsReadBack() {
    QFETCH(xlsexport::Table, table);
    QFETCH(Rows, expected);
    TestEnv env;
    // A non-ASCII file name checks that the path passes through unchanged.
    const QString path = env.path("表.xls");
    QString error;
    QVERIFY2(xlsexport::write(path, table, &error), qPrintable(error));
    READ_BACK(book, path);
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].rows, expected);
    // QVector::value returns false out of range, so a missing row fails these checks instead of
    // crashing. The first data row sits at index 1 when titles precede it.
    if (!table.titles.isEmpty()) QVERIFY(book.sheets[0].bold.value(0));
    if (!table.footer.isEmpty()) QVERIFY(book.sheets[0].bold.last());
    if (table.rows.size() > 0) QVERIFY(!book.sheets[0].bold.value(table.titles.isEmpty() ? 0 : 1));
    // The sheet carries the name it was given, as far as Excel allows.
    if (table.sheetName == "菜品销售汇总报表") QCOMPARE(book.sheets[0].name, table.sheetName);
    else if (table.sheetName.isEmpty()) QCOMPARE(book.sheets[0].name, QString("Sheet1"));
    else {
        // For a name that had to change, only the outcome is checked: none of the forbidden
        // characters and at most 31 characters.
        for (QChar c : QString("[]:*?/\\")) QVERIFY(!book.sheets[0].name.contains(c));
        QVERIFY(book.sheets[0].name.size() <= 31);
    }
}

// The shared string table is cut into records of 8224 bytes. The first record
// holds 8216 bytes of strings; a string of n characters takes 3 + 2n bytes.
// Each case puts the end of the first string at a different distance from
// the end of the record, so the next string's header lands exactly at the
// border, or there is room for the header but not a character, or a string is
// cut in the middle (right where a surrogate pair sits, in one case).
void tst_xlsexport::stringTableSpansRecords_data() {
    QTest::addColumn<QString>("first");
    const QString han = QString::fromUtf8("汉");
    const QString pair = QString::fromUtf8("𠀀");
    QTest::newRow("next string fits exactly") << repeated(han, 4104);  // leaves 5: header + 1 char
    QTest::newRow("room for a header only") << repeated(han, 4105);     // leaves 3
    QTest::newRow("one byte left") << repeated(han, 4106);              // leaves 1
    // 4107 characters need 3 + 8214 bytes, one character more than the 8216 the record holds. The
    // first string itself crosses the border, with one byte left unused.
    QTest::newRow("first string cut, one byte left") << repeated(han, 4107);
    QTest::newRow("first string cut far") << repeated(han, 6000);
    // 3 + 4105 × 2 = 8213 bytes leave 3. The high surrogate fits, and the low one falls into the
    // next record.
    QTest::newRow("pair across the border") << repeated(han, 4105) + pair + repeated(han, 10);
    // 3 + 4104 × 2 = 8211 bytes leave 5, so the whole 4-byte pair fits before the border.
    QTest::newRow("pair before the border") << repeated(han, 4104) + pair + repeated(han, 10);
    QTest::newRow("latin text") << repeated("abc", 5000);
}

void tst_xlsexport::stringTableSpansRecords() {
    QFETCH(QString, first);
    TestEnv env;
    xlsexport::Table t;
    const QString second = QString::fromUtf8("短");
    // The third string alone needs 3 + 18000 bytes, more than two full records, so it continues
    // across several more borders.
    const QString third = repeated(QString::fromUtf8("长文本"), 9000);
    // The second row repeats the first row's strings, so texts written after the border are looked
    // up again.
    t.rows = {{first, second, third}, {"尾", second, first}};
    const QString path = env.path("边界.xls");
    QString error;
    QVERIFY2(xlsexport::write(path, t, &error), qPrintable(error));
    READ_BACK(book, path);
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].rows,
             (Rows{{"s:" + first, "s:" + second, "s:" + third}, {"s:尾", "s:" + second, "s:" + first}}));
}

void tst_xlsexport::manyStringsAndLongTexts() {
    TestEnv env;
    xlsexport::Table t;
    t.sheetName = "前台菜品销售查询";
    t.titles = {"单号", "菜品名称", "备注", "金额"};
    Rows expected{{"s:单号", "s:菜品名称", "s:备注", "s:金额"}};
    const QString longText = repeated(QString::fromUtf8("加辣不要葱，打包带走。"), 40000);  // beyond a cell's limit
    // 4000 rows of mostly distinct texts make the shared string table span many records.
    for (int i = 0; i < 4000; ++i) {
        // Each row gets a 14-digit text such as "88240105120000". Its column is not numeric, so it
        // must stay text.
        const QString sheet = QString("88%1").arg(240105120000LL + i);
        const QString name = QString::fromUtf8("招牌菜%1号").arg(i % 700);
        const QString note = i % 3 == 0 ? repeated(QString::fromUtf8("微辣"), 1 + i % 37) : QString();
        const QString amount = QString::number(i % 50) + ".5";
        t.rows.append({sheet, name, note, amount});
        QStringList row{"s:" + sheet, "s:" + name, note.isEmpty() ? QString() : "s:" + note, "n:" + amount};
        expected.append(row);
    }
    t.rows.append({"长备注", "", longText});
    // The read-back keeps 32767 characters of the long note, the cell limit.
    expected.append({"s:长备注", "", "s:" + longText.left(32767)});
    t.footer = {"合计", "", "", "99999.5"};
    expected.append({"s:合计", "", "", "n:99999.5"});
    t.numericColumns = {false, false, false, true};
    const QString path = env.path("前台菜品销售查询.xls");
    QString error;
    QVERIFY2(xlsexport::write(path, t, &error), qPrintable(error));
    READ_BACK(book, path);
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].name, t.sheetName);
    QCOMPARE(book.sheets[0].rows.size(), expected.size());
    // Compares row by row, so a failure names the first row that differs instead of dumping the
    // whole table.
    for (qsizetype r = 0; r < expected.size(); ++r) QCOMPARE(book.sheets[0].rows[r], expected[r]);
}

void tst_xlsexport::longTableContinuesOnNextSheet() {
    TestEnv env;
    xlsexport::Table t;
    // The name is longer than 31 characters, so both sheets' names have to be cut, and the second
    // also gets its " (2)" suffix.
    t.sheetName = "一个很长很长很长很长很长很长很长很长很长很长很长的窗口标题";
    t.titles = {"序号", "名称"};
    // 70000 rows are more than one sheet can hold, so the writer must continue on a second sheet.
    const int n = 70000;
    for (int i = 0; i < n; ++i) t.rows.append({QString::number(i + 1), QString::fromUtf8("行%1").arg(i + 1)});
    t.footer = {"合计", QString::number(n)};
    const QString path = env.path("长表.xls");
    QString error;
    QVERIFY2(xlsexport::write(path, t, &error), qPrintable(error));
    READ_BACK(book, path);
    QCOMPARE(book.sheets.size(), 2);
    // Every sheet starts with the titles; the rows follow on in order and the
    // footer closes the last sheet.
    QStringList titles{"s:序号", "s:名称"};
    // next is the data row expected next, counted across sheets. After row n only the footer may
    // follow, as the last row of the last sheet, which leaves next at n + 2.
    int next = 1;
    for (const Sheet& s : book.sheets) {
        // 65536 rows is the most a sheet may hold.
        QVERIFY(s.rows.size() <= 65536);
        QCOMPARE(s.rows.first(), titles);
        for (qsizetype r = 1; r < s.rows.size(); ++r) {
            if (next > n) {
                QCOMPARE(s.rows[r], (QStringList{"s:合计", "n:" + QString::number(n)}));
                QCOMPARE(r, s.rows.size() - 1);
                QCOMPARE(&s, &book.sheets.last());
                ++next;
                continue;
            }
            QCOMPARE(s.rows[r], (QStringList{"n:" + QString::number(next), "s:" + QString::fromUtf8("行%1").arg(next)}));
            ++next;
        }
    }
    QCOMPARE(next, n + 2);
    QVERIFY(book.sheets[0].name.size() <= 31);
    QVERIFY(book.sheets[1].name.size() <= 31);
    QVERIFY(book.sheets[1].name.endsWith(" (2)"));
    QVERIFY(book.sheets[0].name != book.sheets[1].name);
}

void tst_xlsexport::replacesOldFile() {
    TestEnv env;
    const QString path = env.path("特价管理.xls");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is larger than the new one, so leftover bytes at the end would corrupt the
        // read-back.
        old.write(QByteArray(100000, 'x'));  // longer than the new file
    }
    xlsexport::Table t;
    t.titles = {"菜品", "特价"};
    t.rows = {{"宫保鸡丁", "9.9"}};
    QString error;
    QVERIFY2(xlsexport::write(path, t, &error), qPrintable(error));
    // Nothing but the file is left in the folder (no temporary file).
    QCOMPARE(QDir(env.dataDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"特价管理.xls"});
    READ_BACK(book, path);
    QCOMPARE(book.sheets[0].rows, (Rows{{"s:菜品", "s:特价"}, {"s:宫保鸡丁", "n:9.9"}}));

    // Written again with other rows: the new content only.
    t.rows = {{"鱼香肉丝", "12"}};
    QVERIFY2(xlsexport::write(path, t, &error), qPrintable(error));
    // Calls readBack directly: READ_BACK already checked for xlrd and declared book in this scope.
    const Book again = readBack(path);
    QVERIFY(again.ok);
    QCOMPARE(again.sheets[0].rows, (Rows{{"s:菜品", "s:特价"}, {"s:鱼香肉丝", "n:12"}}));
}

void tst_xlsexport::unwritableTargetIsReported_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("makeDirectory");
    // Three targets that cannot be written: an existing folder with the file's name, a parent
    // folder that does not exist, and a parent path that is a plain file.
    QTest::newRow("target is a folder") << "会员卡查询.xls" << true;
    QTest::newRow("folder missing") << "没有这个文件夹/会员卡查询.xls" << false;
    QTest::newRow("folder is a file") << "文件/会员卡查询.xls" << false;
}

void tst_xlsexport::unwritableTargetIsReported() {
    QFETCH(QString, target);
    QFETCH(bool, makeDirectory);
    TestEnv env;
    if (makeDirectory) QVERIFY(QDir(env.dataDir()).mkdir(target));
    {
        QFile f(env.path("文件"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Snapshots the folder, so the check after the failed write proves that no partial or
    // temporary file was left behind.
    const QStringList before = QDir(env.dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    xlsexport::Table t;
    t.rows = {{"1"}};
    QString error;
    QVERIFY(!xlsexport::write(env.path(target), t, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(env.dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (makeDirectory) QVERIFY(QFileInfo(env.path(target)).isDir());
}

void tst_xlsexport::tooManyColumnsIsRefused() {
    TestEnv env;
    xlsexport::Table t;
    // 256 title columns are still accepted.
    for (int c = 0; c < 256; ++c) t.titles << QString("列%1").arg(c + 1);
    t.rows = {{"1"}};
    QString error;
    QVERIFY2(xlsexport::write(env.path("宽.xls"), t, &error), qPrintable(error));
    t.rows = {QStringList(257, "x")};  // one cell too many in a row
    QVERIFY(!xlsexport::write(env.path("太宽.xls"), t, &error));
    QVERIFY(!error.isEmpty());
    // A refused table must leave no file behind.
    QVERIFY(!QFileInfo::exists(env.path("太宽.xls")));
    READ_BACK(book, env.path("宽.xls"));
    QCOMPARE(book.sheets[0].rows[0].size(), 256);
    QCOMPARE(book.sheets[0].rows[0].last(), QString("s:列256"));
}

void tst_xlsexport::libreOfficeOpensIt() {
    QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) office = QStandardPaths::findExecutable("libreoffice");
    // An optional second reader: the test command does not install LibreOffice
    // (python3-xlrd reads every export above), so without it this check is
    // skipped, and named among the skipped tests.
    if (office.isEmpty()) QSKIP("optional check: LibreOffice is not installed");
    TestEnv env;
    xlsexport::Table t;
    t.titles = {"菜品名称", "金额"};
    t.rows = {{"宫保鸡丁", "36.5"}, {"00012", "-2"}};
    t.footer = {"合计", "34.5"};
    QVERIFY(xlsexport::write(env.path("报表.xls"), t));
    QProcess p;
    p.setWorkingDirectory(env.dataDir());
    // The separate profile under the test folder keeps the headless run away from any user
    // profile. The conversion writes 报表.csv next to the source.
    p.start(office, {"--headless", "-env:UserInstallation=file://" + env.path("lo-profile"), "--convert-to",
                     "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", env.dataDir(), env.path("报表.xls")});
    QVERIFY(p.waitForFinished(120000));
    QFile csv(env.path("报表.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
    // Line endings may be CRLF or LF; empty lines are dropped.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{"菜品名称,金额", "宫保鸡丁,36.5", "00012,-2", "合计,34.5"}));
}

// The grid of a list window: four model columns, one hidden, two swapped on
// screen; rows sorted by amount on screen, one row hidden; a footer given per
// model column.
void tst_xlsexport::exportViewWritesWhatTheGridShows_data() {
    // The same grid export runs through a QTableView and a QTreeView.
    QTest::addColumn<bool>("tree");
    QTest::newRow("table view") << false;
    QTest::newRow("tree view") << true;
}

void tst_xlsexport::exportViewWritesWhatTheGridShows() {
    QFETCH(bool, tree);
    TestEnv env;
    QWidget window;
    window.setWindowTitle("前台付款查询");
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({"卡号", "内部号", "持卡人", "金额"});
    auto add = [&](const QString& card, const QString& internal, const QString& holder, const QVariant& amount) {
        auto* a = new QStandardItem(card);
        auto* b = new QStandardItem(internal);
        auto* c = new QStandardItem(holder);
        auto* d = new QStandardItem;
        d->setData(amount, Qt::DisplayRole);
        model.appendRow({a, b, c, d});
    };
    // The amount is stored as a double, not as text, so the export has to format it itself. The
    // expected cell reads "0.3".
    add("1002", "x1", "李四", 0.1 + 0.2);  // a double in the model: its shortest text
    add("00017", "x2", "张三", 12.5);
    add("1001", "x3", "隐藏行", 1.0);
    add("1003", "x4", "王五", -3.0);

    QAbstractItemView* grid = nullptr;
    QTableView table;
    QTreeView treeView;
    QHeaderView* header = nullptr;
    // The view's sort reorders the model itself, so the hidden row's index is looked up only after
    // sortByColumn has run.
    auto hiddenRow = [&] { return model.findItems("隐藏行", Qt::MatchExactly, 2).first()->row(); };
    if (tree) {
        treeView.setModel(&model);
        treeView.setRootIsDecorated(false);
        treeView.setSortingEnabled(true);
        treeView.sortByColumn(3, Qt::DescendingOrder);
        treeView.setColumnHidden(1, true);
        treeView.setRowHidden(hiddenRow(), QModelIndex(), true);
        header = treeView.header();
        grid = &treeView;
    } else {
        table.setModel(&model);
        table.setSortingEnabled(true);
        table.sortByColumn(3, Qt::DescendingOrder);
        table.setColumnHidden(1, true);
        table.setRowHidden(hiddenRow(), true);
        header = table.horizontalHeader();
        grid = &table;
    }
    // On screen: 持卡人 before 卡号.
    header->moveSection(header->visualIndex(2), header->visualIndex(0));

    // The footer is given per model column. Hidden column 1's entry is dropped, and the moved
    // column's "" comes first. The last argument names model column 0, whose digit-only card
    // numbers read back as text.
    QVERIFY(gridexport::exportView(&window, grid, {"合计", "", "", "10.8"}, {0}));
    // The file lands in the current folder, named after the window title.
    const QString path = QDir::current().absoluteFilePath("前台付款查询.xls");
    QCOMPARE(env.openedFiles, QStringList{path});
    QVERIFY(env.messages.shown.isEmpty());
    READ_BACK(book, path);
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].name, QString("前台付款查询"));
    // The hidden column and hidden row are gone, the columns follow screen order, and the rows
    // follow the descending sort by amount: 12.5, 0.3, -3.
    QCOMPARE(book.sheets[0].rows, (Rows{{"s:持卡人", "s:卡号", "s:金额"},
                                        {"s:张三", "s:00017", "n:12.5"},
                                        {"s:李四", "s:1002", "n:0.3"},
                                        {"s:王五", "s:1003", "n:-3"},
                                        {"", "s:合计", "n:10.8"}}));
}

void tst_xlsexport::exportFailureWarnsAndShowsHeaders() {
    TestEnv env;
    QWidget window;
    window.setWindowTitle("会员卡查询");
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({"卡号"});
    model.setItem(0, 0, new QStandardItem("0001"));
    QTableView grid;
    grid.setModel(&model);
    // The header starts hidden; even after a failed write the export must leave it shown.
    grid.horizontalHeader()->hide();
    // Something that is not a writable file already bears the name.
    QVERIFY(QDir::current().mkdir("会员卡查询.xls"));

    QVERIFY(!gridexport::exportView(&window, &grid));
    // The failure becomes a single warning to the operator, and nothing is opened.
    QCOMPARE(env.messages.texts(), QStringList{"请另存或关闭已打开的报表!"});
    QCOMPARE(env.messages.shown[0].kind, msg::Kind::Warning);
    QVERIFY(env.openedFiles.isEmpty());
    QVERIFY(!grid.horizontalHeader()->isHidden());

    // Once the name is free again the export goes through.
    QVERIFY(QDir::current().rmdir("会员卡查询.xls"));
    env.messages.clear();
    QVERIFY(gridexport::exportView(&window, &grid));
    QCOMPARE(env.openedFiles, QStringList{QDir::current().absoluteFilePath("会员卡查询.xls")});
    QVERIFY(env.messages.shown.isEmpty());
    READ_BACK(book, env.openedFiles[0]);
    QCOMPARE(book.sheets[0].rows, (Rows{{"s:卡号"}, {"s:0001"}}));
}

void tst_xlsexport::exportWithoutProgramToOpenIt() {
    TestEnv env;
    QStringList asked;
    // The hook reports that no program opened the file.
    desktop::setOpenFileHook([&](const QString& p) {
        asked << p;
        return false;
    });
    QWidget window;
    window.setWindowTitle("收入/支出");  // a caption with a path separator stays one file name
    xlsexport::Table t;
    t.titles = {"项目"};
    t.rows = {{"现金"}};
    QVERIFY(gridexport::exportTable(&window, t));
    // The "/" in the caption becomes "_" in the file name.
    const QString path = QDir::current().absoluteFilePath("收入_支出.xls");
    QCOMPARE(asked, QStringList{path});
    QVERIFY(QFileInfo(path).isFile());
    // The file is there, but the operator is told that nothing opened it.
    QCOMPARE(env.messages.shown.size(), 1);
    // The one message names the file's path in native form, and it is not the failed-write
    // warning.
    QVERIFY(env.messages.last().contains(QDir::toNativeSeparators(path)));
    QVERIFY(env.messages.last() != "请另存或关闭已打开的报表!");
}

// Widgets are created, so this needs the full application object rather than a GUI-less one.
QTEST_MAIN(tst_xlsexport)
#include "tst_xlsexport.moc"
