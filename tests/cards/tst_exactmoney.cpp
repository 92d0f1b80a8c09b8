// One member card through a long run of top-ups, deductions, points changes,
// sales and refunds paid from its wallet, and a purge of the sales, on both
// engines: after every step each stored figure of the card (balance, spend,
// totals added and deducted, points, amount spent) reads, as the database
// holds it, exactly the decimal worked out beside it — never the
// 9.200000000000001 that binary arithmetic leaves after 9.5 − 0.1 − 0.2.
#include "admin/purge.h"
#include "cards/membercards.h"
#include "cards/storedvalue.h"
#include "common/decimal.h"
#include "db/db.h"
#include "frontdesk/sale.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

const QString kCard = QStringLiteral("8001");

// A stored number as any other program reading the database sees it: on
// SQLite the stored binary value in its shortest round-trip form, on
// PostgreSQL the column's text without the trailing zeros of its scale.
QString stored(const char* table, const char* column, const char* key) {
    const bool pg = db::engine() == db::Engine::PostgreSQL;
    const QString sql = pg ? QStringLiteral("select cast(%2 as text) from %1 where %3=?")
                           : QStringLiteral("select case when %2 is null then null else printf('%!.17g',%2) end"
                                            " from %1 where %3=?");
    const QString text = db::scalar(sql.arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)), {kCard});
    if (text.isEmpty()) return QStringLiteral("(null)");
    if (!pg) return QString::number(text.toDouble(), 'f', QLocale::FloatingPointShortest);
    QString t = text;
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// The card's figures as worked out exactly beside the program.
struct Figures {
    Decimal ye, jiaqian, jianqian, xfje;  // wallet
    Decimal dqjf, jia, jian, je;          // points account
};

// An amount of up to four decimals: a whole number of ten-thousandths,
// hundredths or tenths, so that sums of many of them test every digit.
QString amount(QRandomGenerator& rnd) {
    const int kind = rnd.bounded(3);
    const int scale = kind == 0 ? 10000 : kind == 1 ? 100 : 10;
    return (Decimal(int(rnd.bounded(1, 50000))) / Decimal(scale)).toString();
}

orderline::Lines oneDish(const QString& price) {
    orderline::Line l = orderline::emptyLine();
    l[orderline::Seq] = QStringLiteral("1");
    l[orderline::DishNo] = QStringLiteral("101");
    l[orderline::Name] = QStringLiteral("水煮鱼");
    l[orderline::RegularPrice] = price;
    l[orderline::UnitPrice] = price;
    l[orderline::Quantity] = QStringLiteral("1");
    l[orderline::Amount] = price;
    l[orderline::Category] = QStringLiteral("1");
    l[orderline::PointsRatio] = QStringLiteral("1");
    return {l};
}

}  // namespace

class tst_exactmoney : public QObject {
    Q_OBJECT
private slots:
    void everyStoredFigureIsExact_data() { testdb::addRows(); }
    void everyStoredFigureIsExact();
};

