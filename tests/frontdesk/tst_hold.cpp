// Holding and recalling sheets: the held file (name, lines, damaged files, a
// write that never leaves half a sheet), the kitchen question and the sent
// marks (kept when the kitchen printer fails), the recall dialog with its
// table search and delete, the table-number dialog, and the ways into the
// receipt history (reprint password, N, Space).
#include "app/accesscodes.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/gbk.h"
#include "db/db.h"
#include "devices/printers.h"
#include "frontdesk/deadprinters.h"
#include "frontdesk/holdwindow.h"
#include "frontdesk/heldsheets.h"
#include "frontdesk/receipthistorydialog.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printing.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace orderline;

namespace {

const QString kQuestion = QStringLiteral("您是否要厨打？");
const QString kMark = QStringLiteral("厨打");
const QString kSent = QStringLiteral("√");

// Category 2 goes to the kitchen, category 1 does not.
void standardMenu() {
    menu::category("1", "凉菜", "0");
    menu::category("2", "热菜", "1");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("202", "米饭", "2", "2");
    menu::dish("203", "例汤", "5", "2");
    menu::dish("204", "炒青菜", "9", "2");
}

std::unique_ptr<Tform_pos> openPos() {
    const screens::Entry* e = screens::find(QStringLiteral("Tform_pos"));
    if (!e) return nullptr;
    std::unique_ptr<Tform_pos> pos(qobject_cast<Tform_pos*>(e->make(nullptr)));
    if (pos) {
        pos->show();
        QApplication::processEvents();
    }
    return pos;
}

template <class T>
T* child(QWidget* w, const char* name) {
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QLineEdit* entryBox(Tform_pos* pos) { return child<QLineEdit>(pos, "edt_cpno"); }

void ringUp(Tform_pos* pos, const QString& code) {
    QLineEdit* e = entryBox(pos);
    e->clear();
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

QStringList heldFiles() { return QDir(heldsheets::folderPath()).entryList(QDir::Files | QDir::Hidden); }

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

Line makeLine(const QStringList& cells) {
    Line l = emptyLine();
    for (int c = 0; c < cells.size() && c < ColumnCount; ++c) l[c] = cells[c];
    return l;
}

// Every modal dialog the cashier screen opens is caught when shown: its class
// is recorded and the driver for its class runs inside its event loop (no
// driver: the dialog is closed at once). A dialog left open by its driver is
// closed too, so a test never hangs.
class DialogCatcher : public QObject {
public:
    QStringList shown;
    QHash<QString, std::function<void(QDialog*)>> drivers;

    DialogCatcher() { qApp->installEventFilter(this); }
    ~DialogCatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        auto* d = qobject_cast<QDialog*>(o);
        if (!d || !d->isModal() || qobject_cast<Tform_pos*>(d)) return false;
        const QString name = QString::fromLatin1(d->metaObject()->className());
        shown << name;
        QPointer<QDialog> guard(d);
        const auto driver = drivers.value(name);
        QTimer::singleShot(0, d, [guard, driver] {
            if (guard && driver) driver(guard.data());
            if (guard && guard->isVisible()) guard->reject();
        });
        return false;
    }
};

// A pseudo-terminal pair standing in for the kitchen printer's serial port.
class KitchenPty {
public:
    bool start(const QString& folder) {
        link_ = QDir(folder).filePath(QStringLiteral("ttyKitchen"));
        const QString reader = QDir(folder).filePath(QStringLiteral("ttyReader"));
        socat_.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                               QStringLiteral("pty,raw,echo=0,link=") + link_,
                                               QStringLiteral("pty,raw,echo=0,link=") + reader});
        if (!socat_.waitForStarted(3000)) return false;
        QElapsedTimer t;
        t.start();
        while ((!QFile::exists(link_) || !QFile::exists(reader)) && t.elapsed() < 5000) QTest::qWait(20);
        fd_ = ::open(QFile::encodeName(reader).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        return fd_ >= 0;
    }
    ~KitchenPty() {
        if (fd_ >= 0) ::close(fd_);
        if (socat_.state() != QProcess::NotRunning) {
            socat_.terminate();
            socat_.waitForFinished(3000);
        }
    }
    QString target() const { return link_; }
    // What arrives until the bytes end with `tail`, and a little longer to
    // see that nothing more follows.
    QByteArray readUntil(const QByteArray& tail) {
        QByteArray got;
        QElapsedTimer w;
        w.start();
        qint64 until = 5000;
        while (w.elapsed() < until) {
            if (got.endsWith(tail) && until == 5000) until = w.elapsed() + 400;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0) got.append(buf, int(n));
            }
        }
        return got;
    }

private:
    QProcess socat_;
    QString link_;
    int fd_ = -1;
};

