// 特价管理 through the real window: a special price entered with the dish
// picker is charged at the till on the days of its period only (a member
// price only with a member card); the list's filters; two entries saved in
// the same second keep apart so deleting one leaves the other; the export.
#include "catalog/dishlookup.h"
#include "catalog/screenhelp.h"
#include "frontdesk/membercarddialog.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/ordersheet.h"
#include "frontdesk/orderline.h"
#include "frontdesk/tillfixture.h"
#include "specials/specialpricewindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

class tst_tj_cx : public QObject {
    Q_OBJECT
private slots:
    void savedSpecialChargedAtTheTill_data();
    void savedSpecialChargedAtTheTill();
    void saveChecks_data() { testdb::addRows(); }
    void saveChecks();
    void queryFilters_data();
    void queryFilters();
    void sameSecondEntriesDeletedApart_data() { testdb::addRows(); }
    void sameSecondEntriesDeletedApart();
    void exportOpensTheSheet_data() { testdb::addRows(); }
    void exportOpensTheSheet();
    void datePickersAreChineseUnderAnyLocale();
};

namespace {
// Every control is declared after `w`, so each lookup runs on the built window by the control's
// object name.
struct Window {
    Tform_tj_cx w;
    QDateEdit* dt1 = control<QDateEdit>(&w, "dt1");
    QDateEdit* dt2 = control<QDateEdit>(&w, "dt2");
    QLineEdit* name = control<QLineEdit>(&w, "Edit2");
    QLineEdit* price = control<QLineEdit>(&w, "Edit3");
    QLineEdit* special = control<QLineEdit>(&w, "Edit4");
    ResultGrid* grid = control<ResultGrid>(&w, "cxGrid1");

    // Picks a dish with the catalog's picker, searching by its number.
    bool pickDish(const QString& spno) {
        bool picked = false;
        // The handler is set before the press because the press opens the picker. It searches by
        // number and counts a pick only when exactly one dish is found. It then confirms, and
        // cancels if the picker is still open so the press can return.
        modal::whenShown([&](QWidget* d) {
            auto* picker = qobject_cast<Tform_sp_cx*>(d);
            if (!picker) return;
            modal::child<QLineEdit>(picker, "e1")->setText(spno);
            picker->search();
            picked = picker->grid()->rows() == 1;
            picker->confirm();
            if (picker->isVisible()) picker->cancel();
        });
        press(&w, "SpeedButton2");
        return picked;
    }
    void typeSpecial(const QString& text) {
        // Focus goes to the box first so the typed keys land in it.
        special->setFocus();
        typeText(special, text);
    }
};

// Dishes 201 at 20 and 204 at 18 go in category 2; 204 also gets the specification 大份 and the unit
// 盘 that `queryFilters` finds it by.
void shopMenu() {
    menu::category("2", "热菜");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("204", "鱼香肉丝", "18", "2");
    QVERIFY(db::exec(QStringLiteral("update spxx_info set spgg=?,spdw=? where spno=?"), {"大份", "盘", "204"}));
}

// Every `tjd_pos` row as sheetno|spno|spsj|sptj|ksdate|jsdate|kstime|jstime, ordered by sheet then
// dish so comparisons do not depend on insertion order.
QStringList stored() {
    const db::Result r = db::query(QStringLiteral(
        "select sheetno,spno,spsj,sptj,ksdate,jsdate,kstime,jstime from tjd_pos order by sheetno,spno"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
    return out;
}

}  // namespace

void tst_tj_cx::savedSpecialChargedAtTheTill_data() {
    QTest::addColumn<bool>("member");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << false; }, "general special");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << true; }, "member price");
}

