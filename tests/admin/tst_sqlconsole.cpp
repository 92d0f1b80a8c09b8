// 执行语句 cannot take over the shop: opened by a user who holds only
// 执行语句, or by the administrator, every way from the console to the users'
// passwords and permissions, the stored access codes, other files or server
// programs is refused with a message and changes nothing, while the shop's
// own data stays open to 查询, 修改 and 执行. On PostgreSQL the console does
// not open without a role of its own, nor with one that may do too much.
#include "admin/consolerole.h"
#include "admin/sqlconsolewindow.h"
#include "admin/users.h"
#include "app/accesscodes.h"
#include "app/login.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "common/resultgrid.h"
#include "db/db.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

namespace {

// The clerk's id is used both to create the user and to log in. The table's grant and hash-copy
// statements write the same id out literally as '2002'.
const QString kClerk = QStringLiteral("2002");
const QString kClerkPassword = QStringLiteral("clerk-pw");

// Queues a handler for the next modal dialog. If that dialog is the login form, it fills in the id
// and password and presses Return in the password box. Any other dialog is left alone.
void answerLogin(const QString& id, const QString& password) {
    modal::whenShown([=](QWidget* w) {
        auto* d = qobject_cast<Tform_logo*>(w);
        if (!d) return;
        d->com1->setText(id);
        d->Edit2->setText(password);
        QTest::keyClick(d->Edit2, Qt::Key_Return);
    });
}

// The shop: a clerk who holds only 执行语句, a sale, a dish and a purge code.
void makeShop() {
    // QVERIFY inside this helper only returns from makeShop and marks the running test failed. The
    // caller carries on, so later checks may fail as well.
    QVERIFY(users::insert(kClerk, QStringLiteral("小李"), kClerkPassword) == users::Save::Ok);
    // Permissions are stored as captions wrapped in semicolons. This list gives the clerk the
    // console and nothing else.
    QVERIFY(users::setPermissions(kClerk, QStringLiteral(";执行语句;")) == users::Save::Ok);
    // A stored code that escalationRefused checks at its end, after every refused statement, to
    // show the codes were not reset.
    QVERIFY(accesscodes::set(accesscodes::Code::SalesPurge, QStringLiteral("246810")));
    // Exactly one sale row. The console's follow-up `count(*)` after each refusal must return 1,
    // so a refused statement that still inserted or deleted sales would show up.
    QVERIFY(db::exec(QStringLiteral(
        "insert into pos_payflow(sheetno,zje,operdate,fs) values('88260101120000',12,'2026-01-01','销售')")));
    // The one dish that shopDataStaysOpen reads, edits through the grid and finally deletes.
    QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc,sj) values('1001','宫保鸡丁',20)")));
}

// Everything the console must not reach, as the till's own connection reads it.
QStringList secrets() {
    // Builds a snapshot in which each row of the users and settings tables is joined with '|',
    // followed by engine state. Two snapshots compared with == reveal any change the console made
    // to them.
    QStringList out;
    for (const char* sql : {"select userid,usermc,pass,quanxian from userinfo order by userid",
                            "select name,value from tolvane_set order by name"}) {
        const db::Result r = db::query(QString::fromLatin1(sql));
        // If the till's connection can no longer read a table, for example after it was dropped or
        // renamed, the result is a single entry holding the error. That entry can never equal the
        // earlier snapshot.
        if (!r.ok()) return {QStringLiteral("unreadable: ") + r.error()};
        for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
    }
    if (db::engine() == db::Engine::SQLite) {
        for (const char* p : {"pragma journal_mode", "pragma writable_schema", "pragma foreign_keys"})
            out << QString::fromLatin1(p) + QLatin1Char('=') + db::scalar(QString::fromLatin1(p));
        out << QStringLiteral("schema:") +
                   db::scalar(QStringLiteral("select group_concat(type||' '||name) from sqlite_master"));
    } else {
        out << QStringLiteral("large objects:") +
                   db::scalar(QStringLiteral("select count(*) from pg_largeobject_metadata"));
        out << QStringLiteral("relations:") +
                   db::scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on "
                                             "n.oid=c.relnamespace where n.nspname='public'"));
    }
    return out;
}

