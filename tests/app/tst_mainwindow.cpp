// Start-up, login and the main window, driven offscreen as a user would.
#include "app/applog.h"
#include "app/logindialog.h"
#include "app/machinesettings.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/session.h"
#include "calendar/lunar.h"
#include "common/databasefiles.h"
#include "db/db.h"
#include "devices/printers.h"
#include "frontdesk/printing.h"
#include "support/filelocks.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Answers the next login dialog with an id and password, pressing Enter in
// the password box; records what the dialog proposed.
struct LoginAnswer {
    // The id already in the login dialog's id box when it appeared, read before the answer
    // overwrites it.
    QString proposedId;
    // Whether the password box held the focus when the dialog appeared; the administrator test
    // expects it did.
    bool passwordHadFocus = false;
};

// Hands modal::whenShown a handler that ignores every shown widget except a Tform_logo. It
// captures by value, so id, password, quit and the seen pointer stay valid after this function
// returns. With quit set it clicks cxButton2 instead of answering; the tests pair that with
// loggedIn staying 0 and the end-program hook being called.
void answerLogin(LoginAnswer* seen, const QString& id, const QString& password, bool quit = false) {
    modal::whenShown([=](QWidget* w) {
        auto* d = qobject_cast<Tform_logo*>(w);
        if (!d) return;
        if (seen) {
            // Read before setText below, so this records what the dialog proposed and not what the
            // answer types.
            seen->proposedId = d->com1->text();
            seen->passwordHadFocus = d->focusWidget() == d->Edit2;
        }
        if (quit) {
            // The return skips the typing, so a quit answer never touches the id or password
            // boxes.
            d->cxButton2->click();
            return;
        }
        d->com1->setText(id);
        d->Edit2->setText(password);
        // Enter in the password box submits the dialog; the retry in wrongPasswordKeepsDialogOpen
        // clicks cxButton1 instead.
        QTest::keyClick(d->Edit2, Qt::Key_Return);
    });
}

// Inserts a userinfo row named 用户 followed by the id. quanxian is a QVariant so a test can store
// SQL null, passing an invalid QVariant, for a user who sees nothing.
void addUser(const QString& id, const QVariant& quanxian, const QString& pass = QString()) {
    // A null pass is stored as an empty string, so users added without a password log in with the
    // empty password the answers type.
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass,quanxian) values(?,?,?,?)"),
                     {id, QStringLiteral("用户") + id, pass.isNull() ? QStringLiteral("") : pass, quanxian}));
}

// False both when no action has that objectName and when it is hidden, so a misspelled name reads
// as hidden.
bool visible(Tform_main& w, const char* name) {
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
    return a && a->isVisible();
}

// A stand-in for a screen that is built elsewhere.
class FakeDialog : public QDialog {
public:
    // Static so a test can read what the last instance saw after the dialog has gone;
    // clockStopsWhileCashierScreenIsOpen sets it to true before it triggers the screen.
    static inline bool clockWasRunning = true;
    // Counts constructions over the whole run; salesPurgeNeedsAccessCode zeroes it before
    // counting.
    static inline int opened = 0;
    explicit FakeDialog(QWidget* p) : QDialog(p) {
        ++opened;
        // Sampled in the constructor, while the main window is opening this screen, so it shows
        // whether the clock was stopped for it.
        clockWasRunning = Tform_main::instance()->clockRunning();
        // Accepting from a zero-delay timer lets exec start its event loop first; the dialog then
        // closes itself on the first pass.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

}  // namespace

class tst_mainwindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstStartAndAdministratorLogin_data() { testdb::addRows(); }
    void firstStartAndAdministratorLogin();
    void wrongPasswordKeepsDialogOpen_data() { testdb::addRows(); }
    void wrongPasswordKeepsDialogOpen();
    void permissionPass_data() { testdb::addRows(); }
    void permissionPass();
    void cancellingLoginEndsProgram_data() { testdb::addRows(); }
    void cancellingLoginEndsProgram();
    void loginStatementFailureEndsProgram_data() { testdb::addRows(); }
    void loginStatementFailureEndsProgram();
    void databaseThatCannotOpenShowsNoLogin();
    void switchUser_data() { testdb::addRows(); }
    void switchUser();
    void clockStopsWhileCashierScreenIsOpen_data() { testdb::addRows(); }
    void clockStopsWhileCashierScreenIsOpen();
    void closeQuery_data() { testdb::addRows(); }
    void closeQuery();
    void salesPurgeNeedsAccessCode_data() { testdb::addRows(); }
    void salesPurgeNeedsAccessCode();
    void helpBackgroundAndKitchenPort_data() { testdb::addRows(); }
    void helpBackgroundAndKitchenPort();
    void childWindowsOpenOnce_data() { testdb::addRows(); }
    void childWindowsOpenOnce();
    void startUpRemovesCrashLeftovers_data() { testdb::addRows(); }
    void startUpRemovesCrashLeftovers();
    void startUpAppliesStoredPrintSwitch_data();
    void startUpAppliesStoredPrintSwitch();
    void startUpNamesAnInvalidTillNumber_data();
    void startUpNamesAnInvalidTillNumber();
    void textBoxesKeepTheirColumnsWidth_data();
    void textBoxesKeepTheirColumnsWidth();
};

