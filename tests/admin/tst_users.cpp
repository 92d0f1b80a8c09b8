// The operators' screens: a user added in 用户添加 (with the first password
// the owner typed) and given rights in 用户权限设置 logs in and sees exactly
// those rights; the rights are a tree of menus and their items, stored as the
// same list of captions; twin captions are granted together; the
// administrator's list changes nothing; 修改密码 sets the password the login
// accepts.
#include "admin/passwordwindow.h"
#include "admin/permissionwindow.h"
#include "admin/userwindow.h"
#include "app/login.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/menutable.h"
#include "app/passwords.h"
#include "app/permissions.h"
#include "app/session.h"
#include "common/resultgrid.h"
#include "db/db.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

void answerLogin(const QString& id, const QString& password) {
    modal::whenShown([=](QWidget* w) {
        auto* d = qobject_cast<Tform_logo*>(w);
        if (!d) return;
        d->com1->setText(id);
        d->Edit2->setText(password);
        QTest::keyClick(d->Edit2, Qt::Key_Return);
    });
}

bool visible(Tform_main& w, const char* name) {
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
    return a && a->isVisible();
}

void click(QWidget* w, const char* name) {
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

// Adds a user through 用户添加 as the administrator would, with a first
// password typed twice.
void addThroughWindow(const QString& id, const QString& name, const QString& password = QString(),
                      const QString& repeated = QString()) {
    Tform_user w;
    w.findChild<QLineEdit*>(QStringLiteral("edt_mc"))->setText(id);
    w.findChild<QLineEdit*>(QStringLiteral("mc"))->setText(name);
    w.findChild<QLineEdit*>(QStringLiteral("edt_pass"))->setText(password);
    w.findChild<QLineEdit*>(QStringLiteral("edt_pass2"))->setText(repeated);
    click(&w, "cmbSave");
}

// The entry of a caption in the permission tree (the first one).
QTreeWidgetItem* entry(Tform_user_qx& w, const QString& caption) {
    for (QTreeWidgetItem* e : w.entries())
        if (e->text(0) == caption) return e;
    return nullptr;
}

// Ticks or unticks an entry as a click on its check box does.
void tick(QTreeWidgetItem* e, bool on = true) {
    QVERIFY(e);
    QVERIFY(e->flags() & Qt::ItemIsUserCheckable);
    e->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

QStringList tickedCaptions(Tform_user_qx& w) {
    QStringList out;
    for (QTreeWidgetItem* e : w.entries())
        if (e->checkState(0) == Qt::Checked) out << e->text(0);
    return out;
}

// Leaves exactly the given captions ticked for the user, as a user clicking
// through the tree would (the titles first: a title passes its tick to its
// items), and saves.
void grantThroughWindow(const QString& id, const QStringList& captions) {
    Tform_user_qx w;
    QVERIFY(w.DBGrid1->locate(QStringLiteral("userid"), id));
    w.BitBtn2->click();
    for (QTreeWidgetItem* e : w.entries()) {
        const bool wanted = captions.contains(e->text(0));
        if ((e->checkState(0) == Qt::Checked) != wanted) tick(e, wanted);
    }
    w.BitBtn3->click();
}

}  // namespace

class tst_users : public QObject {
    Q_OBJECT
private slots:
    void newUserLogsInWithTickedRights_data() { testdb::addRows(); }
    void newUserLogsInWithTickedRights();
    void userWindowRefusesAndListsRightly_data() { testdb::addRows(); }
    void userWindowRefusesAndListsRightly();
    void twinCaptionsGrantedTogether_data() { testdb::addRows(); }
    void twinCaptionsGrantedTogether();
    void administratorListHasNoEffect_data() { testdb::addRows(); }
    void administratorListHasNoEffect();
    void passwordChange_data();
    void passwordChange();
    void passwordWindowFollowsLoggedInUser_data() { testdb::addRows(); }
    void passwordWindowFollowsLoggedInUser();
    void firstPassword_data();
    void firstPassword();
    void firstPasswordOnlyForNewUsers_data() { testdb::addRows(); }
    void firstPasswordOnlyForNewUsers();
    void permissionsGroupedByMenu_data() { testdb::addRows(); }
    void permissionsGroupedByMenu();
    void storedListKeepsItsMeaning_data() { testdb::addRows(); }
    void storedListKeepsItsMeaning();
};

void tst_users::newUserLogsInWithTickedRights() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addThroughWindow(QStringLiteral("2001"), QStringLiteral("小王"));
    grantThroughWindow(QStringLiteral("2001"), {QStringLiteral("收银员对帐"), QStringLiteral("报表")});
    QCOMPARE(env.messages.texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功!")}));
    // Stored in list order: the menu titles come first.
    QCOMPARE(db::scalar(QStringLiteral("select quanxian from userinfo where userid=?"), {QStringLiteral("2001")}),
             QStringLiteral(";报表;;收银员对帐;"));
    // The new user's empty password is stored hashed, like the administrator's.
    QVERIFY(passwords::isHash(db::scalar(QStringLiteral("select pass from userinfo where userid=?"), {QStringLiteral("2001")})));
    {
        // The editor shows what is stored.
        Tform_user_qx w;
        QVERIFY(w.DBGrid1->locate(QStringLiteral("userid"), QStringLiteral("2001")));
        QCOMPARE(tickedCaptions(w), (QStringList{QStringLiteral("报表"), QStringLiteral("收银员对帐")}));
    }
    Tform_main w;
    answerLogin(QStringLiteral("2001"), QString());
    QVERIFY(w.startUp());
    QCOMPARE(session().operName, QStringLiteral("2001"));
    QVERIFY(visible(w, "N20") && visible(w, "N35"));
    QVERIFY(!visible(w, "N52") && !visible(w, "SpeedButton6"));  // 收银
    QVERIFY(!visible(w, "SpeedButton11"));                       // 备份
    QVERIFY(!visible(w, "N16") && !visible(w, "N1"));
    session() = Session();
}

void tst_users::userWindowRefusesAndListsRightly() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values(?,?,?)"),
                     {QStringLiteral("系统管理员"), QStringLiteral("旧管理员"), passwords::hash(QString())}));
    Tform_user w;
    auto* grid = w.findChild<ResultGrid*>(QStringLiteral("DBGrid1"));
    // The administrator is never listed for editing.
    QCOMPARE(grid->rows(), 1);
    QCOMPARE(grid->value(0, QStringLiteral("userid")), QStringLiteral("系统管理员"));
    auto* id = w.findChild<QLineEdit*>(QStringLiteral("edt_mc"));
    auto* name = w.findChild<QLineEdit*>(QStringLiteral("mc"));
    // An id the login could never select is refused.
    name->setText(QStringLiteral("无编号"));
    click(&w, "cmbSave");
    QCOMPARE(env.messages.last(), QStringLiteral("用户编号不能为空！"));
    env.messages.answers = {msg::Answer::No};
    click(&w, "sp_sx");  // drop the unsaved input
    // An id that exists already (also the administrator's) inserts nothing.
    for (const QString& taken : {QStringLiteral("1001"), QStringLiteral("系统管理员")}) {
        click(&w, "sp_add");
        id->setText(taken);
        name->setText(QStringLiteral("冒名"));
        click(&w, "cmbSave");
        QCOMPARE(env.messages.last(), QStringLiteral("该供应商已存在！"));
        env.messages.answers = {msg::Answer::No};
        click(&w, "sp_sx");
    }
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from userinfo")), QStringLiteral("2"));
    QCOMPARE(db::scalar(QStringLiteral("select usermc from userinfo where userid='1001'")), QStringLiteral("系统管理员"));
    // Rename and delete act on the row chosen in the grid.
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values('3001','甲','x')")));
    click(&w, "sp_sx");
    QCOMPARE(grid->rows(), 2);
    QVERIFY(grid->locate(QStringLiteral("userid"), QStringLiteral("3001")));
    emit grid->rowClicked(grid->currentRowIndex());
    QCOMPARE(id->text(), QStringLiteral("3001"));
    name->setText(QStringLiteral("乙"));
    click(&w, "cmbSave");
    QCOMPARE(db::scalar(QStringLiteral("select usermc from userinfo where userid='3001'")), QStringLiteral("乙"));
    env.messages.answers = {msg::Answer::Yes};
    click(&w, "sp_delete");
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from userinfo where userid='3001'")), QStringLiteral("0"));
    QCOMPARE(grid->rows(), 1);
    // 用户权限设置 lists every user but "系统管理员", the administrator included.
    Tform_user_qx qx;
    QCOMPARE(qx.DBGrid1->rows(), 1);
    QCOMPARE(qx.DBGrid1->value(0, QStringLiteral("userid")), QStringLiteral("1001"));
}