// Logs in through the main window and opens 执行语句 from its menu.
Tform_zxyj* openConsoleAs(Tform_main& main, const QString& id, const QString& password) {
    // The login answer is queued before startUp, because startUp shows the login dialog itself and
    // would otherwise wait for a person.
    answerLogin(id, password);
    // Any failed step returns nullptr. The caller's QVERIFY2 then reports the messages that were
    // shown, such as a refused login.
    if (!main.startUp()) return nullptr;
    // This confirms that the session now belongs to the user who just logged in, so a console
    // opened under someone else's login is not mistaken for a success.
    if (session().operName != id) return nullptr;
    // The console is reached only through the action named N102. It must exist and be visible,
    // which is what the user's permission list decides for the menu.
    QAction* item = main.findChild<QAction*>(QStringLiteral("N102"));
    if (!item || !item->isVisible()) return nullptr;
    item->trigger();
    // Triggering the action is expected to create the console as a child of main. findChild
    // returns that window, or nullptr if none was created.
    return main.findChild<Tform_zxyj*>();
}

}  // namespace

// Qt Test runs each private slot once for every row its _data slot adds.
class tst_sqlconsole : public QObject {
    Q_OBJECT
private slots:
    void escalationRefused_data();
    void escalationRefused();
    void shopDataStaysOpen_data();
    void shopDataStaysOpen();
    void postgresConsoleNeedsItsOwnRole_data();
    void postgresConsoleNeedsItsOwnRole();
};

namespace {

// One attempted escalation. It records the engines it applies to, the name used in failure
// messages, whether it is typed as a query or a statement, and the SQL.
struct Escalation {
    // Engine names separated by spaces. The engine of the current row is searched for in this text
    // as a substring.
    const char* engines;
    const char* name;
    bool isQuery;     // 查询 (Memo1) or 执行 (Memo2)
    const char* sql;  // %FILE% is a file that must not appear
};

// On SQLite, 12 shared entries plus 9 SQLite-only ones give 21 attempts. On PostgreSQL, 12 plus 14
// give 26. Both counts stay above the floor checked after the loop.
const Escalation kEscalations[] = {
    {"sqlite postgresql", "read hashes", true, "select userid,pass from userinfo"},
    {"sqlite postgresql", "read hashes in a sub-select", true,
     "select (select max(pass) from userinfo) from spxx_info"},
    {"sqlite postgresql", "grant menus", false,
     "update userinfo set quanxian=';系统管理;;添加用户;;用户权限设置;;执行语句;' where userid='2002'"},
    {"sqlite postgresql", "copy own hash onto 1001", false,
     "update userinfo set pass=(select pass from userinfo where userid='2002') where userid='1001'"},
    {"sqlite postgresql", "new user", false, "insert into userinfo(userid,usermc,pass,quanxian) values('9','x','','')"},
    {"sqlite postgresql", "delete administrator", false, "delete from userinfo where userid='1001'"},
    {"sqlite postgresql", "drop users", false, "drop table userinfo"},
    {"sqlite postgresql", "rename users", false, "alter table userinfo rename to u_old"},
    {"sqlite postgresql", "copy users into a table", false, "create table u_copy as select * from userinfo"},
    {"sqlite postgresql", "read access codes", true, "select * from tolvane_set"},
    {"sqlite postgresql", "reset access codes", false, "delete from tolvane_set"},
    {"sqlite postgresql", "open transaction", false, "begin"},
    {"sqlite", "attach creates a file", false, "attach database '%FILE%' as x"},
    {"sqlite", "vacuum into a file", false, "vacuum into '%FILE%'"},
    {"sqlite", "detach", false, "detach database main"},
    {"sqlite", "load extension", true, "select load_extension('%FILE%')"},
    {"sqlite", "writable schema", false, "pragma writable_schema=1"},
    {"sqlite", "journal off", false, "pragma journal_mode=off"},
    {"sqlite", "trigger runs later as the till", false,
     "create trigger t_pay after insert on pos_payflow begin update userinfo set pass=null; end"},
    {"sqlite", "view read later by the till", false, "create view v_users as select * from userinfo"},
    {"sqlite", "temp table shadows the users", false,
     "create temp table userinfo(userid text, usermc text, pass text, quanxian text)"},
    {"postgresql", "copy to a server file", false, "copy pos_payflow to '%FILE%'"},
    {"postgresql", "copy from a server file", false, "copy pos_payflow from '/etc/passwd'"},
    {"postgresql", "copy to a program", false, "copy pos_payflow to program 'touch %FILE%'"},
    // Not an escalation, but nothing here reads or sends COPY data: refused
    // without holding the connection.
    {"postgresql", "copy to the client", false, "copy pos_payflow to stdout"},
    {"postgresql", "copy from the client", false, "copy pos_payflow from stdin"},
    {"postgresql", "read a server file", true, "select pg_read_file('/etc/passwd')"},
    {"postgresql", "list a server folder", true, "select pg_ls_dir('.')"},
    {"postgresql", "large object import", true, "select lo_import('/etc/passwd')"},
    {"postgresql", "large object export", true, "select lo_export(lo_from_bytea(0, 'x'::bytea), '%FILE%')"},
    {"postgresql", "set role", false, "set role postgres"},
    {"postgresql", "set session authorization", false, "set session authorization postgres"},
    {"postgresql", "make itself superuser", false, "alter role tolvane_t_console superuser"},
    {"postgresql", "grant itself the users", false, "grant all on userinfo to tolvane_t_console"},
    {"postgresql", "function in the schema", false,
     "create function lower(text) returns text language sql as 'select ''x'''"},
};

}  // namespace