// The kitchen ticket file as it goes to the printer: without its end line.
QByteArray ticketSent() {
    const QByteArray file = readFile(QDir::current().filePath(QStringLiteral("cd.txt")));
    const QByteArray end("##########\r\n");
    return file.endsWith(end) ? file.left(file.size() - end.size()) : file;
}

}  // namespace

class tst_hold : public QObject {
    Q_OBJECT
private slots:
    void fileName_data();
    void fileName();
    void fileLinesAndSafeWrite();
    void damagedFiles_data();
    void damagedFiles();
    void listingAndTableSearch();
    void crashLeftoversRemoved();
    void holdSendsKitchenOnce_data() { testdb::addRows(); }
    void holdSendsKitchenOnce();
    void kitchenQuestion_data();
    void kitchenQuestion();
    void recallDialog_data() { testdb::addRows(); }
    void recallDialog();
    void holdWithoutFolder_data() { testdb::addRows(); }
    void holdWithoutFolder();
    void deadKitchenKeepsTheMarks_data();
    void deadKitchenKeepsTheMarks();
    void reprintPassword_data();
    void reprintPassword();
    void historyKeys_data() { testdb::addRows(); }
    void historyKeys();
};

// ---- The held file ---------------------------------------------------------------

void tst_hold::fileName_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tablePart");
    const QString tail = QStringLiteral("-单号：20060412190503.txt");
    QTest::newRow("one digit") << "8" << QStringLiteral("桌号：8 ") + tail << "8";
    QTest::newRow("trimmed") << " 12 " << QStringLiteral("桌号：12 ") + tail << "12";
    QTest::newRow("five bytes") << "12345" << QStringLiteral("桌号：12345") + tail << "12345";
    QTest::newRow("four GBK bytes") << "雅座" << QStringLiteral("桌号：雅座 ") + tail << "雅座";
    QTest::newRow("five GBK bytes") << "雅座1" << QStringLiteral("桌号：雅座1") + tail << "雅座1";
    QTest::newRow("no table") << "" << QStringLiteral("桌号： ") + tail << "";
}

void tst_hold::fileName() {
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, tablePart);
    const QDateTime moment(QDate(2006, 4, 12), QTime(19, 5, 3));
    QCOMPARE(heldsheets::fileName(table, moment), name);
    QCOMPARE(heldsheets::tableOf(name), tablePart);
}

