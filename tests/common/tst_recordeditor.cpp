// The record editor's states: every action in every state, the leave check's
// three answers, and filling or blanking the editor never counting as typing.
#include "common/recordeditor.h"

#include <QtTest>

using State = RecordEditor::State;
using Answer = RecordEditor::Answer;
// Registering both enums lets the data table store State and Answer values in its rows, so
// QTest::addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(RecordEditor::State)
Q_DECLARE_METATYPE(RecordEditor::Answer)

namespace {

// Steps that write down what they were asked to do. Clearing and loading
// change fields as a screen's would, so they fire the typing rule too.
struct Fixture {
    // The steps set up in the constructor capture this. A copied Fixture would still write into
    // the original's log and read the original's answer.
    RecordEditor editor;
    // Each step appends its name when it runs. The tests compare the whole list, so both which
    // steps ran and the order they ran in are checked.
    QStringList log;
    // Every question gets this answer. The data rows set it to Yes, No or Cancel.
    Answer answer = Answer::Yes;
    // Insert, update and remove all return this one flag. False makes whichever write step runs
    // fail, which exercises the paths that must keep the typed input.
    bool stepsSucceed = true;
    // The delete guard returns this. When it is false, remove must stop after "guard", before the
    // question is asked.
    bool mayRemove = true;

    // The flag is copied into Steps::rebuildListAfterInsert. With false, saving a new record logs
    // no "rebuild", as insertWithoutRebuildingTheList checks.
    explicit Fixture(bool rebuildAfterInsert = true) {
        RecordEditor::Steps s;
        s.insert = [this] { log << "insert"; return stepsSucceed; };
        s.update = [this] { log << "update"; return stepsSucceed; };
        s.remove = [this] { log << "remove"; return stepsSucceed; };
        s.mayRemove = [this] { log << "guard"; return mayRemove; };
        // Because clear fires fieldChanged, the rows that expect Empty after clearing also prove
        // that the editor ignores the field changes it causes itself.
        s.clear = [this] { log << "clear"; editor.fieldChanged(); };
        s.rebuildList = [this] { log << "rebuild"; };
        s.focusKey = [this] { log << "focus"; };
        // Questions are logged as "ask:" plus RecordEditor::text, so the entries can be compared
        // literally with kNew, kChanged and kDelete.
        s.ask = [this](RecordEditor::Question q) {
            log << QStringLiteral("ask:") + RecordEditor::text(q);
            return answer;
        };
        // In the table, only the "save empty" row expects a warning.
        s.warn = [this](const QString& t) { log << QStringLiteral("warn:") + t; };
        s.rebuildListAfterInsert = rebuildAfterInsert;
        editor.setSteps(s);
    }

    // Maps an action name from the data table to one editor call and returns that call's result.
    // Actions that return nothing ("type", "load", "clear") report true, so their rows still set
    // the result column to true.
    bool run(const QString& action) {
        // Builds a loader step that logs "load", fires fieldChanged the way a screen filling its
        // boxes would, and returns found. With found false, choose is expected to clear and end
        // Empty.
        auto load = [this](bool found) {
            return [this, found] {
                log << "load";
                editor.fieldChanged();
                return found;
            };
        };
        if (action == "type") { editor.fieldChanged(); return true; }
        if (action == "save") return editor.save();
        if (action == "delete") return editor.remove();
        if (action == "new") return editor.addNew();
        if (action == "refresh") return editor.refresh();
        if (action == "choose") return editor.choose(load(true));
        if (action == "choose nothing") return editor.choose(load(false));
        if (action == "leave") return editor.leaveCheck();
        if (action == "load") { editor.load(load(true)); return true; }
        if (action == "clear") { editor.clear(); return true; }
        // A misspelled action in the table aborts the run instead of matching nothing and passing.
        qFatal("unknown action");
    }
};

// The exact log entries for the three questions: kNew is asked before leaving a New record,
// kChanged before leaving a Changed one, and kDelete before removing a stored record.
const QString kNew = QStringLiteral("ask:您正在编辑的信息还没有保存，是否要保存?");
const QString kChanged = QStringLiteral("ask:是否要保存当前信息的修改？");
const QString kDelete = QStringLiteral("ask:是否要删除您选定的记录?");

}  // namespace