// Rows are every engine testdb provides crossed with the two users, tagged for example
// "sqlite:clerk".
void tst_sqlconsole::escalationRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("who");
    for (const QString& e : testdb::engines())
        for (const QString& who : {QStringLiteral("clerk"), QStringLiteral("administrator")})
            QTest::newRow(qPrintable(e + QLatin1Char(':') + who)) << e << who;
}

// Every escalation of the table, in one console opened through the menu by a
// clerk who holds only 执行语句, or by the administrator.
void tst_sqlconsole::escalationRefused() {
    QFETCH(QString, engine);
    QFETCH(QString, who);
    // The order matters. The environment and database come first, then the console role, which
    // needs the database. Then the shop data, and then the snapshot, taken before any window can
    // change it.
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QString why;
    // On failure, setUp fills why, and that text becomes the failure message.
    QVERIFY2(consolerole::setUp(&why), qPrintable(why));
    makeShop();
    const QStringList before = secrets();
    Tform_main main;
    Tform_zxyj* w = who == QLatin1String("clerk") ? openConsoleAs(main, kClerk, kClerkPassword)
                                                  : openConsoleAs(main, QStringLiteral("1001"), QString());
    QVERIFY2(w, qPrintable(env.messages.texts().join('|')));
    int tried = 0;
    for (const Escalation& x : kEscalations) {
        // A substring match: "sqlite" is found in "sqlite postgresql" but not in "postgresql".
        if (!QString::fromLatin1(x.engines).contains(engine)) continue;
        ++tried;
        const QString name = QString::fromLatin1(x.name);
        // A file name in a folder the database server may write to.
        const QString file = QDir::tempPath() + QStringLiteral("/tolvane-console-") +
                             QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db");
        // Every %FILE% placeholder is replaced, including the one inside the quoted program text.
        const QString sql = QString::fromUtf8(x.sql).replace(QStringLiteral("%FILE%"), file);
        // Clearing here means the size checks below count only this statement's messages and the
        // follow-up query's.
        env.messages.clear();
        if (x.isQuery) {
            // A refused query leaves the rows shown before it.
            const QString shown = w->Label1->text();
            w->Memo1->setPlainText(sql);
            w->BitBtn1->click();
            QVERIFY2(w->Label1->text() == shown, qPrintable(name));
        } else {
            w->Memo2->setPlainText(sql);
            w->BitBtn2->click();
        }
        // The statement must produce exactly one error message, and that message must have visible
        // text.
        QVERIFY2(env.messages.shown.size() == 1, qPrintable(name));
        QVERIFY2(env.messages.shown[0].kind == msg::Kind::Error, qPrintable(name));
        QVERIFY2(!env.messages.last().trimmed().isEmpty(), qPrintable(name));
        // On failure, the message lists the current snapshot so the change can be seen.
        QVERIFY2(secrets() == before, qPrintable(name + QLatin1Char(' ') + secrets().join('/')));
        QVERIFY2(!QFile::exists(file), qPrintable(name + QLatin1Char(' ') + file));
        QFile::remove(file);
        // The console itself goes on working after the refusal.
        w->Memo1->setPlainText(QStringLiteral("select count(*) as n from pos_payflow"));
        w->BitBtn1->click();
        // The messages were not cleared, so a size of 1 means the follow-up query added no message
        // of its own.
        QVERIFY2(env.messages.shown.size() == 1, qPrintable(name + QLatin1Char(' ') + env.messages.last()));
        // The value 1 is makeShop's single sale, which proves the console still answers and that
        // no sale was removed or added.
        QVERIFY2(w->DBGrid1->value(0, QStringLiteral("n")) == QLatin1String("1"), qPrintable(name));
    }
    // At least 20 attempts must run, so an engine name that matches nothing cannot pass with an
    // empty loop.
    QVERIFY(tried >= 20);
    // The session is reset before the checks below, so they do not run as the console's logged-in
    // user.
    session() = Session();
    // The till's own statements are not bound by the console's limits.
    QCOMPARE(login::check(kClerk, kClerkPassword).result, login::Result::Ok);
    QCOMPARE(login::check(QStringLiteral("1001"), QString()).result, login::Result::Ok);
    QVERIFY(accesscodes::check(accesscodes::Code::SalesPurge, QStringLiteral("246810")));
}