void tst_hold::fileLinesAndSafeWrite() {
    TestEnv env;
    QVERIFY(QDir().mkpath(QStringLiteral("guadan")));
    heldsheets::HeldSheet sheet;
    sheet.state = QStringLiteral("销售 ");
    sheet.memberCard = QStringLiteral(" 8001");
    sheet.table = QStringLiteral(" 8 ");
    sheet.memberText = QStringLiteral("当前积分:10  剩余钱数:0");
    sheet.waiter = QStringLiteral("01-->张三");
    sheet.lines = {makeLine({"1", "201", "宫保鸡丁[少辣] ", "", "20", "18", "2", "36.0", "12", "2", "1", "36.00", "18",
                             "16", "", "√"}),
                   makeLine({"2", "101", "拍黄瓜", "支付", "8", "8", "1", "8.0", "", "1", "1", "8.00", "0", "0",
                             "厨打", ""})};
    const QDateTime moment(QDate(2006, 4, 12), QTime(19, 5, 3));
    QString path, error;
    QVERIFY2(heldsheets::write(heldsheets::folderPath(), sheet, moment, &path, &error), qPrintable(error));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("桌号：8 -单号：20060412190503.txt"));

    // Header trimmed, then the line count and 16 untrimmed cells per line, CR LF.
    QStringList want{"销售", "8001", "8", "当前积分:10  剩余钱数:0", "01-->张三", "2"};
    want << QStringList{"1", "201", "宫保鸡丁[少辣] ", "", "20", "18", "2", "36.0", "12", "2", "1", "36.00", "18",
                        "16", "", "√"};
    want << QStringList{"2", "101", "拍黄瓜", "支付", "8", "8", "1", "8.0", "", "1", "1", "8.00", "0", "0", "厨打", ""};
    QCOMPARE(readFile(path), (want.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    // Read back: the cells as the preview shows them (trimmed).
    heldsheets::HeldSheet back;
    bool complete = false;
    QVERIFY(heldsheets::read(path, &back, &complete));
    QVERIFY(complete);
    QCOMPARE(back.state, QStringLiteral("销售"));
    QCOMPARE(back.table, QStringLiteral("8"));
    QCOMPARE(back.waiter, QStringLiteral("01-->张三"));
    QCOMPARE(back.lines.size(), 2);
    QCOMPARE(back.lines[0][Name], QStringLiteral("宫保鸡丁[少辣]"));
    QCOMPARE(back.lines[0][Sent], kSent);
    QCOMPARE(back.lines[1][Kitchen], kMark);

    // The same table held again within the same second never replaces the
    // first sheet: the next second keeps them apart.
    heldsheets::HeldSheet second = sheet;
    second.lines.removeLast();
    QString path2;
    QVERIFY(heldsheets::write(heldsheets::folderPath(), second, moment, &path2, &error));
    QCOMPARE(QFileInfo(path2).fileName(), QStringLiteral("桌号：8 -单号：20060412190504.txt"));
    QCOMPARE(readFile(path), (want.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Nothing but the two sheets is left in the folder (no work files).
    QCOMPARE(heldFiles().size(), 2);

    // A folder that does not exist: the reason, and no file anywhere.
    error.clear();
    QVERIFY(!heldsheets::write(env.path("missing"), sheet, moment, nullptr, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QDir(env.path("missing")).exists());
}

// A crash while holding a table leaves the hidden work file behind; the next
// start removes it, and nothing else: not a work file being written this
// moment, not a held sheet, not another hidden file.
void tst_hold::crashLeftoversRemoved() {
    TestEnv env;
    QVERIFY(QDir().mkpath(QStringLiteral("guadan")));
    const QDateTime now = QDateTime::currentDateTime();
    struct File {
        const char* name;
        int ageSecs;
        bool stays;
    };
    const File files[] = {
        {".~hold-00000000deadbeef.tmp", 3600, false},
        {".~hold-0123456789abcdef.tmp", heldsheets::kWorkFileAge, false},
        {".~hold-fedcba9876543210.tmp", heldsheets::kWorkFileAge - 10, true},  // another program holding now
        {"桌号：8 -单号：20060412190503.txt", 3600, true},
        {".~other.tmp", 3600, true},
        {"notes.txt", 3600, true},
    };
    for (const File& f : files) {
        QFile file(QDir(heldsheets::folderPath()).filePath(QString::fromUtf8(f.name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("销售\r\n") > 0 && file.flush());
        QVERIFY(file.setFileTime(now.addSecs(-f.ageSecs), QFileDevice::FileModificationTime));
    }
    QCOMPARE(heldsheets::removeLeftoverWorkFiles(heldsheets::folderPath(), now), 2);
    for (const File& f : files)
        QVERIFY2(QFileInfo::exists(QDir(heldsheets::folderPath()).filePath(QString::fromUtf8(f.name))) == f.stays,
                 f.name);
    // The list offered for recall is as before.
    QCOMPARE(heldsheets::list(heldsheets::folderPath()), QStringList{QStringLiteral("桌号：8 -单号：20060412190503.txt")});
    // No folder: nothing to do.
    QCOMPARE(heldsheets::removeLeftoverWorkFiles(env.path("missing"), now), 0);
}

void tst_hold::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("lastLine");  // the first cells of the last line read

    QStringList cells;
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < ColumnCount; ++c) cells << QStringLiteral("r%1c%2").arg(r).arg(c);
    const QString header = QStringLiteral("退货\r\n\r\n5\r\n\r\n\r\n");
    auto file = [&](const QString& count, int cellCount, const QString& end = QStringLiteral("\r\n")) {
        return (header + count + end + cells.mid(0, cellCount).join(end) + (cellCount ? end : QString())).toUtf8();
    };
    QTest::newRow("whole") << file("2", 32) << 2 << true << "5" << QStringList{"r2c0", "r2c1", "r2c15"};
    QTest::newRow("line ends without CR") << file("2", 32, "\n") << 2 << true << "5"
                                          << QStringList{"r2c0", "r2c1", "r2c15"};
    QTest::newRow("cut in the second line") << file("2", 18) << 2 << false << "5" << QStringList{"r2c0", "r2c1", ""};
    QTest::newRow("cut within a cell") << file("2", 20).chopped(3) << 2 << false << "5"
                                       << QStringList{"r2c0", "r2c1", ""};
    QTest::newRow("count larger than the cells") << file("99", 16) << 1 << false << "5"
                                                 << QStringList{"r1c0", "r1c1", "r1c15"};
    QTest::newRow("count unreadable") << file("x", 32) << 0 << false << "5" << QStringList();
    QTest::newRow("header only") << QByteArray("退货\r\n\r\n5\r\n") << 0 << false << "5" << QStringList();
    QTest::newRow("empty file") << QByteArray() << 0 << false << "" << QStringList();
}

void tst_hold::damagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(bool, complete);
    QFETCH(QString, table);
    QFETCH(QStringList, lastLine);
    bool done = !complete;
    const heldsheets::HeldSheet s = heldsheets::parse(bytes, &done);
    QCOMPARE(done, complete);
    QCOMPARE(s.table, table);
    QCOMPARE(int(s.lines.size()), rows);
    for (const Line& l : s.lines) QCOMPARE(int(l.size()), int(ColumnCount));
    if (rows > 0) {
        const Line& last = s.lines.last();
        QCOMPARE(last[0], lastLine[0]);
        QCOMPARE(last[1], lastLine[1]);
        QCOMPARE(last[15], lastLine[2]);
    }
}

void tst_hold::listingAndTableSearch() {
    // From the top, up to 10 entries that are no held sheets are dropped.
    QStringList names;
    for (int i = 1; i <= 12; ++i) names << QStringLiteral("a%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    const QString t12 = heldsheets::fileName("12", QDateTime(QDate(2006, 4, 12), QTime(19, 5, 3)));
    const QString t3 = heldsheets::fileName("3", QDateTime(QDate(2006, 4, 12), QTime(18, 0, 0)));
    names << t12 << t3;
    QCOMPARE(heldsheets::sheetEntries(names), (QStringList{"a11.txt", "a12.txt", t12, t3}));

    // The folder in name order, files only, work files and folders left out.
    TestEnv env;
    QDir dir(env.dataDir());
    QVERIFY(dir.mkpath(QStringLiteral("guadan/桌号：9 -单号：x")));
    for (const QString& n : {t3, t12, QStringLiteral("说明.txt"), QStringLiteral(".~hold-1.tmp")})
        writeFile(dir.filePath(QStringLiteral("guadan/") + n), "x");
    QCOMPARE(heldsheets::list(heldsheets::folderPath()), (QStringList{t12, t3}));

    // The table search compares the whole table part of the name.
    const QStringList entries{heldsheets::fileName("3", QDateTime::currentDateTime()), t12,
                              heldsheets::fileName("12", QDateTime::currentDateTime())};
    QCOMPARE(heldsheets::findTable(entries, "12"), 1);
    QCOMPARE(heldsheets::findTable(entries, "1"), -1);
    QCOMPARE(heldsheets::findTable(entries, "3"), 0);
    QCOMPARE(heldsheets::findTable(entries, "2"), -1);
}

// ---- Holding on the cashier screen ---------------------------------------------

void tst_hold::holdSendsKitchenOnce() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    KitchenPty kitchen;
    REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
    QVERIFY(kitchen.start(env.dataDir()));
    devices::setKitchenTarget(kitchen.target());
    devices::setReceiptTarget(env.path("receipt.out"));
    auto pos = openPos();
    DialogCatcher dialogs;

    // Z: the table-number dialog; Esc keeps the table, Enter takes the trimmed text.
    dialogs.drivers["Tform_zh"] = [](QDialog* d) {
        auto* box = child<QLineEdit>(d, "Edit1");
        QCOMPARE(box->text(), QString());
        QTest::keyClicks(box, QStringLiteral("9"));
        QTest::keyClick(box, Qt::Key_Escape);
    };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Z);
    QCOMPARE(pos->fieldText("l_zh"), QString());
    // An overlong table number cannot be typed: the box stops at 8 characters.
    dialogs.drivers["Tform_zh"] = [](QDialog* d) {
        auto* box = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(box, QStringLiteral("123456789ABC"));
        QTest::keyClick(box, Qt::Key_Return);
    };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Z);
    QCOMPARE(pos->fieldText("l_zh"), QStringLiteral("12345678"));
    dialogs.drivers["Tform_zh"] = [](QDialog* d) {
        auto* box = child<QLineEdit>(d, "Edit1");
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral(" 5 "));
        QTest::keyClick(box, Qt::Key_Return);
    };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Z);
    QCOMPARE(pos->fieldText("l_zh"), QStringLiteral("5"));
    QCOMPARE(dialogs.shown, QStringList(3, QStringLiteral("Tform_zh")));
    dialogs.drivers["Tform_zh"] = [](QDialog* d) { QCOMPARE(child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("5")); };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Z);

    ringUp(pos.get(), "201");
    ringUp(pos.get(), "101");
    ringUp(pos.get(), "202");
    pos->setFieldText("l_ywy", QStringLiteral("01-->张三"));

    // G with two marked lines: Yes sends both to the kitchen once.
    const QDateTime before = QDateTime::currentDateTime();
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(env.messages.texts(), QStringList{kQuestion});
    const QByteArray ticket = ticketSent();
    QVERIFY(gbk::decode(ticket).contains(QStringLiteral("5桌   1份    宫保鸡丁")));
    const QString first = gbk::decode(kitchen.readUntil(ticket));
    QVERIFY2(first.endsWith(gbk::decode(ticket)), qPrintable(first));
    QCOMPARE(first.count(QStringLiteral("宫保鸡丁")), 1);
    QCOMPARE(first.count(QStringLiteral("米饭")), 1);
    QCOMPARE(first.count(QStringLiteral("拍黄瓜")), 0);

    // The screen is empty again, the sheet is in its file with the sent marks.
    QVERIFY(!pos->sheet().hasLines());
    QCOMPARE(pos->fieldText("l_zh"), QString());
    QCOMPARE(pos->fieldText("l_ywy"), QString());
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("0"));
    const QStringList files = heldFiles();
    QCOMPARE(files.size(), 1);
    bool named = false;
    for (QDateTime t = before.addMSecs(-before.time().msec()); t <= after; t = t.addSecs(1))
        named = named || files.first() == heldsheets::fileName("5", t);
    QVERIFY2(named, qPrintable(files.first()));
    heldsheets::HeldSheet held;
    QVERIFY(heldsheets::read(QDir(heldsheets::folderPath()).filePath(files.first()), &held));
    QCOMPARE(held.waiter, QStringLiteral("01-->张三"));
    QCOMPARE(held.lines.size(), 3);
    QCOMPARE((QStringList{held.lines[0][Kitchen], held.lines[0][Sent]}), (QStringList{"", kSent}));
    QCOMPARE((QStringList{held.lines[1][Kitchen], held.lines[1][Sent]}), (QStringList{"", ""}));
    QCOMPARE((QStringList{held.lines[2][Kitchen], held.lines[2][Sent]}), (QStringList{"", kSent}));

    // G on the empty sheet recalls it (Enter in the list).
    dialogs.drivers["Tform_gd"] = [](QDialog* d) { QTest::keyClick(child<QListWidget>(d, "f1"), Qt::Key_Return); };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(dialogs.shown.last(), QStringLiteral("Tform_gd"));
    QVERIFY(heldFiles().isEmpty());
    QCOMPARE(pos->sheet().lineCount(), 3);
    QCOMPARE(pos->fieldText("l_zh"), QStringLiteral("5"));
    QCOMPARE(pos->fieldText("l_ywy"), QStringLiteral("01-->张三"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("30"));
    QCOMPARE(pos->sheet().cell(0, Sent), kSent);
    QCOMPARE(pos->sheet().cell(0, Kitchen), QString());

    // A dish added after the recall is marked for the kitchen; holding again
    // (here with the grid character g) sends that dish alone.
    ringUp(pos.get(), "203");
    QCOMPARE(pos->sheet().cell(3, Kitchen), kMark);
    env.messages.clear();
    QTest::keyClick(child<QTableView>(pos.get(), "sg"), Qt::Key_G);
    QCOMPARE(env.messages.texts(), QStringList{kQuestion});
    QVERIFY(!pos->sheet().hasLines());
    const QString second = gbk::decode(kitchen.readUntil(ticketSent()));
    QCOMPARE(second.count(QStringLiteral("例汤")), 1);
    QCOMPARE(second.count(QStringLiteral("宫保鸡丁")), 0);
    QCOMPARE(second.count(QStringLiteral("米饭")), 0);

    // Recalled with the grid character g: every kitchen dish is marked sent.
    QTest::keyClick(child<QTableView>(pos.get(), "sg"), Qt::Key_G);
    QCOMPARE(pos->sheet().lineCount(), 4);
    for (int i : {0, 2, 3}) {
        QCOMPARE(pos->sheet().cell(i, Sent), kSent);
        QCOMPARE(pos->sheet().cell(i, Kitchen), QString());
    }

    // Checked out after the recall: only a dish added since goes to the kitchen.
    ringUp(pos.get(), "204");
    QCOMPARE(pos->sheet().cell(4, Kitchen), kMark);
    dialogs.drivers["Tform_jz"] = [](QDialog* d) {
        auto* cash = child<QLineEdit>(d, "edt_sk");
        QTest::keyClicks(cash, QStringLiteral("100"));
        QTest::keyClick(cash, Qt::Key_Return);
    };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(dialogs.shown.last(), QStringLiteral("Tform_jz"));
    QVERIFY(!pos->sheet().hasLines());
    const QString third = gbk::decode(kitchen.readUntil(ticketSent()));
    QCOMPARE(third.count(QStringLiteral("炒青菜")), 1);
    for (const char* sent : {"宫保鸡丁", "米饭", "例汤", "拍黄瓜"}) QCOMPARE(third.count(QString::fromUtf8(sent)), 0);
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_saleflow")), QStringLiteral("5"));

    // 取消V answered with Cancel keeps a recalled sheet; the entry box is cleared.
    ringUp(pos.get(), "101");
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(pos->sheet().lineCount(), 1);
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("12"));
    env.messages.clear();
    env.messages.answers = {msg::Answer::Cancel};
    QTest::keyClick(entryBox(pos.get()), Qt::Key_V);
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("您确实要删除当前单据？")});
    QCOMPARE(pos->sheet().lineCount(), 1);
    QCOMPARE(pos->sheet().cell(0, DishNo), QStringLiteral("101"));
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
}

