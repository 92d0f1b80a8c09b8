// Only SQLite opens the store database's files. The program's file dialogs
// list the data directory without reading any file, a database file chosen
// in them (or named as an export) is refused, and through all of it the
// process keeps SQLite's locks, so a second till's write is never lost.
#include "common/databasefiles.h"
#include "common/messages.h"
#include "common/xlsexport.h"
#include "db/db.h"
#include "support/filelocks.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kWriterVariable = "TOLVANE_TEST_SECOND_WRITER";
const char* const kRowVariable = "TOLVANE_TEST_SECOND_WRITER_ROW";
const QString kDbFile = QStringLiteral("数据库.db");

// Another till: its own process and connection on the same file. Writes one
// category and checkpoints, as the sqlite3 shell or a second program would.
int secondWriter(const QByteArray& file, const QByteArray& code) {
    sqlite3* h = nullptr;
    if (sqlite3_open(file.constData(), &h) != SQLITE_OK) return 2;
    sqlite3_busy_timeout(h, 5000);
    const QByteArray sql = "insert into splb_info(lbno,lbmc,cd,zf,lbbz) values('" + code + "','theirs " + code + "','0','0','')";
    int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_OK ? 0 : 3;
}

// The category names stored in the file, read by a fresh connection.
QStringList storedNames(const QString& file) {
    QStringList out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "select lbmc from splb_info order by lbno", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

bool locked(const QString& file) { return filelocks::heldByThisProcess(file); }

// Shows one of the program's file dialogs for real on the data directory,
// waits until its list holds the directory's files and has been drawn (types
// and icons fetched), then cancels it. True when the list was seen.
bool showAndCancel(bool save) {
    msg::Handler* recorder = msg::setHandler(nullptr);
    bool listed = false;
    modal::whenShown([&listed](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) {
            w->close();
            return;
        }
        auto* model = d->findChild<QFileSystemModel*>();
        QAbstractItemView* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (model && view) {
            d->setDirectory(QDir::currentPath());  // wherever it opened, go to the data directory
            const QModelIndex root = model->index(QDir::currentPath());
            // The database, its log and its shared memory.
            listed = QTest::qWaitFor([&] { return model->rowCount(root) >= 3; }, 30000);
            for (int r = 0; r < model->rowCount(root); ++r) {
                // What the list and the detail view show of each file.
                model->data(model->index(r, 0, root), Qt::DecorationRole);
                model->data(model->index(r, 2, root), Qt::DisplayRole);
            }
            d->grab();
            // The model's gatherer thread has looked at every file (their
            // types are known only from it): whatever it opens, it has opened.
            listed = listed && QTest::qWaitFor([&] {
                for (int r = 0; r < model->rowCount(root); ++r)
                    if (model->data(model->index(r, 2, root), Qt::DisplayRole).toString().isEmpty()) return false;
                return true;
            }, 30000);
        }
        d->reject();
    });
    QString path;
    const QString all = QStringLiteral("所有文件 (*)");
    const bool chosen = save ? msg::saveFile(QStringLiteral("导出"), QString(), all, &path)
                             : msg::openFile(QStringLiteral("背景图片设置"), all, &path);
    msg::setHandler(recorder);
    if (!listed) qWarning("the dialog's list did not fill");
    return listed && !chosen;
}

}  // namespace

class tst_databasefiles : public QObject {
    Q_OBJECT
private slots:
    void dialogsKeepTheLocks_data();
    void dialogsKeepTheLocks();
    void databaseFilesAreRefused_data();
    void databaseFilesAreRefused();
};

void tst_databasefiles::dialogsKeepTheLocks_data() {
    QTest::addColumn<bool>("save");
    // SQLite only: a server database has no files in the data directory.
    QTest::newRow("sqlite:open dialog") << false;
    QTest::newRow("sqlite:save dialog") << true;
}