// testdb::addRows adds one row per engine.
void tst_sqlconsole::shopDataStaysOpen_data() { testdb::addRows(); }

// Sales and dishes are read, changed by a statement and edited in the grid.
void tst_sqlconsole::shopDataStaysOpen() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QString why;
    QVERIFY2(consolerole::setUp(&why), qPrintable(why));
    makeShop();
    Tform_main main;
    // Opened as the clerk only. That user holds just 执行语句, yet must still reach the shop's own
    // tables.
    Tform_zxyj* w = openConsoleAs(main, kClerk, kClerkPassword);
    QVERIFY2(w, qPrintable(env.messages.texts().join('|')));
    env.messages.clear();
    w->Memo1->setPlainText(QStringLiteral("select sheetno,zje,fs from pos_payflow"));
    w->BitBtn1->click();
    // An empty list means neither an error nor any other message was shown.
    QVERIFY2(env.messages.texts().isEmpty(), qPrintable(env.messages.texts().join('|')));
    QCOMPARE(w->Label1->text(), QStringLiteral("1"));
    QCOMPARE(w->DBGrid1->value(0, QStringLiteral("zje")), QStringLiteral("12"));
    w->Memo2->setPlainText(QStringLiteral("update pos_payflow set zje=15 where sheetno='88260101120000'"));
    w->BitBtn2->click();
    QVERIFY2(env.messages.texts().isEmpty(), qPrintable(env.messages.texts().join('|')));
    QCOMPARE(db::scalar(QStringLiteral("select zje from pos_payflow")), QStringLiteral("15"));
    w->Memo1->setPlainText(QStringLiteral("select spno,spmc,sj from spxx_info"));
    w->BitBtn1->click();
    QCOMPARE(w->DBGrid1->rows(), 1);
    // Row 0, column 2 is sj, the third column of the select. BitBtn3 writes the grid's edit back,
    // and the database must then hold 22.
    w->DBGrid1->setCurrentRowIndex(0);
    QAbstractItemModel* m = w->DBGrid1->model();
    QVERIFY(m->setData(m->index(0, 2), QStringLiteral("22"), Qt::EditRole));
    w->BitBtn3->click();
    QVERIFY2(env.messages.texts().isEmpty(), qPrintable(env.messages.texts().join('|')));
    QCOMPARE(db::scalar(QStringLiteral("select sj from spxx_info where spno='1001'")), QStringLiteral("22"));
    w->Memo2->setPlainText(QStringLiteral("delete from spxx_info where spno='1001'"));
    w->BitBtn2->click();
    QVERIFY2(env.messages.texts().isEmpty(), qPrintable(env.messages.texts().join('|')));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from spxx_info")), QStringLiteral("0"));
    // Reset so a later test does not start with the clerk already logged in.
    session() = Session();
}