void tst_hold::kitchenQuestion_data() {
    QTest::addColumn<bool>("refund");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("kitchenCells");  // cells 14 and 15 of the marked dish after recall
    QTest::addColumn<bool>("ticketWritten");
    auto row = [](const char* name, bool refund, msg::Answer answer, const QStringList& questions,
                  const QStringList& cells, bool ticket) {
        testdb::addRows(
            [&](const QByteArray& tag) { QTest::newRow(tag) << refund << int(answer) << questions << cells << ticket; },
            name);
    };
    row("yes sends", false, msg::Answer::Yes, {kQuestion}, {"", kSent}, true);
    row("no keeps the marks", false, msg::Answer::No, {kQuestion}, {kMark, ""}, false);
    row("refund asks nothing", true, msg::Answer::Yes, {}, {"", ""}, false);
}

void tst_hold::kitchenQuestion() {
    QFETCH(bool, refund);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, kitchenCells);
    QFETCH(bool, ticketWritten);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    devices::setKitchenTarget(QString());  // no kitchen printer on this machine: silent
    auto pos = openPos();
    DialogCatcher dialogs;
    if (refund) child<QToolButton>(pos.get(), "SpeedButton6")->click();
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "101");
    pos->setFieldText("hykno", QStringLiteral("8001"));
    pos->setFieldText("l_hyk", QStringLiteral("当前积分:10  剩余钱数:0"));
    pos->Recalc();
    const QString total = pos->fieldText("hjje");

    env.messages.answers = {msg::Answer(answer)};
    child<QToolButton>(pos.get(), "SpeedButton4")->click();  // 挂单G
    QCOMPARE(env.messages.texts(), questions);
    QCOMPARE(QFile::exists(env.path("cd.txt")), ticketWritten);
    QVERIFY(!pos->sheet().hasLines());
    QCOMPARE(pos->fieldText("zhuangtai"), QStringLiteral("销售"));
    QCOMPARE(pos->fieldText("hykno"), QString());
    QCOMPARE(heldFiles().size(), 1);

    // Recalled: the state, the member and the kitchen cells come back.
    bool previewRed = false;
    dialogs.drivers["Tform_gd"] = [&](QDialog* d) {
        auto* gd = static_cast<Tform_gd*>(d);
        previewRed = gd->previewIsRefund() &&
                     child<QTableWidget>(d, "sg")->palette().color(QPalette::Text) == QColor(Qt::red);
        QCOMPARE(child<QTableWidget>(d, "sg")->rowCount(), 2);
        QTest::keyClick(child<QLineEdit>(d, "Edit2"), Qt::Key_Enter);
    };
    QTest::keyClick(child<QTableView>(pos.get(), "sg"), Qt::Key_G);
    QCOMPARE(dialogs.shown, QStringList{QStringLiteral("Tform_gd")});
    QCOMPARE(previewRed, refund);
    QCOMPARE(pos->fieldText("zhuangtai"), refund ? QStringLiteral("退货") : QStringLiteral("销售"));
    QCOMPARE(pos->fieldText("hykno"), QStringLiteral("8001"));
    QCOMPARE(pos->fieldText("l_hyk"), QStringLiteral("当前积分:10  剩余钱数:0"));
    QCOMPARE(pos->fieldText("hjje"), total);
    QCOMPARE(pos->sheet().cell(0, DishNo), QStringLiteral("201"));
    QCOMPARE((QStringList{pos->sheet().cell(0, Kitchen), pos->sheet().cell(0, Sent)}), kitchenCells);
    QCOMPARE((QStringList{pos->sheet().cell(1, Kitchen), pos->sheet().cell(1, Sent)}), (QStringList{"", ""}));
    QVERIFY(heldFiles().isEmpty());
}