// Each row pairs a screen name as registered with screens, the objectName of a QLineEdit on it,
// and the maxLength that box must have.
void tst_mainwindow::textBoxesKeepTheirColumnsWidth_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("width");
    QTest::newRow("member card number") << "Tform_hyk" << "edt_bh" << 20;
    QTest::newRow("member name") << "Tform_hyk" << "edt_mc" << 20;
    QTest::newRow("member telephone") << "Tform_hyk" << "edt_dh" << 40;
    QTest::newRow("stored-value card number") << "Tform_czk" << "edt_bh" << 20;
    QTest::newRow("points card number") << "Tform_hyk_jia" << "Edit1" << 20;
    QTest::newRow("wallet card number") << "Tform_czk_jian" << "Edit1" << 20;
    QTest::newRow("dish number") << "Tform_spxx" << "edt_bh" << 20;
    QTest::newRow("dish name") << "Tform_spxx" << "edt_mc" << 64;
    QTest::newRow("category code keeps its 1") << "TForm_splb" << "edt_bh" << 1;
    QTest::newRow("category name") << "TForm_splb" << "edt_mc" << 40;
    QTest::newRow("unit name") << "Tform_spdw" << "edt_mc" << 6;
    QTest::newRow("remark") << "Tform_cpbz" << "edt_mc" << 30;
    QTest::newRow("waiter number") << "Tform_ywy" << "edt_mc" << 20;
    QTest::newRow("user id") << "Tform_user" << "edt_mc" << 10;
    QTest::newRow("receipt title") << "Tform_qtsz" << "edt_bt" << 32;
    QTest::newRow("receipt footer") << "Tform_qtsz" << "edt_yjs" << 32;
    QTest::newRow("store name") << "Tform_qtsz" << "Edit3" << 20;
    QTest::newRow("cashier's member card") << "Tform_hyk_qt" << "edt_kh" << 20;
}

// Every text box the user fills has a maximum: what is typed fits the column
// it is stored in (and the receipt line it is printed on).
void tst_mainwindow::textBoxesKeepTheirColumnsWidth() {
    QFETCH(QString, screen);
    QFETCH(QString, box);
    QFETCH(int, width);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // An operator is set before the screen is built, as a logged-in session would have it.
    session().operName = QStringLiteral("1001");
    const screens::Entry* e = screens::find(screen);
    QVERIFY(e);
    // The screen is made straight from its registry entry with no parent, outside any main window,
    // and unique_ptr deletes it when the row ends.
    std::unique_ptr<QWidget> w(e->make(nullptr));
    QVERIFY(w);
    auto* edit = w->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), width);
    edit->setFocus();
    edit->clear();
    // Types 25 characters more than allowed through key events, so maxLength applies: width 20
    // gets 45 sevens and keeps 20.
    QTest::keyClicks(edit, QString(width + 25, QLatin1Char('7')));
    QCOMPARE(edit->text().size(), width);
}

// "7", "123" and "中1" are refused while "01" and " 02 " pass, so blanks around the number are not
// counted toward the two characters.
void tst_mainwindow::startUpNamesAnInvalidTillNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one digit") << "7" << false;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("a Chinese character") << "中1" << false;
    QTest::newRow("two digits") << "01" << true;
    QTest::newRow("two digits with blanks") << " 02 " << true;
}