void tst_users::twinCaptionsGrantedTogether() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addThroughWindow(QStringLiteral("2002"), QStringLiteral("小李"));
    {
        Tform_user_qx w;
        QStringList twins;
        for (QTreeWidgetItem* e : w.entries())
            if (e->text(0) == QStringLiteral("储值卡加钱")) twins << e->text(0);
        QCOMPARE(twins.size(), 2);  // listed once per menu
        QCOMPARE(Tform_user_qx::captions().mid(0, 3),
                 (QStringList{QStringLiteral("系统管理"), QStringLiteral("菜品设置"), QStringLiteral("前台管理")}));
    }
    {
        // Both menu titles (a title ticks its items), then only one entry of
        // 储值卡加钱 among the items.
        Tform_user_qx w;
        QVERIFY(w.DBGrid1->locate(QStringLiteral("userid"), QStringLiteral("2002")));
        w.BitBtn2->click();
        tick(entry(w, QStringLiteral("会员卡管理")));
        tick(entry(w, QStringLiteral("储值卡管理")));
        for (QTreeWidgetItem* e : w.entries())
            if (e->parent()) tick(e, false);
        tick(entry(w, QStringLiteral("储值卡加钱")));
        w.BitBtn3->click();
    }
    {
        Tform_user_qx w;
        QVERIFY(w.DBGrid1->locate(QStringLiteral("userid"), QStringLiteral("2002")));
        QCOMPARE(tickedCaptions(w).count(QStringLiteral("储值卡加钱")), 2);
    }
    Tform_main w;
    answerLogin(QStringLiteral("2002"), QString());
    QVERIFY(w.startUp());
    QVERIFY(visible(w, "N61") && visible(w, "N31"));  // 储值卡加钱 in both menus
    QVERIFY(!visible(w, "N62") && !visible(w, "N30"));
    session() = Session();
}