void tst_tj_cx::savedSpecialChargedAtTheTill() {
    QFETCH(bool, member);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    shopMenu();
    const QDate today = QDate::currentDate();
    // Member card 00001 runs from yesterday to tomorrow, so it is current today.
    menu::run("insert into hyk_info(hykno,xm,ksrq,jsrq) values(?,?,?,?)",
              {"00001", "会员", db::dateText(today.addDays(-1)), db::dateText(today.addDays(1))});
    auto pos = till::open();  // already open when the special is saved

    Window f;
    QVERIFY(showActive(&f.w));
    // Both dates of a new entry default to today.
    QCOMPARE(f.dt1->date(), today);
    QCOMPARE(f.dt2->date(), today);
    // r1 switches the entry to the member kind.
    if (member) press(&f.w, "r1");
    QVERIFY(f.pickDish(QStringLiteral("201")));
    QCOMPARE(f.name->text(), QStringLiteral("宫保鸡丁"));
    QCOMPARE(f.price->text(), QStringLiteral("20"));
    // Picking fills the name and the normal price and moves focus to the special price box.
    QCOMPARE(f.w.focusWidget(), f.special);
    f.typeSpecial(QStringLiteral("15.5"));
    press(&f.w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    const QStringList rows = stored();
    QCOMPARE(rows.size(), 1);
    const QString sheetno = rows[0].section(QLatin1Char('|'), 0, 0);
    // 15 characters: the kind letter (H member, D general), then date and time as
    // `sameSecondEntriesDeletedApart` shows, e.g. D + 20261213 + 123005.
    QCOMPARE(sheetno.size(), 15);
    QCOMPARE(sheetno.left(1), member ? QStringLiteral("H") : QStringLiteral("D"));
    // Times left untouched give the whole day, 00:00:00 to 23:59:59, with today as both dates.
    QCOMPARE(rows[0].section(QLatin1Char('|'), 1),
             QStringLiteral("201|20|15.5|%1|%1|00:00:00|23:59:59").arg(db::dateText(today)));
    // The list shows the new entry; the dish boxes are empty for the next one.
    QCOMPARE(f.grid->currentValue(QStringLiteral("sheetno")), sheetno);
    for (QLineEdit* box : {f.name, f.price, f.special}) QCOMPARE(box->text(), QString());

    // Today at the till: 15.5 for everybody, or only once a member card is given.
    till::ringUp(pos.get(), QStringLiteral("201"));
    // A member price leaves the normal 20 in place until a card is given.
    QCOMPARE(pos->sheet().cell(0, orderline::UnitPrice), member ? QStringLiteral("20") : QStringLiteral("15.5"));
    if (member) {
        // Key K opens the member card dialog; the card number is typed and confirmed with Return,
        // after which the line is charged the member price.
        QVERIFY(till::withPicker<Tform_hyk_qt>(pos.get(), Qt::Key_K, Qt::NoModifier, [](Tform_hyk_qt* d) {
            auto* kh = modal::child<QLineEdit>(d, "edt_kh");
            kh->clear();
            QTest::keyClicks(kh, QStringLiteral("00001"));
            QTest::keyClick(kh, Qt::Key_Return);
        }));
        QCOMPARE(pos->fieldText("hykno"), QStringLiteral("00001"));
        QCOMPARE(pos->sheet().cell(0, orderline::UnitPrice), QStringLiteral("15.5"));
    }
    // Tomorrow the entry no longer applies.
    frontdesk::DishInfo dish;
    // The dish is still found tomorrow, only without either special price.
    QCOMPARE(frontdesk::lookupDish(QStringLiteral("201"), today.addDays(1), &dish), frontdesk::Lookup::Found);
    QCOMPARE(dish.special, QString());
    QCOMPARE(dish.memberSpecial, QString());
}

void tst_tj_cx::saveChecks() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    shopMenu();
    menu::dish("205", "时价鱼", "", "2");  // no sale price
    Window f;
    QVERIFY(showActive(&f.w));
    // The dish is checked first, then the special price; neither failure stores a row, and the
    // missing special puts focus back in its box.
    press(&f.w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList{"菜品不能为空！"});
    QVERIFY(f.pickDish(QStringLiteral("204")));
    env.messages.clear();
    press(&f.w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList{"特价不能为空！"});
    QCOMPARE(f.w.focusWidget(), f.special);
    QVERIFY(stored().isEmpty());

    // Nothing is compared: above the normal price, last day before the first.
    const QDate today = QDate::currentDate();
    // No check compares the fields. A start date after the end date, a start time after the end
    // time and a special of 25 above the normal 18 are all stored as entered.
    f.dt1->setDate(today.addDays(5));
    f.dt2->setDate(today.addDays(2));
    control<QTimeEdit>(&f.w, "dtp22")->setTime(QTime(14, 0, 0));
    control<QTimeEdit>(&f.w, "dtp32")->setTime(QTime(11, 0, 0));
    f.typeSpecial(QStringLiteral("25"));
    env.messages.clear();
    press(&f.w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(stored().value(0).section(QLatin1Char('|'), 1),
             QStringLiteral("204|18|25|%1|%2|14:00:00|11:00:00")
                 .arg(db::dateText(today.addDays(5)), db::dateText(today.addDays(2))));
    // Dates, times and kind stay for the next dish.
    QCOMPARE(f.dt1->date(), today.addDays(5));

    // A dish without a sale price gives no entry; what was typed stays.
    QVERIFY(f.pickDish(QStringLiteral("205")));
    f.typeSpecial(QStringLiteral("30"));
    env.messages.clear();
    press(&f.w, "BitBtn2");
    // The failure keeps the typed name and special so they can be corrected; the earlier row stays
    // the only one stored.
    QCOMPARE(env.messages.texts(), QStringList{"保存失败！"});
    QCOMPARE(f.name->text(), QStringLiteral("时价鱼"));
    QCOMPARE(f.special->text(), QStringLiteral("30"));
    QCOMPARE(stored().size(), 1);
}

void tst_tj_cx::queryFilters_data() {
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("byDish");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("general");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QStringList>("listed");
    // Each row sets the date filter, the dish filter with its text and the two kind boxes, and
    // gives the sheet numbers the query must list, in order.
    auto add = [](const char* name, bool byDate, bool byDish, const char* text, bool general, bool member,
                  QStringList listed) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << byDate << byDish << QString::fromUtf8(text) << general << member << listed;
        }, name);
    };
    // H9 is never expected, even with every filter open, because its dish is deleted before the
    // query.
    const QStringList all{"D1", "D2", "D3", "H1"};
    // The dish filter with empty text matches every dish.
    add("everything", false, true, "", true, true, all);
    // Only entries whose whole period lies in today..today+3 are listed: D2 (0..3) and H1 (1..2).
    // D1 starts at -2 and D3 ends at +5.
    add("whole period within the range only", true, false, "", true, true, {"D2", "H1"});
    add("dish by number", false, true, "201", true, true, {"D1", "D2"});
    add("dish by part of its name", false, true, "鱼香", true, true, {"D3", "H1"});
    add("dish by specification or unit", false, true, "盘", true, true, {"D3", "H1"});
    // Wildcards and a quote match only themselves, and no dish holds them, so nothing is listed.
    add("percent sign taken literally", false, true, "%", true, true, {});
    add("underscore taken literally", false, true, "_", true, true, {});
    add("quote taken literally", false, true, "'", true, true, {});
    add("general only", false, false, "", true, false, {"D1", "D2", "D3"});
    add("member only", false, false, "", false, true, {"H1"});
    add("neither kind", false, false, "", false, false, {});
}

