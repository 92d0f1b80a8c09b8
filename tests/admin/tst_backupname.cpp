// 数据备份 proposes a dated file name, never the live database's own name,
// and a backup under the proposed name is written beside the database.
#include "admin/backupaction.h"
#include "app/mainwindow.h"
#include "db/db.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtTest>

class tst_backupname : public QObject {
    Q_OBJECT
private slots:
    void proposedName_data();
    void proposedName();
    void backupUnderTheProposedName_data() { testdb::addRows(); }
    void backupUnderTheProposedName();
};

void tst_backupname::proposedName_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");
    QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 13), QTime(14, 5, 59)) << QStringLiteral("数据库-20261213-1405");
    QTest::newRow("just after midnight") << QDateTime(QDate(2027, 1, 2), QTime(0, 0)) << QStringLiteral("数据库-20270102-0000");
    QTest::newRow("evening") << QDateTime(QDate(2026, 3, 9), QTime(23, 59, 1)) << QStringLiteral("数据库-20260309-2359");
}

void tst_backupname::proposedName() {
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    QCOMPARE(backupaction::proposedName(now), name);
}

void tst_backupname::backupUnderTheProposedName() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    // The dialog is cancelled: it was offered a dated name.
    const QString before = backupaction::proposedName(QDateTime::currentDateTime());
    w.run(QStringLiteral("@backup"));
    const QString after = backupaction::proposedName(QDateTime::currentDateTime());
    QCOMPARE(env.messages.shown.size(), 1);
    const QString proposed = env.messages.shown.first().proposed;
    QVERIFY2(proposed == before || proposed == after, qPrintable(proposed));
    QVERIFY(proposed != QStringLiteral("数据库"));
    QVERIFY(QFileInfo(proposed).completeBaseName() != QFileInfo(db::configFromSettings().sqliteFile).completeBaseName());

    // Taken as offered, the backup is written in the data directory.
    env.messages.clear();
    env.messages.inputs = {env.path(proposed)};
    w.run(QStringLiteral("@backup"));
    QCOMPARE(env.messages.last(), QStringLiteral("备份成功！"));
    QVERIFY(QFileInfo::exists(env.path(proposed + (tdb.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".db")))));
}

QTEST_MAIN(tst_backupname)
#include "tst_backupname.moc"