class tst_recordeditor : public QObject {
    Q_OBJECT
private slots:
    void transitions_data();
    void transitions();
    void insertWithoutRebuildingTheList();
    void deleteGuardStopsBeforeTheQuestion();
    void keyIsLockedForStoredRecords();
    void theLoadedKeyIsRemembered();
    void withoutAWayToAskNothingIsLeft();
};

// Columns: the start state, the action, what every question answers, whether the write steps
// succeed, the expected end state, the return value, and the exact step log.
void tst_recordeditor::transitions_data() {
    QTest::addColumn<State>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("stepOk");
    QTest::addColumn<State>("to");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("log");

    // The answer alias is No rather than N because N already names State::New.
    const State E = State::Empty, N = State::New, L = State::Loaded, C = State::Changed;
    const Answer Y = Answer::Yes, No = Answer::No, X = Answer::Cancel;
    auto row = [](const char* name, State from, const char* action, Answer a, bool ok, State to, bool result,
                  QStringList log) {
        QTest::newRow(name) << from << QString::fromUtf8(action) << a << ok << to << result << log;
    };

    // Typing.
    row("type empty", E, "type", Y, true, N, true, {});
    row("type new", N, "type", Y, true, N, true, {});
    // Typing moves Empty to New and Loaded to Changed. New and Changed stay as they are. No step
    // runs in any case.
    row("type loaded", L, "type", Y, true, C, true, {});
    row("type changed", C, "type", Y, true, C, true, {});

    // 保存.
    row("save empty", E, "save", Y, true, E, false, {"warn:不能保存空信息！"});
    // After a successful insert the editor rebuilds the list, clears, and focuses the key, ending
    // Empty. If the insert fails, it stops at once and stays New, so the input is kept.
    row("save new", N, "save", Y, true, E, true, {"insert", "rebuild", "clear", "focus"});
    row("save new fails", N, "save", Y, false, N, false, {"insert"});
    // Saving an unchanged stored record runs nothing and returns false.
    row("save loaded", L, "save", Y, true, L, false, {});
    // An update ends Loaded without clearing, unlike the insert path.
    row("save changed", C, "save", Y, true, L, true, {"update"});
    row("save changed fails", C, "save", Y, false, C, false, {"update"});

    // 删除.
    row("delete empty", E, "delete", Y, true, E, true, {"clear"});
    row("delete new", N, "delete", Y, true, E, true, {"clear"});
    // For a stored record the order is guard, question, remove, clear. A Cancel or a failed remove
    // leaves the state unchanged.
    row("delete loaded ok", L, "delete", Y, true, E, true, {"guard", kDelete, "remove", "clear"});
    row("delete loaded cancel", L, "delete", X, true, L, false, {"guard", kDelete});
    row("delete loaded fails", L, "delete", Y, false, L, false, {"guard", kDelete, "remove"});
    row("delete changed ok", C, "delete", Y, true, E, true, {"guard", kDelete, "remove", "clear"});
    row("delete changed cancel", C, "delete", X, true, C, false, {"guard", kDelete});

    // 新建.
    row("new empty", E, "new", Y, true, E, true, {"clear", "focus"});
    row("new loaded", L, "new", Y, true, E, true, {"clear", "focus"});
    // Unlike "save new", the insert made by answering Yes here is followed by no "rebuild".
    row("new new yes", N, "new", Y, true, E, true, {kNew, "insert", "clear", "focus"});
    row("new new yes fails", N, "new", Y, false, N, false, {kNew, "insert"});
    row("new new no", N, "new", No, true, E, true, {kNew, "clear", "focus"});
    row("new new cancel", N, "new", X, true, N, false, {kNew});
    row("new changed yes", C, "new", Y, true, E, true, {kChanged, "update", "clear", "focus"});
    row("new changed yes fails", C, "new", Y, false, C, false, {kChanged, "update"});
    row("new changed no", C, "new", No, true, E, true, {kChanged, "clear", "focus"});
    row("new changed cancel", C, "new", X, true, C, false, {kChanged});

    // 刷新.
    row("refresh empty", E, "refresh", Y, true, E, true, {"rebuild", "clear"});
    row("refresh loaded", L, "refresh", Y, true, E, true, {"rebuild", "clear"});
    row("refresh new yes", N, "refresh", Y, true, E, true, {kNew, "insert", "rebuild", "clear"});
    row("refresh new no", N, "refresh", No, true, E, true, {kNew, "rebuild", "clear"});
    row("refresh new cancel", N, "refresh", X, true, N, false, {kNew});
    // A failed update stops before the rebuild, so the list and the edits stay as they were.
    row("refresh changed yes fails", C, "refresh", Y, false, C, false, {kChanged, "update"});
    row("refresh changed no", C, "refresh", No, true, E, true, {kChanged, "rebuild", "clear"});
    row("refresh changed cancel", C, "refresh", X, true, C, false, {kChanged});

    // Choosing a record in the list.
    row("choose empty", E, "choose", Y, true, L, true, {"load"});
    row("choose loaded", L, "choose", Y, true, L, true, {"load"});
    row("choose new yes", N, "choose", Y, true, L, true, {kNew, "insert", "load"});
    row("choose new yes fails", N, "choose", Y, false, N, false, {kNew, "insert"});
    row("choose new no", N, "choose", No, true, L, true, {kNew, "load"});
    row("choose new cancel", N, "choose", X, true, N, false, {kNew});
    row("choose changed yes", C, "choose", Y, true, L, true, {kChanged, "update", "load"});
    row("choose changed no", C, "choose", No, true, L, true, {kChanged, "load"});
    row("choose changed cancel", C, "choose", X, true, C, false, {kChanged});
    // The loader found nothing, so the editor clears and ends Empty.
    row("choose nothing loaded", L, "choose nothing", Y, true, E, true, {"load", "clear"});
    row("choose nothing changed no", C, "choose nothing", No, true, E, true, {kChanged, "load", "clear"});

    // The leave check by itself (closing a window, 查找).
    row("leave empty", E, "leave", Y, true, E, true, {});
    row("leave loaded", L, "leave", Y, true, L, true, {});
    row("leave new yes", N, "leave", Y, true, L, true, {kNew, "insert"});
    row("leave new yes fails", N, "leave", Y, false, N, false, {kNew, "insert"});
    row("leave new no", N, "leave", No, true, N, true, {kNew});
    row("leave new cancel", N, "leave", X, true, N, false, {kNew});
    row("leave changed yes", C, "leave", Y, true, L, true, {kChanged, "update"});
    row("leave changed yes fails", C, "leave", Y, false, C, false, {kChanged, "update"});
    row("leave changed no", C, "leave", No, true, C, true, {kChanged});
    row("leave changed cancel", C, "leave", X, true, C, false, {kChanged});

    // The screen filling or blanking its boxes is not typing.
    row("load over changed", C, "load", Y, true, L, true, {"load"});
    row("load over empty", E, "load", Y, true, L, true, {"load"});
    row("clear changed", C, "clear", Y, true, E, true, {"clear"});
    row("clear loaded", L, "clear", Y, true, E, true, {"clear"});
    row("clear new", N, "clear", Y, true, E, true, {"clear"});
}

