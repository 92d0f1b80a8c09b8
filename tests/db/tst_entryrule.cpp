// One rule for what enters the database, the same on both engines: a text
// with a control character (a NUL, an escape, a line break) and a number
// beyond what a number column keeps (more than four decimals, more than
// twelve whole digits, more than fifteen digits in all) are refused with one
// Chinese message and nothing stored changes; what the rule lets in is stored
// and read back exactly. Tried through the windows' own saving routines.
#include "cards/membercards.h"
#include "cards/storedvalue.h"
#include "common/decimal.h"
#include "db/db.h"
#include "specials/specialprices.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

// The card number used by every routine except issue, which makes its own card, and special, which
// is keyed by the sheet number it returns.
const QString kCard = QStringLiteral("8001");

// A value with an escape (0x1b) and a NUL placed among ordinary letters.
QString nulAndEscape() {
    return QStringLiteral("A") + QChar(0x1b) + QStringLiteral("p") + QChar(0) + QStringLiteral("<X");
}

// Everything the routines below may write, as one text to compare before and after.
QString everything() {
    QStringList out;
    for (const char* sql :
         {"select hykno,xm,bz from hyk_info order by hykno", "select czkno,xm,ye,jiaqian,jianqian from czk_info order by czkno",
          "select hykno,dqjf,jia,jian from hyk_fen order by hykno", "select czkno,jj,fz from czk_jjq",
          "select hykno,jj,fz from hyk_jjf", "select spno,spsj,sptj from tjd_pos"}) {
        const db::Result r = db::query(QString::fromLatin1(sql));
        out << QString::fromLatin1(sql);
        for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

class tst_entryrule : public QObject {
    Q_OBJECT
private slots:
    void oneRuleOnBothEngines_data();
    void oneRuleOnBothEngines();
    void boundValues_data();
    void boundValues();
};

// The refusal texts come from db::controlCharacterText and Decimal::storedRangeText, so each case
// checks the exact message. Worked limits: "999999999999.9999" has 12 whole digits and 4 decimals,
// 16 in all, so it is refused. "99999999999.9999" has 11 and 4, 15 in all, so it is accepted.
// "1000000000000" has 13 whole digits and is refused.
void tst_entryrule::oneRuleOnBothEngines_data() {
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");  // empty: accepted and stored as given
    const QString text = db::controlCharacterText();
    const QString range = Decimal::storedRangeText();
    const auto row = [](const char* name, const char* routine, const QString& value, const QString& refusal) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromLatin1(routine) << value << refusal;
        }, name);
    };
    row("card holder with NUL and escape", "card name", nulAndEscape(), text);
    row("card holder with a tab", "card name", QStringLiteral("张\t三"), text);
    row("card holder plain", "card name", QStringLiteral("张三 O'Neil"), QString());
    row("card remark with a line break", "card remark", QStringLiteral("第一行\n第二行"), text);
    // A tab, a line break and the C1 character 0x85 are refused like a NUL, while a quote and a
    // blank in a name pass.
    row("card remark with a C1 control", "card remark", QStringLiteral("备") + QChar(0x85) + QStringLiteral("注"), text);
    row("card remark plain", "card remark", QStringLiteral("备注"), QString());
    row("top-up of five decimals", "top-up", QStringLiteral("0.00001"), range);
    row("top-up of twenty digits", "top-up", QStringLiteral("12345678901234567890"), range);
    row("top-up of thirteen whole digits", "top-up", QStringLiteral("1000000000000"), range);
    row("top-up of sixteen digits", "top-up", QStringLiteral("999999999999.9999"), range);
    row("top-up of twelve whole digits", "top-up", QStringLiteral("999999999999"), QString());
    row("top-up of fifteen digits", "top-up", QStringLiteral("99999999999.9999"), QString());
    row("top-up of four decimals", "top-up", QStringLiteral("0.0001"), QString());
    row("deduction of five decimals", "deduction", QStringLiteral("2.00005"), range);
    row("issue of thirteen whole digits", "issue", QStringLiteral("1234567890123"), range);
    row("issue of four decimals", "issue", QStringLiteral("12.3456"), QString());
    row("points of five decimals", "points", QStringLiteral("0.00001"), range);
    row("points of four decimals", "points", QStringLiteral("0.0005"), QString());
    row("special price of five decimals", "special", QStringLiteral("0.00001"), range);
    row("special price of twenty digits", "special", QStringLiteral("12345678901234567890"), range);
    row("special price of four decimals", "special", QStringLiteral("0.0001"), QString());
}