// A till number that is not two characters is named at start-up (message and
// log), instead of silently becoming 88 like another till's.
void tst_mainwindow::startUpNamesAnInvalidTillNumber() {
    QFETCH(QString, number);
    QFETCH(bool, valid);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Installs the application log so the warning can be read back from applog::path() below.
    applog::install();
    // Stored in the machine settings before Tform_main exists, so startUp reads this value.
    machine::setValue(QStringLiteral("till/number"), number);
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    QCOMPARE(session().loggedIn, 1);
    QFile log(applog::path());
    // A log that cannot be opened reads as empty text: that passes the valid rows' check and fails
    // the invalid rows'.
    const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    if (valid) {
        QCOMPARE(env.messages.texts(), QStringList());
        QVERIFY(!logged.contains(QStringLiteral("[till] number")));
        return;
    }
    // Exactly one message: the warning, and nothing else during a login that still succeeds.
    QCOMPARE(env.messages.shown.size(), 1);
    const QString told = env.messages.last();
    QVERIFY2(told.contains(QStringLiteral("[till] number")), qPrintable(told));
    // The message quotes the bad number in Chinese quotation marks, e.g. “123” for the three-digit
    // row.
    QVERIFY2(told.contains(QStringLiteral("“%1”").arg(number)), qPrintable(told));
    // The message also names 88, the number an invalid entry would otherwise have become.
    QVERIFY2(told.contains(QStringLiteral("88")), qPrintable(told));
    QVERIFY2(logged.contains(QStringLiteral("[till] number")) && logged.contains(number), qPrintable(logged));
}

void tst_mainwindow::startUpRemovesCrashLeftovers() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(QDir().mkpath(QStringLiteral("guadan")));
    // Two files in guadan: a hidden temporary one and a held order named with table and order
    // number. startUp must delete only the first.
    const QString leftover = env.path(QStringLiteral("guadan/.~hold-00000000deadbeef.tmp"));
    const QString held = env.path(QStringLiteral("guadan/桌号：8 -单号：20060412190503.txt"));
    for (const QString& path : {leftover, held}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("销售\r\n") > 0 && f.flush());
        // Both are dated an hour back, so the held order survives even though it is as old as the
        // leftover.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(QFileInfo::exists(held));
}

void tst_mainwindow::initTestCase() {
    screens::registerAll();  // the stand-ins below replace the real screens
    screens::add(QStringLiteral("Tform_pos"), screens::Kind::Modal, [](QWidget* p) { return new FakeDialog(p); });
    screens::add(QStringLiteral("TForm_del"), screens::Kind::Modal, [](QWidget* p) { return new FakeDialog(p); });
    screens::add(QStringLiteral("Tform_fake_child"), screens::Kind::Child, [](QWidget*) {
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("测试窗口"));
        return w;
    });
}