void tst_databasefiles::dialogsKeepTheLocks() {
    QFETCH(bool, save);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QString file = env.path(kDbFile);
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf,lbbz) values('1','ours','0','0','')")));
    // While the connection is open, SQLite holds a lock on the -shm file.
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
    QVERIFY(locked(file + QStringLiteral("-shm")));

    QVERIFY(showAndCancel(save));
    QVERIFY2(locked(file + QStringLiteral("-shm")), "the file dialog dropped SQLite's lock");

    // Another till writes and checkpoints, this one writes, the other again.
    auto otherTill = [&file](const char* code) {
        QProcess other;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QString::fromLatin1(kWriterVariable), file);
        e.insert(QString::fromLatin1(kRowVariable), QString::fromLatin1(code));
        other.setProcessEnvironment(e);
        other.start(QCoreApplication::applicationFilePath(), {});
        return other.waitForFinished(20000) && other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
    };
    QVERIFY(otherTill("2"));
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf,lbbz) values('3','ours again','0','0','')")));
    QVERIFY(otherTill("4"));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from splb_info")), QStringLiteral("4"));
    db::close();
    QCOMPARE(storedNames(file), QStringList({"ours", "theirs 2", "ours again", "theirs 4"}));
}

void tst_databasefiles::databaseFilesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("sqlite:the database") << kDbFile << true;
    QTest::newRow("sqlite:its log") << kDbFile + QStringLiteral("-wal") << true;
    QTest::newRow("sqlite:its shared memory") << kDbFile + QStringLiteral("-shm") << true;
    QTest::newRow("sqlite:its rollback journal (absent)") << kDbFile + QStringLiteral("-journal") << true;
    QTest::newRow("sqlite:a roundabout path") << QStringLiteral("guadan/../") + kDbFile << true;
    QTest::newRow("sqlite:a symbolic link") << QStringLiteral("link.png") << true;
    QTest::newRow("sqlite:a hard link") << QStringLiteral("hard.png") << true;
    QTest::newRow("sqlite:a copy") << QStringLiteral("copy.db") << false;
    QTest::newRow("sqlite:a similar name") << kDbFile + QStringLiteral(".bak") << false;
    QTest::newRow("sqlite:a picture") << QStringLiteral("背景.png") << false;
}

void tst_databasefiles::databaseFilesAreRefused() {
    QFETCH(QString, name);
    QFETCH(bool, refused);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QString file = env.path(kDbFile);
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf,lbbz) values('1','ours','0','0','')")));
    QDir().mkpath(env.path(QStringLiteral("guadan")));
    QVERIFY(QFile::link(file, env.path(QStringLiteral("link.png"))));
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(env.path(QStringLiteral("hard.png"))).constData()) == 0);
    {
        QFile copy(env.path(QStringLiteral("copy.db")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("SQLite format 3");
    }
    const QString path = env.path(name);
    const QByteArray before = QFile::exists(path) ? QByteArray::number(QFileInfo(path).size()) : QByteArray();

    QCOMPARE(dbfiles::isDatabaseFile(path), refused);
    QCOMPARE(dbfiles::isDatabaseFile(name), refused);  // relative to the data directory

    // Chosen in a file dialog: refused with a message, nothing handed back.
    for (const bool save : {false, true}) {
        env.messages.clear();
        env.messages.inputs = {path};
        QString chosen;
        const bool ok = save ? msg::saveFile(QStringLiteral("导出"), QString(), QString(), &chosen)
                             : msg::openFile(QStringLiteral("背景图片设置"), QString(), &chosen);
        QCOMPARE(ok, !refused);
        QCOMPARE(chosen, refused ? QString() : path);
        QStringList warnings;
        for (const auto& m : env.messages.shown)
            if (m.kind == msg::Kind::Warning) warnings << m.text;
        QCOMPARE(warnings, refused ? QStringList({dbfiles::refusedText(path)}) : QStringList());
    }
    // Named as a spreadsheet export: nothing is written over it.
    if (refused) {
        xlsexport::Table t;
        t.rows = {{QStringLiteral("x")}};
        QString why;
        QVERIFY(!xlsexport::write(path, t, &why));
        QCOMPARE(why, dbfiles::refusedText(path));
        QCOMPARE(QFile::exists(path) ? QByteArray::number(QFileInfo(path).size()) : QByteArray(), before);
    }
    QVERIFY(locked(file + QStringLiteral("-shm")));
    QCOMPARE(db::scalar(QStringLiteral("select lbmc from splb_info")), QStringLiteral("ours"));
}

int main(int argc, char** argv) {
    const QByteArray writerFile = qgetenv(kWriterVariable);
    if (!writerFile.isEmpty()) return secondWriter(writerFile, qgetenv(kRowVariable));
    QApplication app(argc, argv);
    tst_databasefiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_databasefiles.moc"
