// The queue of a chain till's sales: with the option on, every recorded sale
// and refund is queued in its recording transaction and a sale that fails
// leaves no queue row; with the option off (the default) nothing is queued
// and the database gets no queue table.
#include "app/machinesettings.h"
#include "db/db.h"
#include "exchange/outbox.h"
#include "support/chainsale.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QtTest>

namespace {
QDateTime at(const QString& t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QStringList queued() {
    const db::Result r = db::query(QStringLiteral("select sheetno from zb_outbox order by sheetno"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, 0);
    return out;
}
}  // namespace

class tst_outbox : public QObject {
    Q_OBJECT
private slots:
    void optionOffQueuesNothing_data() { testdb::addRows(); }
    void optionOffQueuesNothing() {
        TestEnv env;
        TestDb tdb;
        START_TEST_DB(tdb);
        QVERIFY(chainsale::seedShop(nullptr));
        const sale::Recorded r = chainsale::record(at(QStringLiteral("2026-12-13 12:00:00")), {});
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!db::probe(QStringLiteral("select sheetno from zb_outbox where 1=0")));
        QVERIFY(!db::tables().contains(QStringLiteral("zb_outbox")));
        QCOMPARE(outbox::pending(), -1);
    }

    void everyRecordedSaleQueued_data() { testdb::addRows(); }
    void everyRecordedSaleQueued() {
        TestEnv env;
        TestDb tdb;
        START_TEST_DB(tdb);
        QVERIFY(chainsale::seedShop(nullptr));
        outbox::setEnabled(true);
        chainsale::Options member;
        member.member = QStringLiteral("H001");
        member.walletCard = QStringLiteral("C001");
        chainsale::Options refund = member;
        refund.refund = true;
        refund.walletCard.clear();
        const sale::Recorded a = chainsale::record(at(QStringLiteral("2026-12-13 12:00:00")), member);
        const sale::Recorded b = chainsale::record(at(QStringLiteral("2026-12-13 12:00:00")), refund);
        QVERIFY2(a.ok && b.ok, qPrintable(a.error + b.error));
        QVERIFY(a.sheetNo != b.sheetNo);
        QCOMPARE(queued(), (QStringList{a.sheetNo, b.sheetNo}));
        QCOMPARE(outbox::pending(), 2);
        QCOMPARE(outbox::pendingText(2), QStringLiteral("未上传销售：2张"));

        // A sale that fails (its wallet card is not on file) rolls back
        // with its queue row.
        chainsale::Options unknownCard;
        unknownCard.walletCard = QStringLiteral("C999");
        const sale::Recorded c = chainsale::record(at(QStringLiteral("2026-12-13 12:05:00")), unknownCard);
        QVERIFY(!c.ok);
        QCOMPARE(queued(), (QStringList{a.sheetNo, b.sheetNo}));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("2"));

        // A queue row that cannot be written (a stale row under the same
        // number) refuses the sale: nothing is recorded that is not queued.
        QVERIFY(db::exec(QStringLiteral("insert into zb_outbox(sheetno) values('01261213121000')")));
        const sale::Recorded d = chainsale::record(at(QStringLiteral("2026-12-13 12:10:00")), {});
        QVERIFY(!d.ok);
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("2"));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_saleflow")), QStringLiteral("2"));
    }
};

QTEST_MAIN(tst_outbox)
#include "tst_outbox.moc"