void tst_mainwindow::firstStartAndAdministratorLogin() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    // Before login the title is the fixed back-office caption; the failing-start tests check it
    // stays so.
    QCOMPARE(w.windowTitle(), QStringLiteral("【后台管理系统】"));
    LoginAnswer seen;
    // The id is typed with blanks around it; the session and dl.txt both end up with 1001, so the
    // login trims it.
    answerLogin(&seen, QStringLiteral(" 1001 "), QString());
    QVERIFY(w.startUp());
    // With no dl.txt the dialog proposes 1001 by itself.
    QCOMPARE(seen.proposedId, QStringLiteral("1001"));  // no dl.txt yet
    QVERIFY(seen.passwordHadFocus);
    // After login the title carries the operator's id after 操作员：.
    QCOMPARE(w.windowTitle(), QStringLiteral("Tolvane     操作员：1001"));
    QCOMPARE(session().operName, QStringLiteral("1001"));
    QCOMPARE(session().loggedIn, 1);
    QVERIFY(visible(w, "N8"));                           // 添加用户 for the administrator
    QVERIFY(!visible(w, "N29") && !visible(w, "N21"));  // hidden at start
    QVERIFY(visible(w, "SpeedButton11"));
    QVERIFY(w.clockRunning());
    // clockText holds a leading blank, the date as yyyy年MM月dd日, and a lunar date after 农历.
    QVERIFY(w.clockText().contains(QStringLiteral("农历 ")));
    QVERIFY(w.clockText().startsWith(QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"))));
    QVERIFY(env.messages.shown.isEmpty());
    // First start: the background file is created empty; no picture.
    bool exists = false;
    // readFirstLine returns an empty string and sets exists, which tells an empty file apart from
    // a missing one.
    QCOMPARE(machine::readFirstLine(QStringLiteral("backim"), &exists), QString());
    QVERIFY(exists);
    QVERIFY(!w.hasBackground());
    // The id typed is kept for the next login.
    QCOMPARE(machine::readFirstLine(QStringLiteral("dl.txt")), QStringLiteral("1001"));
    QCOMPARE(env.endProgramCalls, 0);
}

void tst_mainwindow::wrongPasswordKeepsDialogOpen() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The stored password has no blanks, yet the retry types " secret " and succeeds, so the
    // password is trimmed as well.
    addUser(QStringLiteral("2001"), QStringLiteral(";收银;"), QStringLiteral("secret"));
    // dl.txt is preset to 2001, so the dialog proposes that id.
    machine::writeLine(QStringLiteral("dl.txt"), QStringLiteral("2001"));
    Tform_main w;
    LoginAnswer first;
    QStringList proposals;
    int attempts = 0;
    // First attempt wrong: the message, the dialog stays, focus on the password.
    env.messages.onShown = [&](const MessageRecorder::Shown& s) {
        if (s.text != QStringLiteral("用户名或密码有误！")) return;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Tform_logo*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QVERIFY(d->isVisible());
            proposals << d->com1->text();
            ++attempts;
            d->Edit2->setText(QStringLiteral(" secret "));
            // The second try succeeds, so startUp returns and the assertions below run.
            d->cxButton1->click();
        });
    };
    answerLogin(&first, QStringLiteral("2001"), QStringLiteral("nope"));
    QVERIFY(w.startUp());
    QCOMPARE(first.proposedId, QStringLiteral("2001"));
    // Only one error text in total, so the second try showed none.
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("用户名或密码有误！")});
    QCOMPARE(attempts, 1);
    QCOMPARE(session().operName, QStringLiteral("2001"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tolvane     操作员：2001"));
    // N8 (添加用户) stays hidden for a user who is not the administrator.
    QVERIFY(!visible(w, "N8"));
}

void tst_mainwindow::permissionPass() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // quanxian lists captions, each wrapped in semicolons; 3001 holds 报表 and 收银员对帐.
    addUser(QStringLiteral("3001"), QStringLiteral(";报表;;收银员对帐;"));
    addUser(QStringLiteral("3002"), QVariant());  // null: sees nothing
    addUser(QStringLiteral("3003"), QStringLiteral(";会员卡管理;;储值卡管理;;储值卡加钱;;菜品积分设置;;收银;;系统管理;;添加用户;"));
    {
        Tform_main w;
        answerLogin(nullptr, QStringLiteral("3001"), QString());
        QVERIFY(w.startUp());
        QVERIFY(visible(w, "N20") && visible(w, "N35"));
        // Entries match whole: 收银员对帐 grants nothing to 收银, though it begins with it.
        QVERIFY(!visible(w, "N52") && !visible(w, "SpeedButton6"));  // 收银 is not 收银员对帐
        QVERIFY(!visible(w, "N36") && !visible(w, "N1") && !visible(w, "N53"));
        QVERIFY(!visible(w, "SpeedButton11"));  // 备份: no caption can grant it
    }
    {
        // Resets the global session so the previous block's login does not carry into this one.
        session() = Session();
        Tform_main w;
        answerLogin(nullptr, QStringLiteral("3002"), QString());
        QVERIFY(w.startUp());
        // With a null quanxian every listed menu item and button is hidden.
        for (const char* n : {"N1", "N2", "N10", "N19", "N58", "N21", "N20", "N100", "N53", "N3", "N52", "N17",
                              "SpeedButton6", "SpeedButton1", "SpeedButton2", "SpeedButton8"})
            QVERIFY2(!visible(w, n), n);
    }
    {
        session() = Session();
        Tform_main w;
        answerLogin(nullptr, QStringLiteral("3003"), QString());
        QVERIFY(w.startUp());
        // One 储值卡加钱 entry grants the caption in both menus; items hidden at
        // start appear for a holder.
        QVERIFY(visible(w, "N61") && visible(w, "N31"));
        QVERIFY(visible(w, "N21") && visible(w, "N29"));
        QVERIFY(visible(w, "N52") && visible(w, "SpeedButton6"));
        // The list holds 储值卡加钱, which shows N61 and N31 but neither N62 nor N32.
        QVERIFY(!visible(w, "N62") && !visible(w, "N32"));
        // 添加用户 stays the administrator's alone, whatever the list says.
        QVERIFY(!visible(w, "N8"));
    }
}