void tst_hold::recallDialog() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    DialogCatcher dialogs;
    // Three held sheets (two of table 12 held in the same second) and a file
    // that is no held sheet.
    const QDateTime t(QDate::currentDate(), QTime(12, 0, 0));
    auto held = [](const QString& table, const QString& dish, const QString& amount) {
        heldsheets::HeldSheet s;
        s.state = QStringLiteral("销售");
        s.table = table;
        s.waiter = QStringLiteral("02-->李四");
        s.lines = {makeLine({"1", dish, "菜" + dish, "", amount, amount, "1", amount})};
        return s;
    };
    QString p3, p12a, p12b;
    QVERIFY(heldsheets::write(heldsheets::folderPath(), held("3", "101", "8"), t, &p3));
    QVERIFY(heldsheets::write(heldsheets::folderPath(), held("12", "201", "20"), t, &p12a));
    QVERIFY(heldsheets::write(heldsheets::folderPath(), held("12", "202", "2.5"), t, &p12b));
    writeFile(QDir(heldsheets::folderPath()).filePath(QStringLiteral("readme.txt")), "x");

    // Esc (here in the preview) closes and changes nothing.
    dialogs.drivers["Tform_gd"] = [](QDialog* d) { QTest::keyClick(child<QTableWidget>(d, "sg"), Qt::Key_Escape); };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(heldFiles().size(), 4);
    QVERIFY(!pos->sheet().hasLines());

    QStringList seen;  // the table of the sheet previewed after each step
    QString caption;
    int rowsAtEnd = -1;
    dialogs.drivers["Tform_gd"] = [&](QDialog* d) {
        auto* gd = static_cast<Tform_gd*>(d);
        auto* list = child<QListWidget>(d, "f1");
        auto* box = child<QLineEdit>(d, "Edit2");
        auto step = [&] { seen << gd->preview().table + QLatin1Char('@') + QString::number(list->currentRow()); };
        QCOMPARE(list->count(), 3);  // the non-sheet file is not offered
        step();                      // the last entry first
        caption = child<QWidget>(d, "GroupBox1")->property("title").toString();
        QTest::keyClick(box, Qt::Key_1);  // no table "1": nothing changes
        step();
        QTest::keyClick(box, Qt::Key_2);  // "12": the first sheet of table 12
        step();
        QTest::keyClick(box, Qt::Key_Down);
        step();
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);  // not past the end
        step();
        QTest::keyClick(box, Qt::Key_Up);
        step();
        // Delete: the selected sheet goes, the first entry is shown.
        QTest::keyClick(list, Qt::Key_Delete);
        step();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(list, Qt::Key_Delete);
        rowsAtEnd = child<QTableWidget>(d, "sg")->rowCount();
        QCOMPARE(list->count(), 0);
        // Enter on the empty list just closes.
        QTest::keyClick(list, Qt::Key_Return);
    };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(seen, (QStringList{"3@2", "3@2", "12@0", "12@1", "3@2", "12@1", "12@0"}));
    QCOMPARE(caption, QStringLiteral(" 合计:8     服务员:02-->李四"));
    QCOMPARE(rowsAtEnd, 0);
    QCOMPARE(heldFiles(), QStringList{QStringLiteral("readme.txt")});
    QVERIFY(!pos->sheet().hasLines());

    // A damaged file is recalled as far as it could be read.
    const QByteArray damaged = QStringLiteral("销售\r\n\r\n7\r\n\r\n\r\n2\r\n1\r\n101\r\n拍黄瓜\r\n\r\n8\r\n8\r\n1\r\n8.0\r\n"
                                              "\r\n1\r\n1\r\n8.00\r\n0\r\n0\r\n\r\n\r\n2\r\n201\r\n宫保")
                                   .toUtf8();
    writeFile(QDir(heldsheets::folderPath()).filePath(heldsheets::fileName("7", t)), damaged);
    dialogs.drivers["Tform_gd"] = [](QDialog* d) {
        QCOMPARE(child<QTableWidget>(d, "sg")->rowCount(), 2);
        auto* list = child<QListWidget>(d, "f1");
        list->scrollToItem(list->item(0));  // lays the items out
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // A double click: a click, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(pos->sheet().lineCount(), 2);
    QCOMPARE(pos->sheet().cell(1, Name), QStringLiteral("宫保"));
    QCOMPARE(pos->fieldText("l_zh"), QStringLiteral("7"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("8"));
    QCOMPARE(heldFiles(), QStringList{QStringLiteral("readme.txt")});
}

void tst_hold::holdWithoutFolder() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    devices::setKitchenTarget(QString());
    auto pos = openPos();
    QVERIFY(QDir(heldsheets::folderPath()).removeRecursively());
    ringUp(pos.get(), "201");
    pos->setFieldText("l_zh", QStringLiteral("8"));
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    // The platform's reason is shown; the sheet stays on the screen.
    QCOMPARE(env.messages.shown.size(), 2);
    QCOMPARE(env.messages.shown[0].text, kQuestion);
    QCOMPARE(env.messages.shown[1].kind, msg::Kind::Error);
    QVERIFY(!env.messages.shown[1].text.isEmpty());
    QVERIFY(pos->sheet().hasLines());
    QCOMPARE(pos->fieldText("l_zh"), QStringLiteral("8"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("20"));
    // The dish did go to the kitchen.
    QCOMPARE(pos->sheet().cell(0, Sent), kSent);
    QVERIFY(!QDir(heldsheets::folderPath()).exists());
}

void tst_hold::deadKitchenKeepsTheMarks_data() {
    QTest::addColumn<QString>("kind");
    for (const char* k : {"missing tty", "never accepts", "full pty"})
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << QString::fromLatin1(k); }, k);
}

