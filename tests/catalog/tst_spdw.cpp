// 单位规格 through the real window: the record editor on units and the
// two-level delete guard.
#include "catalog/unitwindow.h"
#include "screenhelp.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QLineEdit>

class tst_spdw : public QObject {
    Q_OBJECT
private slots:
    void deleteGuard_data();
    void deleteGuard();
    void levelsGoBottomUp_data() { testdb::addRows(); }
    void levelsGoBottomUp();
    void saveAndRename_data() { testdb::addRows(); }
    void saveAndRename();
    void rootNodeHoldsNoUnit_data() { testdb::addRows(); }
    void rootNodeHoldsNoUnit();
};

namespace {
struct Window {
    Tform_spdw w;
    QLineEdit* bh = control<QLineEdit>(&w, "edt_bh");
    QLineEdit* mc = control<QLineEdit>(&w, "edt_mc");
    QLineEdit* bz = control<QLineEdit>(&w, "edt_bz");
    QTreeWidget* tree = control<QTreeWidget>(&w, "tv1");
};

// Inserts each code with the name "单位" followed by the code and an empty remark, so "01" becomes
// node "01-->单位01". It stops and returns false at the first insert that fails.
bool addUnits(const QStringList& codes) {
    for (const QString& c : codes)
        if (!db::exec(QStringLiteral("insert into spdw_info(lbno,lbmc,lbbz) values(?,?,'')"), {c, QStringLiteral("单位") + c}))
            return false;
    return true;
}

// Stored codes, ordered by lbno.
QStringList storedCodes() {
    const db::Result r = db::query(QStringLiteral("select lbno from spdw_info order by lbno"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, "lbno");
    return out;
}
}  // namespace

// The guard looks only at codes exactly one level longer that start with the chosen code. "01" is
// refused while "0101" exists, "0101" is refused while "010101" exists, and "01" is deleted when
// only "010101" sits under it.
void tst_spdw::deleteGuard_data() {
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("message");  // empty: deleted after the question
    auto add = [](const char* name, QStringList codes, const char* remove, const char* message) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << codes << QString::fromUtf8(remove) << QString::fromUtf8(message);
        }, name);
    };
    add("two-character code with a second level", {"01", "0101", "010101"}, "01", "请先删除该类别的二级编码！");
    add("four-character code with a third level", {"01", "0101", "010101"}, "0101", "请先删除该类别的三级编码！");
    add("third level", {"01", "0101", "010101"}, "010101", "");
    add("guard looks one level down only", {"01", "010101"}, "01", "");
    // "0201" starts with "02" and not with "01", so it does not block deleting 01.
    add("other branch", {"01", "02", "0201"}, "01", "");
    // Codes of 1, 3 and 4 characters are not guarded, so "1" is deleted even though "123" and
    // "1234" start with it.
    add("other lengths unchecked", {"1", "1234", "123"}, "1", "");
}

// Loading the clicked unit into the editor comes first, because sp_delete acts on the code shown
// in the code box.
void tst_spdw::deleteGuard() {
    QFETCH(QStringList, codes);
    QFETCH(QString, remove);
    QFETCH(QString, message);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addUnits(codes));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, remove + QStringLiteral("-->单位") + remove));
    QCOMPARE(f.bh->text(), remove);
    press(&f.w, "sp_delete");
    // The expected list is the input list, minus the removed code when the delete went through. It
    // is sorted later to match storedCodes' order by lbno. For example, after "1" is deleted,
    // {"1234","123"} becomes {"123","1234"}.
    QStringList left = codes;
    if (message.isEmpty()) {
        // No answer is queued, and the delete still proceeds after the question.
        QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
        left.removeAll(remove);
        QCOMPARE(f.bh->text(), QString());
        QVERIFY(!treeNode(f.tree, remove + QStringLiteral("-->单位") + remove));
    } else {
        // Refused before the question: nothing deleted, the unit still shown.
        QCOMPARE(env.messages.texts(), QStringList({message}));
        QCOMPARE(f.bh->text(), remove);
        QVERIFY(treeNode(f.tree, remove + QStringLiteral("-->单位") + remove));
    }
    left.sort();
    QCOMPARE(storedCodes(), left);
}