void tst_mainwindow::cancellingLoginEndsProgram() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    answerLogin(nullptr, QString(), QString(), /*quit=*/true);
    // startUp returns true even when the user quits; the ending goes through the end-program hook
    // that endProgramCalls counts.
    QVERIFY(w.startUp());
    QCOMPARE(session().loggedIn, 0);
    QCOMPARE(env.endProgramCalls, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("【后台管理系统】"));
    // Even a cancelled attempt remembers the id shown.
    QCOMPARE(machine::readFirstLine(QStringLiteral("dl.txt")), QString());
}

void tst_mainwindow::loginStatementFailureEndsProgram() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // A users' table the login statement cannot read (a missing table would be
    // made again at the start).
    QVERIFY(db::exec(QStringLiteral("DROP TABLE userinfo")));
    QVERIFY(db::exec(QStringLiteral("CREATE TABLE userinfo (x TEXT)")));
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    w.startUp();
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("服务器连接失败！")});
    // At least once: the test allows the end hook to be called more than once on this path.
    QVERIFY(env.endProgramCalls >= 1);
    QCOMPARE(session().loggedIn, 0);
}

void tst_mainwindow::databaseThatCannotOpenShowsNoLogin() {
    TestEnv env;
    {
        QFile f(env.path(QStringLiteral("数据库.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 0x7f are not a database, so the start-up cannot open the file.
        f.write(QByteArray(8192, '\x7f'));
    }
    Tform_main w;
    bool loginShown = false;
    // Records and closes any modal that appears; the qWait(400) after startUp leaves time for a
    // late login dialog to be caught.
    modal::ifShown([&](QWidget* d) {
        loginShown = true;
        d->close();
    }, 300);
    // Unlike the login failures, startUp returns false here; the clock does not start and the end
    // hook is never called.
    QVERIFY(!w.startUp());
    QTest::qWait(400);
    QVERIFY(!loginShown);
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("数据库连接失败，请把数据库放在程序的目录下。")});
    QCOMPARE(w.windowTitle(), QStringLiteral("【后台管理系统】"));
    QVERIFY(!w.clockRunning());
    QCOMPARE(env.endProgramCalls, 0);
}

void tst_mainwindow::switchUser() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addUser(QStringLiteral("2001"), QStringLiteral(";收银;"));
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    // To a restricted user and back to the administrator: the menu as at start.
    LoginAnswer seen;
    answerLogin(&seen, QStringLiteral("2001"), QString());
    // N13 switches user; run("@switchUser") below takes the same path.
    w.findChild<QAction*>(QStringLiteral("N13"))->trigger();
    // The switch dialog proposes the id logged in at that moment, 1001 here and 2001 on the next
    // switch.
    QCOMPARE(seen.proposedId, QStringLiteral("1001"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Tolvane     操作员：2001"));
    QVERIFY(!visible(w, "N1") && !visible(w, "N8"));
    answerLogin(&seen, QStringLiteral("1001"), QString());
    w.run(QStringLiteral("@switchUser"));
    QCOMPARE(seen.proposedId, QStringLiteral("2001"));
    // Back as administrator the items return, while N29, hidden at start, stays hidden: the menu
    // is rebuilt as at start.
    QVERIFY(visible(w, "N1") && visible(w, "N8") && visible(w, "N3"));
    QVERIFY(!visible(w, "N29"));
    QCOMPARE(env.endProgramCalls, 0);
    // 退出 in 切换用户 ends the program.
    answerLogin(nullptr, QString(), QString(), true);
    w.run(QStringLiteral("@switchUser"));
    QCOMPARE(session().loggedIn, 0);
    QCOMPARE(env.endProgramCalls, 1);
}

void tst_mainwindow::clockStopsWhileCashierScreenIsOpen() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    QVERIFY(w.clockRunning());
    // Set true first, so a false after the trigger can only come from FakeDialog finding the clock
    // stopped.
    FakeDialog::clockWasRunning = true;
    // SpeedButton6 opens Tform_pos, a FakeDialog in these tests.
    w.findChild<QAction*>(QStringLiteral("SpeedButton6"))->trigger();
    QVERIFY(!FakeDialog::clockWasRunning);
    // The clock runs again once the cashier screen has closed.
    QVERIFY(w.clockRunning());
    // Somebody logged out from inside the cashier screen: the program ends
    // when it closes.
    session().loggedIn = 0;
    w.run(QStringLiteral("@pos"));
    QCOMPARE(env.endProgramCalls, 1);
}

void tst_mainwindow::closeQuery() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    // With the No answer close() returns false and the main window stays open.
    env.messages.answers = {msg::Answer::No};
    QVERIFY(!w.close());
    QCOMPARE(env.messages.last(), QStringLiteral("您是否要退出该系统？"));
    QCOMPARE(env.messages.shown.last().kind, msg::Kind::YesNo);
    QCOMPARE(env.endProgramCalls, 0);
    env.messages.answers = {msg::Answer::Yes};
    // N17 asks the same question; with Yes the end hook is called.
    w.findChild<QAction*>(QStringLiteral("N17"))->trigger();
    QCOMPARE(env.endProgramCalls, 1);
}