void tst_exactmoney::everyStoredFigureIsExact() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QDate today = QDate::currentDate();
    cards::Card c;
    c.hykno = kCard;
    c.xm = QStringLiteral("会员");
    c.zt = QStringLiteral("启用");
    QCOMPARE(cards::insertCard(c, today), cards::SaveResult::Ok);
    Figures want;

    QStringList steps;  // what was done, for the failure message
    auto check = [&] {
        const struct {
            const char* table;
            const char* column;
            const char* key;
            Decimal value;
        } figures[] = {
            {"czk_info", "ye", "czkno", want.ye},         {"czk_info", "jiaqian", "czkno", want.jiaqian},
            {"czk_info", "jianqian", "czkno", want.jianqian}, {"czk_info", "xfje", "czkno", want.xfje},
            {"hyk_fen", "dqjf", "hykno", want.dqjf},      {"hyk_fen", "jia", "hykno", want.jia},
            {"hyk_fen", "jian", "hykno", want.jian},      {"hyk_fen", "je", "hykno", want.je},
        };
        for (const auto& f : figures) {
            const QString got = stored(f.table, f.column, f.key);
            if (got != f.value.toString()) {
                qWarning().noquote() << "after" << steps.join(QStringLiteral(", ")).right(400);
                return QStringLiteral("%1.%2 holds %3, not %4")
                    .arg(QLatin1String(f.table), QLatin1String(f.column), got, f.value.toString());
            }
        }
        return QString();
    };
    auto topUp = [&](storedvalue::Kind kind, const QString& a) {
        QString error;
        QCOMPARE(storedvalue::adjust(kind, kCard, a, QStringLiteral("测试"), QStringLiteral("1001"), &error),
                 storedvalue::AdjustResult::Ok);
        const Decimal d = Decimal::fromText(a);
        if (kind == storedvalue::Kind::TopUp) {
            want.ye += d;
            want.jiaqian += d;
        } else {
            want.ye -= d;
            want.jianqian += d;
        }
        steps << storedvalue::kindText(kind) + a;
    };
    auto points = [&](cards::Adjustment kind, const QString& p) {
        QVERIFY(cards::adjustPoints(kCard, kind, p, QStringLiteral("测试"), QStringLiteral("1001"), today));
        const Decimal d = Decimal::fromText(p);
        if (kind == cards::Adjustment::Add) {
            want.dqjf += d;
            want.jia += d;
        } else {
            want.dqjf -= d;
            want.jian += d;
        }
        steps << cards::adjustmentWord(kind) + p;
    };
    int second = 0;
    auto sell = [&](bool refund, const QString& total, const QString& fromCard) {
        sale::Sheet sheet;
        sheet.state = refund ? sale::kRefund : sale::kSale;
        sheet.operatorId = QStringLiteral("1001");
        sheet.memberCard = kCard;
        sheet.total = total;
        sale::Payment pay;
        pay.total = pay.receivable = total;
        pay.cardTotal = fromCard;
        pay.cards = {{kCard, fromCard, QString()}};
        pay.cashRetained = (Decimal::fromText(total) - Decimal::fromText(fromCard)).toString();
        const QDateTime moment(today, QTime(8, 0).addSecs(second++));
        const sale::Recorded r = sale::RecordSale(oneDish(total), sheet, pay, [moment] { return moment; });
        QVERIFY2(r.ok, qPrintable(r.error));
        const Decimal card = Decimal::fromText(fromCard), earned = Decimal::fromText(r.points);
        const Decimal sign = refund ? Decimal(-1) : Decimal(1);
        want.ye -= sign * card;
        want.xfje += sign * card;
        want.dqjf += sign * earned;
        want.je += sign * Decimal::fromText(total);
        steps << (refund ? QStringLiteral("退货") : QStringLiteral("销售")) + total + QLatin1Char('/') + fromCard;
    };

    // The cases that were seen: 9.5 less 0.1 and 0.2; points 0.05, 0.1, 0.2.
    topUp(storedvalue::Kind::TopUp, QStringLiteral("9.5"));
    topUp(storedvalue::Kind::Deduction, QStringLiteral("0.1"));
    topUp(storedvalue::Kind::Deduction, QStringLiteral("0.2"));
    QCOMPARE(check(), QString());
    for (const char* p : {"0.05", "0.1", "0.2"}) points(cards::Adjustment::Add, QString::fromLatin1(p));
    QCOMPARE(check(), QString());

    // Then a long run of every kind of change, from a fixed seed.
    QRandomGenerator rnd(26);
    for (int i = 0; i < 160; ++i) {
        switch (rnd.bounded(6)) {
        case 0: topUp(storedvalue::Kind::TopUp, amount(rnd)); break;
        case 1: topUp(storedvalue::Kind::Deduction, amount(rnd)); break;
        case 2: points(cards::Adjustment::Add, amount(rnd)); break;
        case 3: points(cards::Adjustment::Deduct, amount(rnd)); break;
        default: {
            const QString total = amount(rnd);
            const QString fromCard = (Decimal::fromText(total) / Decimal(int(rnd.bounded(1, 4)))).rounded(4).toString();
            sell(rnd.bounded(3) == 0, total, fromCard);
        }
        }
        if (QTest::currentTestFailed()) return;
        const QString wrong = check();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i).arg(wrong)));
    }

    // The purge takes the sales away and leaves every figure as it was.
    QString error;
    QVERIFY2(purge::salesBetween(today.addDays(-1), today.addDays(1), &error), qPrintable(error));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("0"));
    QCOMPARE(check(), QString());
}

QTEST_MAIN(tst_exactmoney)
#include "tst_exactmoney.moc"