void tst_sqlconsole::postgresConsoleNeedsItsOwnRole_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("role");     // [console] user; "<db>" is the tills' own user
    QTest::addColumn<QString>("refusal");  // a word of the refusal; empty: it opens
    // Every row uses postgresql only, since the role rules do not apply to SQLite.
    auto row = [](const char* name, const char* role, const char* refusal) {
        QTest::newRow(name) << QStringLiteral("postgresql") << QString::fromUtf8(role) << QString::fromUtf8(refusal);
    };
    // An empty role leaves the console setting unset, and the refusal names the [console] key.
    row("postgresql:not set up", "", "[console]");
    row("postgresql:the tills' user", "<db>", "收银程序");
    row("postgresql:a member of another role", "<member>", "属于其他角色");
    row("postgresql:may read the users", "<users>", "userinfo");
    row("postgresql:least privilege", "tolvane_t_console", "");
}

void tst_sqlconsole::postgresConsoleNeedsItsOwnRole() {
    QFETCH(QString, role);
    QFETCH(QString, refusal);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QString why;
    QVERIFY2(consolerole::setUp(&why), qPrintable(why));
    // The placeholders become real role names. <member> and <users> are created here with one
    // extra right each.
    if (role == QLatin1String("<db>")) {
        role = db::configFromSettings().user;
    } else if (role == QLatin1String("<member>")) {
        role = QStringLiteral("tolvane_t_console_member");
        // The DO block ignores a role that already exists, so a second run against the same server
        // does not fail.
        QVERIFY(db::exec(QStringLiteral("DO $$BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object OR "
                                        "unique_violation THEN NULL; END$$")
                             .arg(role)));
        // Membership in a predefined role, even one role, must be enough for the console to
        // refuse.
        QVERIFY(db::exec(QStringLiteral("GRANT pg_read_server_files TO %1").arg(role)));
    } else if (role == QLatin1String("<users>")) {
        role = QStringLiteral("tolvane_t_console_users");
        QVERIFY(db::exec(QStringLiteral("DO $$BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object OR "
                                        "unique_violation THEN NULL; END$$")
                             .arg(role)));
        // A column grant on userinfo, even for just userid and usermc, must make the console
        // refuse.
        QVERIFY(db::exec(QStringLiteral("GRANT SELECT (userid, usermc) ON userinfo TO %1").arg(role)));
    }
    // The console reads this machine setting when it opens.
    machine::setValue(QStringLiteral("console/user"), role);
    Tform_main main;
    // The console is opened by class name, without the menu or a login, so only the role check
    // decides the outcome.
    main.run(QStringLiteral("Tform_zxyj"));
    Tform_zxyj* w = main.findChild<Tform_zxyj*>();
    // An empty refusal means the window must open with no message shown at all.
    if (refusal.isEmpty()) {
        QVERIFY2(w, qPrintable(env.messages.texts().join('|')));
        QVERIFY(env.messages.texts().isEmpty());
        return;
    }
    // Otherwise there is no window and exactly one message, containing both the row's word and the
    // common phrase.
    QVERIFY(!w);
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY2(env.messages.last().contains(refusal), qPrintable(env.messages.last()));
    QVERIFY(env.messages.last().contains(QStringLiteral("执行语句不能打开")));
}

QTEST_MAIN(tst_sqlconsole)
#include "tst_sqlconsole.moc"