void tst_mainwindow::salesPurgeNeedsAccessCode() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    FakeDialog::opened = 0;
    // A code that is not accepted: no screen opens and no further message appears.
    env.messages.inputs = {QStringLiteral("123456")};
    w.findChild<QAction*>(QStringLiteral("N53"))->trigger();
    QCOMPARE(FakeDialog::opened, 0);  // a wrong code silently does nothing
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown[0].title, QStringLiteral("输入密码，如果您不知道密码请在帮助里查。"));
    QCOMPARE(env.messages.shown[0].text, QStringLiteral("密码："));
    // This code is accepted and TForm_del, a FakeDialog here, opens once.
    env.messages.inputs = {QStringLiteral("907362")};
    w.findChild<QAction*>(QStringLiteral("N53"))->trigger();
    QCOMPARE(FakeDialog::opened, 1);
    // inputs is used up now, so the input box reads as cancelled and nothing opens.
    w.findChild<QAction*>(QStringLiteral("N53"))->trigger();  // cancelled input box
    QCOMPARE(FakeDialog::opened, 1);
}

void tst_mainwindow::helpBackgroundAndKitchenPort() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());

    // 帮助: the help text in this machine's folder, opened with the default program.
    w.findChild<QAction*>(QStringLiteral("SpeedButton8"))->trigger();
    // TestEnv records files handed to the open hook instead of launching a program.
    QCOMPARE(env.openedFiles.size(), 1);
    // The help file is written under this machine's config folder.
    QVERIFY(env.openedFiles[0].startsWith(env.configDir()));
    QFile help(env.openedFiles[0]);
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    // Each topic is searched in the file's text, so a help text that drops one fails here.
    for (const char* topic : {"打印机", "菜品", "快捷键", "挂单", "报表", "会员卡", "储值卡", "补打", "备份", "备注", "对帐"})
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);

    // 背景图片设置: the chosen picture is remembered and shown.
    const QString picture = env.path(QStringLiteral("背景.png"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QVERIFY(img.save(picture));
    // The picture's path answers the input prompt that N11 shows.
    env.messages.inputs = {picture};
    w.findChild<QAction*>(QStringLiteral("N11"))->trigger();
    QVERIFY(w.hasBackground());
    QCOMPARE(machine::readFirstLine(QStringLiteral("backim")), picture);
    {
        // The next start loads it again.
        session() = Session();
        Tform_main again;
        answerLogin(nullptr, QStringLiteral("1001"), QString());
        QVERIFY(again.startUp());
        QVERIFY(again.hasBackground());
    }
    // SQLite only: with Postgres there is no database file in the program's folder.
    if (!tdb.isPostgres()) {
        // The database file is no picture: refused, never read, the old choice kept.
        env.messages.clear();
        const QString dbFile = env.path(QStringLiteral("数据库.db"));
        env.messages.inputs = {dbFile};
        w.findChild<QAction*>(QStringLiteral("N11"))->trigger();
        // The refusal text comes from dbfiles::refusedText for the same path.
        QCOMPARE(env.messages.last(), dbfiles::refusedText(dbFile));
        QCOMPARE(machine::readFirstLine(QStringLiteral("backim")), picture);
        QVERIFY(w.hasBackground());
        // Named there by hand, it is not read at the next start: SQLite keeps its lock.
        const QString shm = dbFile + QStringLiteral("-shm");
        // The -shm file is locked by this process's SQLite connection; checking before and after
        // the start shows the start-up leaves that lock in place.
        QVERIFY(filelocks::heldByThisProcess(shm));
        QVERIFY(machine::writeLine(QStringLiteral("backim"), shm));
        session() = Session();
        Tform_main again;
        answerLogin(nullptr, QStringLiteral("1001"), QString());
        QVERIFY(again.startUp());
        QVERIFY(!again.hasBackground());
        QVERIFY(filelocks::heldByThisProcess(shm));
    }

    // 安装厨打控件: tells whether the kitchen printer's port opens, once the
    // print queue has tried it.
    devices::setKitchenTarget(env.path(QStringLiteral("no-such-tty")));
    env.messages.clear();
    w.run(QStringLiteral("@kitchenPort"));
    // Polls for up to 6 s, since the message comes only once the print queue has tried the port.
    QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 1, 6000);
    QVERIFY2(env.messages.last().contains(QStringLiteral("无法打开：端口不存在")), qPrintable(env.messages.last()));
    // The rest needs socat; REQUIRE_INSTALLED stops the test without it.
    REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
    {
        QProcess socat;
        const QString a = env.path(QStringLiteral("ttyA")), b = env.path(QStringLiteral("ttyB"));
        // socat joins two pseudo-terminals linked at ttyA and ttyB, giving the kitchen target a
        // port that opens.
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a,
                                              QStringLiteral("pty,raw,echo=0,link=") + b});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(a) && QFile::exists(b), 5000);
        devices::setKitchenTarget(a);
        w.run(QStringLiteral("@kitchenPort"));
        QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 2, 6000);
        QVERIFY2(env.messages.last().contains(QStringLiteral("已就绪")), qPrintable(env.messages.last()));
        // Killed and waited for, so no socat outlives the test.
        socat.kill();
        socat.waitForFinished();
    }
}