void tst_users::administratorListHasNoEffect() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    grantThroughWindow(QStringLiteral("1001"), {QStringLiteral("收银员对帐")});
    QCOMPARE(db::scalar(QStringLiteral("select quanxian from userinfo where userid='1001'")), QStringLiteral(";收银员对帐;"));
    Tform_main w;
    answerLogin(QStringLiteral("1001"), QString());
    QVERIFY(w.startUp());
    for (const char* n : {"N52", "SpeedButton6", "SpeedButton11", "N8", "N16", "N1"}) QVERIFY2(visible(w, n), n);
    session() = Session();
}

void tst_users::passwordChange_data() {
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("accepted");  // the password the login takes afterwards
    auto rows = [](const char* name, const char* o, const char* n, const char* r, const char* shown, const char* acc) {
        testdb::addRows([=](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromUtf8(o) << QString::fromUtf8(n) << QString::fromUtf8(r)
                               << QString::fromUtf8(shown) << QString::fromUtf8(acc);
        }, name);
    };
    rows("changed", "old1", "新密码9", " 新密码9 ", "修改成功！", "新密码9");
    rows("emptied", "old1", "", "", "修改成功！", "");
    rows("wrong old", "old2", "x", "x", "您输入的老密码有误!", "old1");
    rows("hash typed as old", "<stored>", "x", "x", "您输入的老密码有误!", "old1");
    rows("repeat differs", "old1", "abc", "abd", "两次输入的新密码不一致！", "old1");
}

void tst_users::passwordChange() {
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, shown);
    QFETCH(QString, accepted);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(login::setPassword(QStringLiteral("1001"), QStringLiteral("old1")));
    if (oldPassword == QLatin1String("<stored>"))
        oldPassword = db::scalar(QStringLiteral("select pass from userinfo where userid='1001'"));
    session().operName = QStringLiteral("1001");
    Tform_xg_mima w;
    w.show();
    w.Edit2->setText(oldPassword);
    w.Edit3->setText(newPassword);
    w.Edit4->setText(repeated);
    w.BitBtn1->click();
    QCOMPARE(env.messages.texts(), QStringList{shown});
    QCOMPARE(login::check(QStringLiteral("1001"), accepted).result, login::Result::Ok);
    for (const QString& other : {QStringLiteral("old1"), QStringLiteral("新密码9"), QString()})
        if (other != accepted) QCOMPARE(login::check(QStringLiteral("1001"), other).result, login::Result::Wrong);
    session() = Session();
}