void tst_tj_cx::queryFilters() {
    QFETCH(bool, byDate);
    QFETCH(bool, byDish);
    QFETCH(QString, text);
    QFETCH(bool, general);
    QFETCH(bool, member);
    QFETCH(QStringList, listed);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    shopMenu();
    menu::dish("999", "已删菜", "9", "2");
    // Days relative to today; the query range is today .. today + 3.
    menu::special("D1", "201", "15", -2, 1);  // began before the range: overlaps only
    menu::special("D2", "201", "16", 0, 3);
    menu::special("D3", "204", "14", 1, 5);  // ends after the range
    menu::special("H1", "204", "12", 1, 2);
    menu::special("H9", "999", "8", 0, 1);
    QVERIFY(db::exec(QStringLiteral("delete from spxx_info where spno='999'")));  // its dish is gone
    Window f;
    QVERIFY(showActive(&f.w));
    // c1 turns on the date filter, c2 the dish filter with e1's text, and c4 and c5 the general
    // and member kinds.
    control<QCheckBox>(&f.w, "c1")->setChecked(byDate);
    control<QDateEdit>(&f.w, "dtp2")->setDate(QDate::currentDate().addDays(3));
    control<QCheckBox>(&f.w, "c2")->setChecked(byDish);
    control<QLineEdit>(&f.w, "e1")->setText(text);
    control<QCheckBox>(&f.w, "c4")->setChecked(general);
    control<QCheckBox>(&f.w, "c5")->setChecked(member);
    press(&f.w, "BitBtn1");
    QCOMPARE(column(f.grid, "sheetno"), listed);
    QCOMPARE(env.messages.texts(), QStringList());
}