void tst_mainwindow::childWindowsOpenOnce() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    QWidget* first = w.openChild(QStringLiteral("Tform_fake_child"));
    QVERIFY(first);
    // A second openChild for the same name returns the open widget instead of making another
    // subwindow.
    QCOMPARE(w.openChild(QStringLiteral("Tform_fake_child")), first);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(w.mdiArea()->subWindowList()[0]->windowTitle(), QStringLiteral("测试窗口"));
    // Closing through the returned widget removes its subwindow; QTRY gives the removal time to
    // happen.
    w.openChild(QStringLiteral("Tform_fake_child"))->close();
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    // Once closed, the same name opens a new window.
    QVERIFY(w.openChild(QStringLiteral("Tform_fake_child")));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    // Items whose screens do not exist yet open nothing.
    w.run(QStringLiteral("Tform_not_built"));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
}

void tst_mainwindow::startUpAppliesStoredPrintSwitch_data() {
    // Each row is added once per database that testdb::addRows covers, with its own tag.
    QTest::addColumn<QVariant>("stored");  // pos_set.dykg; invalid: the new database as made
    QTest::addColumn<bool>("off");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << QVariant() << false; }, "new database");
    // " 关 " with blanks around it counts as off, while the empty string counts as on.
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << QVariant(QStringLiteral(" 关 ")) << true; }, "off");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << QVariant(QStringLiteral("")) << false; }, "on");
}

// The start-up reads the print switch stored in pos_set, and the front desk's
// printing follows it.
void tst_mainwindow::startUpAppliesStoredPrintSwitch() {
    QFETCH(QVariant, stored);
    QFETCH(bool, off);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (stored.isValid()) QVERIFY(db::exec(QStringLiteral("update pos_set set dykg=?"), {stored}));
    // Closes the connection so startUp opens the database again and reads the stored switch
    // itself.
    db::close();
    // The session starts opposite to what is stored, so the check after startUp passes only if the
    // value was read.
    session().dyj = off ? QString() : QStringLiteral("关");  // the opposite of what is stored
    Tform_main w;
    answerLogin(nullptr, QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    QCOMPARE(session().dyj, off ? QStringLiteral("关") : QString());
    // The front desk's printingOff follows the value the start-up put in the session.
    QCOMPARE(printing::printingOff(), off);
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