void tst_users::passwordWindowFollowsLoggedInUser() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main main;
    session().operName = QStringLiteral("1001");
    main.run(QStringLiteral("Tform_xg_mima"));
    auto find = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<Tform_xg_mima*>(t)) return w;
        return static_cast<Tform_xg_mima*>(nullptr);
    };
    QPointer<Tform_xg_mima> first = find();
    QVERIFY(first && first->isVisible());
    QVERIFY(!first->isModal());
    QCOMPARE(first->Edit1->text(), QStringLiteral("1001"));
    first->Edit2->setText(QStringLiteral("typed"));
    first->BitBtn2->click();  // 退出 hides it
    QVERIFY(first && !first->isVisible());
    session().operName = QStringLiteral("2001");
    main.run(QStringLiteral("Tform_xg_mima"));
    QCOMPARE(find(), first.data());
    QCOMPARE(first->Edit1->text(), QStringLiteral("2001"));
    QVERIFY(first->Edit2->text().isEmpty());
    session() = Session();
}

void tst_users::firstPassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("accepted");  // the password the login takes; "-" for no user
    auto rows = [](const char* name, const char* p, const char* r, const char* shown, const char* acc) {
        testdb::addRows([=](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromUtf8(p) << QString::fromUtf8(r) << QString::fromUtf8(shown)
                               << QString::fromUtf8(acc);
        }, name);
    };
    rows("typed twice", "开门123", "开门123", "保存成功！", "开门123");
    rows("blanks around", " abc ", "abc", "保存成功！", "abc");
    rows("none given", "", "", "保存成功！", "");
    rows("repeat differs", "abc", "abd", "两次输入的密码不一致！", "-");
    rows("repeat missing", "abc", "", "两次输入的密码不一致！", "-");
}

void tst_users::firstPassword() {
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, shown);
    QFETCH(QString, accepted);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addThroughWindow(QStringLiteral("2001"), QStringLiteral("小王"), password, repeated);
    QCOMPARE(env.messages.texts(), QStringList{shown});
    const QString stored = db::scalar(QStringLiteral("select pass from userinfo where userid='2001'"));
    if (accepted == QLatin1String("-")) {
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from userinfo where userid='2001'")), QStringLiteral("0"));
        return;
    }
    // Stored as every password is: a hash, never the text.
    QVERIFY(passwords::isHash(stored));
    if (!accepted.isEmpty()) QVERIFY(!stored.contains(accepted));
    QCOMPARE(login::check(QStringLiteral("2001"), accepted).result, login::Result::Ok);
    for (const QString& other : {QStringLiteral("开门123"), QStringLiteral("abc"), QString()})
        if (other != accepted) QCOMPARE(login::check(QStringLiteral("2001"), other).result, login::Result::Wrong);
}

void tst_users::firstPasswordOnlyForNewUsers() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(login::setPassword(QStringLiteral("1001"), QStringLiteral("boss")));
    addThroughWindow(QStringLiteral("2001"), QStringLiteral("小王"), QStringLiteral("pw1"), QStringLiteral("pw1"));
    Tform_user w;
    auto* grid = w.findChild<ResultGrid*>(QStringLiteral("DBGrid1"));
    auto* pass = w.findChild<QLineEdit*>(QStringLiteral("edt_pass"));
    auto* pass2 = w.findChild<QLineEdit*>(QStringLiteral("edt_pass2"));
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    QVERIFY(pass->isEnabled() && pass2->isEnabled());
    // A stored user's password is theirs: renaming keeps it.
    QVERIFY(grid->locate(QStringLiteral("userid"), QStringLiteral("2001")));
    emit grid->rowClicked(grid->currentRowIndex());
    QVERIFY(!pass->isEnabled() && !pass2->isEnabled());
    w.findChild<QLineEdit*>(QStringLiteral("mc"))->setText(QStringLiteral("王二"));
    click(&w, "cmbSave");
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(login::check(QStringLiteral("2001"), QStringLiteral("pw1")).result, login::Result::Ok);
    QCOMPARE(login::check(QStringLiteral("1001"), QStringLiteral("boss")).result, login::Result::Ok);
    // 新建 offers the boxes again, empty.
    click(&w, "sp_add");
    QVERIFY(pass->isEnabled() && pass->text().isEmpty() && pass2->text().isEmpty());
}