void tst_tj_cx::sameSecondEntriesDeletedApart() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    shopMenu();
    const QDate today = QDate::currentDate();
    // One fixed moment is handed to every save as its clock.
    const QDateTime moment(today, QTime(12, 30, 5));
    specials::Entry e{specials::Kind::General, QStringLiteral("201"), QStringLiteral("20"), QStringLiteral("15"),
                      today, today};
    QString first, second, other;
    QVERIFY(specials::save(e, &first, nullptr, [&] { return moment; }) == specials::Save::Ok);
    e.spno = QStringLiteral("204");
    QVERIFY(specials::save(e, &second, nullptr, [&] { return moment; }) == specials::Save::Ok);
    e.kind = specials::Kind::Member;
    QVERIFY(specials::save(e, &other, nullptr, [&] { return moment; }) == specials::Save::Ok);
    // The second general entry in that second moves on to 123006, so its sheet number stays
    // unique. The member entry starts with H, so 123005 is free for it.
    QCOMPARE(first, QStringLiteral("D") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("123005"));
    QCOMPARE(second, QStringLiteral("D") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("123006"));
    QCOMPARE(other, QStringLiteral("H") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("123005"));

    Window f;
    QVERIFY(showActive(&f.w));
    press(&f.w, "sp_delete");  // nothing listed yet: nothing happens
    QCOMPARE(stored().size(), 3);
    press(&f.w, "BitBtn1");
    QCOMPARE(column(f.grid, "sheetno"), (QStringList{first, second, other}));
    // Row 0 is chosen and deleted without a message, and only that entry goes.
    clickRow(f.grid, 0);
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(column(f.grid, "sheetno"), (QStringList{second, other}));
    QCOMPARE(stored().size(), 2);
    // With no row clicked, two more deletes empty the list, so a row stays current after each
    // delete.
    press(&f.w, "sp_delete");
    press(&f.w, "sp_delete");
    QCOMPARE(f.grid->rows(), 0);
    press(&f.w, "sp_delete");  // an empty list: nothing happens
    QVERIFY(stored().isEmpty());
}

void tst_tj_cx::exportOpensTheSheet() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    shopMenu();
    menu::special("D1", "204", "14", 0, 1);
    Window f;
    QVERIFY(showActive(&f.w));
    press(&f.w, "BitBtn1");
    // SPprint writes 特价管理.xls into the test directory and opens it; exactly one file is opened and
    // it is not empty.
    press(&f.w, "SPprint");
    QCOMPARE(env.openedFiles.size(), 1);
    QCOMPARE(QFileInfo(env.openedFiles[0]).fileName(), QStringLiteral("特价管理.xls"));
    QVERIFY(QFileInfo(env.path(QStringLiteral("特价管理.xls"))).size() > 0);
    QCOMPARE(env.messages.texts(), QStringList());
}

// The pickers show Chinese dates and a Chinese calendar whatever the
// machine's language (here the plain C locale).
void tst_tj_cx::datePickersAreChineseUnderAnyLocale() {
    // The current default locale is kept, C is set for the window, and the old default is restored
    // after the inner block has destroyed the window.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    {
        Window f;
        const QList<QDateEdit*> pickers = f.w.findChildren<QDateEdit*>();
        int dates = 0;
        for (QDateEdit* d : pickers) {
            // Time editors are skipped; only the date pickers are checked.
            if (qobject_cast<QTimeEdit*>(d)) continue;
            ++dates;
            d->setDate(QDate(2026, 12, 13));
            QCOMPARE(d->text(), QStringLiteral("2026年12月13日"));
            QCOMPARE(d->locale().language(), QLocale::Chinese);
        }
        // At least four date pickers must have been checked.
        QVERIFY(dates >= 4);
    }
    QLocale::setDefault(before);
}

QTEST_MAIN(tst_tj_cx)
#include "tst_tj_cx.moc"