// Every routine except "card name" needs an existing card, so one is inserted before the snapshot.
// The "card name" routine inserts the card with the value itself. Each branch sets ok, error, the
// statement that reads back the stored value, and its key.
void tst_entryrule::oneRuleOnBothEngines() {
    QFETCH(QString, routine);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QDate today = QDate::currentDate();
    cards::Card c;
    c.hykno = kCard;
    c.xm = QStringLiteral("会员");
    c.zt = QStringLiteral("启用");
    if (routine != QLatin1String("card name")) QCOMPARE(cards::insertCard(c, today), cards::SaveResult::Ok);
    const QString before = everything();

    bool ok = false;
    QString error;
    QString storedSql;  // reads back what an accepted value became
    QVariantList key{kCard};
    if (routine == QLatin1String("card name")) {
        c.xm = value;
        ok = cards::insertCard(c, today, &error) == cards::SaveResult::Ok;
        storedSql = QStringLiteral("select xm from hyk_info where hykno=?");
    } else if (routine == QLatin1String("card remark")) {
        c.bz = value;
        ok = cards::updateCard(kCard, c, &error) == cards::SaveResult::Ok;
        storedSql = QStringLiteral("select bz from hyk_info where hykno=?");
    } else if (routine == QLatin1String("top-up") || routine == QLatin1String("deduction")) {
        // Top-up and deduction share one call that differs only in its kind, and both are read
        // back from the fz column of czk_jjq.
        const auto kind = routine == QLatin1String("top-up") ? storedvalue::Kind::TopUp : storedvalue::Kind::Deduction;
        ok = storedvalue::adjust(kind, kCard, value, QString(), QStringLiteral("1001"), &error) ==
             storedvalue::AdjustResult::Ok;
        storedSql = QStringLiteral("select fz from czk_jjq where czkno=?");
    } else if (routine == QLatin1String("issue")) {
        // Issue creates card 00013 with the value as its balance, so the read-back key switches to
        // that card.
        storedvalue::Card card;
        card.czkno = QStringLiteral("00013");
        card.zt = QStringLiteral("启用");
        ok = storedvalue::issue(card, value, QString(), &error) == storedvalue::SaveResult::Ok;
        storedSql = QStringLiteral("select ye from czk_info where czkno=?");
        key = {card.czkno};
    } else if (routine == QLatin1String("points")) {
        ok = cards::adjustPoints(kCard, cards::Adjustment::Add, value, QString(), QStringLiteral("1001"), today, &error);
        storedSql = QStringLiteral("select dqjf from hyk_fen where hykno=?");
    } else if (routine == QLatin1String("special")) {
        // The ordinary price stays at 20 and only the special price takes the value. save hands
        // back the sheet number it created, which becomes the read-back key.
        specials::Entry e;
        e.spno = QStringLiteral("101");
        e.spsj = QStringLiteral("20");
        e.sptj = value;
        e.ksdate = e.jsdate = today;
        QString number;
        ok = specials::save(e, &number, &error) == specials::Save::Ok;
        storedSql = QStringLiteral("select sptj from tjd_pos where sheetno=?");
        key = {number};
    } else {
        QFAIL("no such routine");
    }

    // On a refusal the error must equal the rule's message exactly, and nothing that any of the
    // routines write may have changed.
    if (!refusal.isEmpty()) {
        QVERIFY2(!ok, "saved although against the rule");
        QCOMPARE(error, refusal);
        QCOMPARE(everything(), before);
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    const QString got = db::scalar(storedSql, key);
    bool number = false;
    // For a value that parses as a number, the stored text must equal Decimal's own rendering of
    // it (for example "0.0005"). Any other value must come back exactly as given.
    const Decimal d = Decimal::parse(value, &number);
    QCOMPARE(got, number ? d.toString() : value);
}

// The rule sits where values are bound, for every statement of the program.
void tst_entryrule::boundValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    const auto row = [](const char* name, const QVariant& value, const QString& refusal) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << value << refusal; }, name);
    };
    row("text with NUL", QVariant(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), db::controlCharacterText());
    row("text with DEL", QVariant(QStringLiteral("ab") + QChar(0x7f)), db::controlCharacterText());
    row("plain text", QVariant(QStringLiteral("规格·大份")), QString());
    row("decimal of five decimals", QVariant::fromValue(Decimal::parse(QStringLiteral("1.23456"))),
        Decimal::storedRangeText());
    row("negative decimal of thirteen whole digits", QVariant::fromValue(Decimal::parse(QStringLiteral("-1000000000000"))),
        Decimal::storedRangeText());
    row("negative decimal that fits", QVariant::fromValue(Decimal::parse(QStringLiteral("-999999999999"))), QString());
}

// A Decimal value is bound into tccf.sl and a text into spdw_info.lbmc. On a refusal both tables
// must still be empty, so nothing was inserted into either. On acceptance the read-back must equal
// the value's text.
void tst_entryrule::boundValues() {
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const bool number = value.metaType() == QMetaType::fromType<Decimal>();
    const QString sql = number ? QStringLiteral("insert into tccf(spno,cfno,sl) values('1','2',?)")
                               : QStringLiteral("insert into spdw_info(lbno,lbmc) values('1',?)");
    const db::Result r = db::query(sql, {value});
    const QString read = db::scalar(number ? QStringLiteral("select sl from tccf") : QStringLiteral("select lbmc from spdw_info"));
    if (!refusal.isEmpty()) {
        QVERIFY(!r.ok());
        QCOMPARE(r.error(), refusal);
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from tccf")), QStringLiteral("0"));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from spdw_info")), QStringLiteral("0"));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(read, number ? value.value<Decimal>().toString() : value.toString());
}

QTEST_MAIN(tst_entryrule)
#include "tst_entryrule.moc"