// Each row gets a fresh Fixture, so its log starts empty. The row forces the start state, sets the
// answer and the step result, then checks the return value, the log and the end state.
void tst_recordeditor::transitions() {
    QFETCH(State, from);
    QFETCH(QString, action);
    QFETCH(Answer, answer);
    QFETCH(bool, stepOk);
    QFETCH(State, to);
    QFETCH(bool, result);
    QFETCH(QStringList, log);
    Fixture f;
    f.editor.setState(from);
    f.answer = answer;
    f.stepsSucceed = stepOk;
    QCOMPARE(f.run(action), result);
    QCOMPARE(f.log, log);
    QCOMPARE(f.editor.state(), to);
}

void tst_recordeditor::insertWithoutRebuildingTheList() {
    // A screen that keeps its list after an insert (the dish window).
    Fixture f(false);
    // Typing into an Empty editor makes it New without any load.
    f.editor.fieldChanged();
    QCOMPARE(f.editor.state(), State::New);
    QVERIFY(f.editor.save());
    QCOMPARE(f.log, QStringList({"insert", "clear", "focus"}));
    QCOMPARE(f.editor.state(), State::Empty);
    // 刷新 still re-reads it.
    f.log.clear();
    // The flag only affects inserts; an explicit refresh still logs "rebuild".
    QVERIFY(f.editor.refresh());
    QCOMPARE(f.log, QStringList({"rebuild", "clear"}));
}