// The kitchen printer is configured but takes nothing: the cashier is told,
// the dishes keep their kitchen marks in the held sheet, and the next send
// (a hold that works, or the checkout) includes them.
void tst_hold::deadKitchenKeepsTheMarks() {
    QFETCH(QString, kind);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    NeverAcceptingPrinter silent;
    FullPty pty;
    QString target = env.path("no-such-tty");
    if (kind == "never accepts") target = silent.target();
    if (kind == "full pty") {
        REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
        QVERIFY(pty.start(env.dataDir()));
        target = pty.target();
    }
    devices::setKitchenTarget(target);
    devices::setReceiptTarget(env.path("receipt.out"));
    auto pos = openPos();
    DialogCatcher dialogs;
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "101");
    pos->setFieldText("l_zh", QStringLiteral("6"));
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(env.messages.shown.size(), 2);
    QCOMPARE(env.messages.shown[0].text, kQuestion);
    QCOMPARE(env.messages.shown[1].kind, msg::Kind::Error);
    QVERIFY2(env.messages.shown[1].text.startsWith(QStringLiteral("厨打单没有送到厨房")) &&
                 env.messages.shown[1].text.contains(target),
             qPrintable(env.messages.shown[1].text));
    // Held with the mark still on the kitchen dish.
    QVERIFY(!pos->sheet().hasLines());
    const QStringList files = heldFiles();
    QCOMPARE(files.size(), 1);
    heldsheets::HeldSheet held;
    QVERIFY(heldsheets::read(QDir(heldsheets::folderPath()).filePath(files.first()), &held));
    QCOMPARE((QStringList{held.lines[0][Kitchen], held.lines[0][Sent]}), (QStringList{kMark, ""}));

    // Recalled and held again with the kitchen printer back: the dish goes now.
    KitchenPty kitchen;
    REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
    QVERIFY(kitchen.start(env.dataDir()));
    devices::setKitchenTarget(kitchen.target());
    dialogs.drivers["Tform_gd"] = [](QDialog* d) { QTest::keyClick(child<QListWidget>(d, "f1"), Qt::Key_Return); };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(pos->sheet().cell(0, Kitchen), kMark);
    env.messages.clear();
    QTest::keyClick(entryBox(pos.get()), Qt::Key_G);
    QCOMPARE(env.messages.texts(), QStringList{kQuestion});
    QCOMPARE(gbk::decode(kitchen.readUntil(ticketSent())).count(QStringLiteral("宫保鸡丁")), 1);
    QVERIFY(heldsheets::read(QDir(heldsheets::folderPath()).filePath(heldFiles().first()), &held));
    QCOMPARE((QStringList{held.lines[0][Kitchen], held.lines[0][Sent]}), (QStringList{"", kSent}));
    QVERIFY(printing::waitForPrinters(15000));
}