void tst_users::permissionsGroupedByMenu() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addThroughWindow(QStringLiteral("2001"), QStringLiteral("小王"));
    Tform_user_qx w;
    // The user list shows names beside the ids.
    QVERIFY(w.DBGrid1->locate(QStringLiteral("userid"), QStringLiteral("2001")));
    QCOMPARE(w.DBGrid1->value(w.DBGrid1->currentRowIndex(), QStringLiteral("usermc")), QStringLiteral("小王"));
    // Every caption once per place in the menu; the menu titles are the
    // tree's top level and hold exactly their menu's items, but for the
    // administrator's own (数据恢复, 自动备份设置), which no one is granted.
    QCOMPARE(w.entries().size(), 55);
    QCOMPARE(w.cb->topLevelItemCount(), int(menutable::menus().size()));
    for (int i = 0; i < menutable::menus().size(); ++i) {
        const menutable::Menu& m = menutable::menus()[i];
        QTreeWidgetItem* title = w.cb->topLevelItem(i);
        QCOMPARE(title->text(0), QString::fromUtf8(m.caption));
        QStringList items, shown;
        for (const menutable::Item& it : m.items)
            if (!it.administratorOnly) items << QString::fromUtf8(it.caption);
        for (int c = 0; c < title->childCount(); ++c) shown << title->child(c)->text(0);
        QCOMPARE(shown, items);
    }
    // Ticking a title ticks its items, and unticking it unticks them.
    w.BitBtn2->click();
    QTreeWidgetItem* reports = entry(w, QStringLiteral("报表"));
    QVERIFY(reports && reports->childCount() == 7);
    tick(reports);
    QStringList reportCaptions{QStringLiteral("报表")};
    for (int c = 0; c < reports->childCount(); ++c) reportCaptions << reports->child(c)->text(0);
    QCOMPARE(tickedCaptions(w), reportCaptions);
    tick(reports, false);
    QVERIFY(tickedCaptions(w).isEmpty());
    // An item alone leaves its title as it is.
    tick(entry(w, QStringLiteral("收银")));
    QCOMPARE(tickedCaptions(w), QStringList{QStringLiteral("收银")});
    tick(entry(w, QStringLiteral("收银")), false);
    // A title ticks its items' twins in the other menu, not that menu's title.
    tick(entry(w, QStringLiteral("会员卡管理")));
    QVERIFY(!tickedCaptions(w).contains(QStringLiteral("储值卡管理")));
    QCOMPARE(tickedCaptions(w).count(QStringLiteral("储值卡加钱")), 2);
    tick(entry(w, QStringLiteral("会员卡管理")), false);
    // Saved as the list of captions, the titles first.
    tick(reports);
    w.BitBtn3->click();
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功!"));
    QCOMPARE(db::scalar(QStringLiteral("select quanxian from userinfo where userid='2001'")),
             permissions::encode(reportCaptions));
    Tform_main main;
    answerLogin(QStringLiteral("2001"), QString());
    QVERIFY(main.startUp());
    for (const char* n : {"N20", "N35", "N55", "N36", "N37", "N39", "N40", "N41"}) QVERIFY2(visible(main, n), n);
    QVERIFY(!visible(main, "N52") && !visible(main, "N1"));
    session() = Session();
}

// A list stored before (any order, twins once) is shown as it is and saved
// back with the same meaning for every caption.
void tst_users::storedListKeepsItsMeaning() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QString old = QStringLiteral(";收银员对帐;;报表;;储值卡加钱;;销售查询;;系统管理;");
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass,quanxian) values('2001','小王',?,?)"),
                     {passwords::hash(QString()), old}));
    Tform_user_qx w;
    QVERIFY(w.DBGrid1->locate(QStringLiteral("userid"), QStringLiteral("2001")));
    // Shown as stored: titles without their items, the item without its title.
    QCOMPARE(tickedCaptions(w), (QStringList{QStringLiteral("系统管理"), QStringLiteral("报表"), QStringLiteral("销售查询"),
                                             QStringLiteral("储值卡加钱"), QStringLiteral("储值卡加钱"),
                                             QStringLiteral("收银员对帐")}));
    w.BitBtn3->click();
    const QString saved = db::scalar(QStringLiteral("select quanxian from userinfo where userid='2001'"));
    for (const QString& c : Tform_user_qx::captions())
        QVERIFY2(permissions::holds(saved, c) == permissions::holds(old, c), qPrintable(c));
}

QTEST_MAIN(tst_users)
#include "tst_users.moc"