void tst_recordeditor::deleteGuardStopsBeforeTheQuestion() {
    Fixture f;
    f.mayRemove = false;
    f.editor.setState(State::Loaded);
    // Returns false with only "guard" logged. No question is asked and the state stays Loaded.
    QVERIFY(!f.editor.remove());
    QCOMPARE(f.log, QStringList({"guard"}));
    QCOMPARE(f.editor.state(), State::Loaded);
    // Typed, unsaved input is dropped without asking the guard.
    f.log.clear();
    // Remove on a New record returns true after a bare clear.
    f.editor.setState(State::New);
    QVERIFY(f.editor.remove());
    QCOMPARE(f.log, QStringList({"clear"}));
}

void tst_recordeditor::keyIsLockedForStoredRecords() {
    // A default-constructed editor with no steps is enough here. The lock is decided from the
    // state alone: Loaded and Changed lock the key, Empty and New do not.
    RecordEditor e;
    const QList<QPair<State, bool>> cases = {
        {State::Empty, false}, {State::New, false}, {State::Loaded, true}, {State::Changed, true}};
    for (const auto& [state, locked] : cases) {
        e.setState(state);
        QCOMPARE(e.keyLocked(), locked);
    }
}

void tst_recordeditor::theLoadedKeyIsRemembered() {
    // The key box as the steps see it; loading and inserting change what it shows.
    QString box;
    QList<State> told;
    RecordEditor e;
    RecordEditor::Steps s;
    // The key step reads the box by reference, so the editor sees whatever the box shows at the
    // moment it asks.
    s.key = [&box] { return box; };
    s.clear = [&box] { box.clear(); };
    s.insert = [] { return true; };
    s.update = [] { return true; };
    s.ask = [](RecordEditor::Question) { return Answer::Yes; };
    // Records every state the editor reports; the checks look only at the last one.
    s.stateChanged = [&told](State st) { told << st; };
    e.setSteps(s);
    auto loadKey = [&](const QString& k) {
        e.load([&box, &e, k] {
            box = k;
            e.fieldChanged();  // filling the boxes fires the typing rule
            return true;
        });
    };
    // The box shows " 1 " and the remembered key is "1", so the key is trimmed when it is taken at
    // load time.
    loadKey(QStringLiteral(" 1 "));
    QCOMPARE(e.loadedKey(), QStringLiteral("1"));
    QCOMPARE(told.last(), State::Loaded);
    // Whatever the key box shows later, the loaded key stays.
    box = QStringLiteral("2");
    e.fieldChanged();
    QCOMPARE(e.state(), State::Changed);
    QCOMPARE(e.loadedKey(), QStringLiteral("1"));
    QVERIFY(e.save());
    QCOMPARE(e.loadedKey(), QStringLiteral("1"));
    // Another record loaded over a changed one: its key counts.
    e.fieldChanged();
    loadKey(QStringLiteral("3"));
    QCOMPARE(e.state(), State::Loaded);
    QCOMPARE(e.loadedKey(), QStringLiteral("3"));
    // Cleared: no key. A new record saved through the leave check: its key.
    e.clear();
    QCOMPARE(e.loadedKey(), QString());
    QCOMPARE(told.last(), State::Empty);
    // While the record is New the remembered key stays empty. It is taken from the box only when
    // the Yes answer inserts the record and the state becomes Loaded.
    box = QStringLiteral("4");
    e.fieldChanged();
    QCOMPARE(e.loadedKey(), QString());
    QVERIFY(e.leaveCheck());
    QCOMPARE(e.state(), State::Loaded);
    QCOMPARE(e.loadedKey(), QStringLiteral("4"));
}

void tst_recordeditor::withoutAWayToAskNothingIsLeft() {
    // Steps without a question callback count every question as Cancel.
    RecordEditor e(RecordEditor::Steps{});
    e.fieldChanged();
    QVERIFY(!e.addNew());
    QCOMPARE(e.state(), State::New);
    e.setState(State::Loaded);
    QVERIFY(!e.remove());
    QCOMPARE(e.state(), State::Loaded);
}

// No widgets are created, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(tst_recordeditor)
#include "tst_recordeditor.moc"