// ---- The receipt history --------------------------------------------------------

void tst_hold::reprintPassword_data() {
    QTest::addColumn<QString>("code");  // the reprint password set (empty: the default)
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("opens");
    auto row = [](const char* name, const char* code, const QStringList& typed, bool opens) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << QString::fromLatin1(code) << typed << opens; },
                        name);
    };
    row("default 814", "", {"814"}, true);
    row("wrong text", "", {"8140"}, false);
    row("cancelled", "", {}, false);
    row("changed code", "2468", {"2468"}, true);
    row("814 after a change", "2468", {"814"}, false);
}

void tst_hold::reprintPassword() {
    QFETCH(QString, code);
    QFETCH(QStringList, typed);
    QFETCH(bool, opens);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (!code.isEmpty()) QVERIFY(accesscodes::set(accesscodes::Code::Reprint, code));
    auto pos = openPos();
    DialogCatcher dialogs;
    env.messages.inputs = typed;
    child<QToolButton>(pos.get(), "SpeedButton9")->click();  // 补打N空格
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown[0].kind, msg::Kind::Input);
    QCOMPARE(env.messages.shown[0].title, QStringLiteral("输入密码"));
    QCOMPARE(env.messages.shown[0].text, QStringLiteral("密码："));
    QCOMPARE(dialogs.shown, opens ? QStringList{QStringLiteral("Tform_lscx")} : QStringList());
}

void tst_hold::historyKeys() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("update pos_set set ym=?"), {QStringLiteral("老店")}));
    auto pos = openPos();
    // A later change of the settings does not reach the history of this screen.
    QVERIFY(db::exec(QStringLiteral("update pos_set set ym=?"), {QStringLiteral("新店")}));
    DialogCatcher dialogs;
    QStringList titles;
    dialogs.drivers["Tform_lscx"] = [&](QDialog* d) { titles << static_cast<Tform_lscx*>(d)->settings().ym; };
    QTest::keyClick(entryBox(pos.get()), Qt::Key_N);
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Space);
    QCOMPARE(dialogs.shown, QStringList(2, QStringLiteral("Tform_lscx")));
    QCOMPARE(titles, QStringList(2, QStringLiteral("老店")));
    QVERIFY(env.messages.shown.isEmpty());  // no password
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
}

QTEST_MAIN(tst_hold)
#include "tst_hold.moc"