// Deleting from the deepest level upward passes the guard at each step: 010101 has no child, and
// each parent is left without one.
void tst_spdw::levelsGoBottomUp() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addUnits({"01", "0101", "010101"}));
    Window f;
    QVERIFY(showActive(&f.w));
    for (const char* code : {"010101", "0101", "01"}) {
        env.messages.clear();
        QVERIFY(clickNode(f.tree, QString::fromUtf8(code) + QStringLiteral("-->单位") + QString::fromUtf8(code)));
        press(&f.w, "sp_delete");
        QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    }
    QVERIFY(storedCodes().isEmpty());
    // Only the root node remains once every unit is gone.
    QCOMPARE(treeTexts(f.tree), QStringList({"单位规格"}));
}

void tst_spdw::saveAndRename() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc,lbno,spdw) values('101','拍黄瓜','1','盘')")));
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("单位规格"));
    // Codes of any length; Enter from box to box, Enter in the remark saves.
    f.bh->setFocus();
    // The code holds letters and a quote, so codes are not limited to digits, and the quote is
    // stored as it was typed.
    typeText(f.bh, QStringLiteral("PAN'01"));
    QTest::keyClick(f.bh, Qt::Key_Return);
    QVERIFY(f.mc->hasFocus());
    typeText(f.mc, QStringLiteral("盘"));
    QTest::keyClick(f.mc, Qt::Key_Return);
    typeText(f.bz, QStringLiteral("大'盘'"));
    QTest::keyClick(f.bz, Qt::Key_Return);
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(cell(QStringLiteral("select lbmc from spdw_info where lbno=?"), {"PAN'01"}), QStringLiteral("盘"));
    QCOMPARE(cell(QStringLiteral("select lbbz from spdw_info where lbno=?"), {"PAN'01"}), QStringLiteral("大'盘'"));
    QCOMPARE(treeTexts(f.tree), QStringList({"单位规格", "PAN'01-->盘"}));
    // The same code again.
    env.messages.clear();
    typeText(f.bh, QStringLiteral("PAN'01"));
    // A code that already exists is refused before anything is written.
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"该编码已存在！"}));
    // The typed code is new and unsaved, so it is cleared without a question.
    press(&f.w, "sp_delete");  // drops the typed code without a question
    // Renaming keeps the code; dishes keep the name they stored.
    env.messages.clear();
    QVERIFY(clickNode(f.tree, QStringLiteral("PAN'01-->盘")));
    // A code loaded from the tree cannot be typed over, so a rename keeps the code.
    typeText(f.bh, QStringLiteral("X"));
    QCOMPARE(f.bh->text(), QStringLiteral("PAN'01"));
    f.mc->setText(QStringLiteral("大盘"));
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(treeTexts(f.tree), QStringList({"单位规格", "PAN'01-->大盘"}));
    QCOMPARE(cell(QStringLiteral("select lbmc from spdw_info where lbno=?"), {"PAN'01"}), QStringLiteral("大盘"));
    // Dishes store the unit name itself rather than its code, so renaming the unit does not change
    // what dish 101 stored.
    QCOMPARE(cell(QStringLiteral("select spdw from spxx_info where spno='101'")), QStringLiteral("盘"));
}

// Clicking the root node after a unit has been loaded blanks the editor, so the root never stands
// for a unit.
void tst_spdw::rootNodeHoldsNoUnit() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addUnits({"01"}));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("01-->单位01")));
    QVERIFY(clickNode(f.tree, QStringLiteral("单位规格")));
    QCOMPARE(f.bh->text(), QString());
    QCOMPARE(f.mc->text(), QString());
    // Nothing to save or delete: the editor is empty.
    press(&f.w, "cmbSave");
    press(&f.w, "sp_delete");
    // There is only one message: 保存 reports the empty editor, while 删除 shows nothing and deletes
    // nothing.
    QCOMPARE(env.messages.texts(), QStringList({"不能保存空信息！"}));
    QCOMPARE(storedCodes(), QStringList({"01"}));
}

QTEST_MAIN(tst_spdw)
#include "tst_spdw.moc"
