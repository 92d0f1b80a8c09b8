// Everyday use of the back office as a new user meets it: child windows open
// inside the main window, windows open with the focus where typing starts,
// Enter and Esc do what they do in dialogs, files no program opens are
// reported with where they were saved, and Qt's own buttons speak Chinese.
#include "app/mainwindow.h"
#include "app/qttranslations.h"
#include "app/screens.h"
#include "app/session.h"
#include "catalog/dishlookup.h"
#include "common/desktop.h"
#include "common/resultgrid.h"
#include "db/db.h"
#include "frontdesk/menufixture.h"
#include "support/login.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

void logIn(Tform_main& w) {
    login::answerAsAdministrator();
    QVERIFY(w.startUp());
    w.showNormal();  // the main window starts maximized; here on a 1280 x 800 screen
    w.setGeometry(0, 0, 1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

void writeScript(const QString& path, const QString& body) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

}  // namespace

class tst_everydayuse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { screens::registerAll(); }
    void childWindowsOpenInsideTheArea_data() { testdb::addRows(); }
    void childWindowsOpenInsideTheArea();
    void windowsOpenWithFocusInTheCodeBox_data() { testdb::addRows(); }
    void windowsOpenWithFocusInTheCodeBox();
    void enterInALookupListConfirmsTheRow_data() { testdb::addRows(); }
    void enterInALookupListConfirmsTheRow();
    void escClosesAChildWindowAfterTheLeaveCheck_data() { testdb::addRows(); }
    void escClosesAChildWindowAfterTheLeaveCheck();
    void theDesktopSaysWhenNoProgramOpensAFile_data();
    void theDesktopSaysWhenNoProgramOpensAFile();
    void unopenedFilesAreReportedWithWhereTheyAre_data() { testdb::addRows(); }
    void unopenedFilesAreReportedWithWhereTheyAre();
    void qtsOwnButtonsFollowTheLocale_data();
    void qtsOwnButtonsFollowTheLocale();
};

// On a 1280 x 800 main window every child window lies inside the visible
// area at the size its content asks for, each one cascaded from the one
// before or back at the top left.
void tst_everydayuse::childWindowsOpenInsideTheArea() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    logIn(w);
    const QRect area = w.mdiArea()->viewport()->rect();
    QVERIFY(area.width() > 900);
    QList<QRect> placed;
    for (const char* target : {"TForm_splb", "Tform_spxx", "Tform_spdw", "Tform_tcxx"}) {
        w.run(QString::fromLatin1(target));
        QApplication::processEvents();
        QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
        QVERIFY2(sub && sub->widget() && sub->widget()->property("screenClass").toString() == target, target);
        const QRect g = sub->geometry();
        QVERIFY2(area.contains(g), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                                                  .arg(QString::fromLatin1(target))
                                                  .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                                                  .arg(area.width()).arg(area.height())));
        // Sized to its content, never below it; a list window at least 600 high.
        QVERIFY2(g.width() >= sub->minimumSizeHint().width() && g.height() >= qMin(600, area.height()), target);
        if (!placed.isEmpty()) {
            const QPoint step = g.topLeft() - placed.last().topLeft();
            QVERIFY2((step.x() > 0 && step.x() == step.y()) || g.topLeft() == QPoint(0, 0), target);
        }
        placed << g;
    }
    QCOMPARE(placed.first().topLeft(), QPoint(0, 0));
    QVERIFY(placed[1].topLeft() != placed[0].topLeft());
}

void tst_everydayuse::windowsOpenWithFocusInTheCodeBox() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    {
        Tform_main w;
        logIn(w);
        for (const char* target : {"TForm_splb", "Tform_spdw"}) {
            QWidget* screen = w.openChild(QString::fromLatin1(target));
            QVERIFY(screen);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTRY_VERIFY2(QApplication::focusWidget() &&
                             QApplication::focusWidget()->objectName() == QLatin1String("edt_bh") &&
                             screen->isAncestorOf(QApplication::focusWidget()),
                         target);
        }
    }
    // The dish lookup opens in 商品信息.
    Tform_sp_cx lookup;
    lookup.show();
    QVERIFY(QTest::qWaitForWindowActive(&lookup));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(lookup.findChild<QLineEdit*>(QStringLiteral("e1"))));
}

void tst_everydayuse::enterInALookupListConfirmsTheRow() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("1", "凉菜");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("102", "毛豆", "6", "1");
    menu::dish("103", "花生", "5", "1");
    Tform_sp_cx lookup;
    auto* grid = lookup.findChild<ResultGrid*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    QString picked;
    bool stillOpen = false;
    modal::whenShown([&](QWidget* d) {
        if (d != &lookup) return;
        lookup.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(grid->rows(), 3);
        grid->setFocus();
        grid->setCurrentRowIndex(1);
        picked = grid->currentValue(QStringLiteral("spno")).trimmed();
        QTest::keyClick(grid, Qt::Key_Return);
        stillOpen = lookup.isVisible();
        if (stillOpen) lookup.cancel();
    });
    const bool confirmed = lookup.run();
    QVERIFY(!stillOpen);
    QVERIFY(confirmed);
    QVERIFY(!picked.isEmpty());
    QCOMPARE(lookup.value(QStringLiteral("spno")), picked);
}

// Esc closes a back-office window as it closes a dialog, but a record being
// edited is asked about first; Esc in a dialog over the window closes the
// dialog alone.
void tst_everydayuse::escClosesAChildWindowAfterTheLeaveCheck() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    logIn(w);
    QPointer<QWidget> screen = w.openChild(QStringLiteral("TForm_splb"));
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* code = screen->findChild<QLineEdit*>(QStringLiteral("edt_bh"));
    auto* name = screen->findChild<QLineEdit*>(QStringLiteral("edt_mc"));
    QTest::keyClicks(code, QStringLiteral("7"));
    name->setText(QStringLiteral("汤类"));
    name->setFocus();

    // A dialog over the window: Esc closes it, the window stays.
    bool dialogGone = false;
    modal::whenShown([&](QWidget* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        dialogGone = !d->isVisible();
    });
    {
        QDialog over(screen);
        over.exec();
    }
    QVERIFY(dialogGone);
    QVERIFY(screen);
    QVERIFY(env.messages.texts().isEmpty());

    // Cancel keeps the window and what was typed.
    env.messages.answers = {msg::Answer::Cancel};
    QTest::keyClick(name, Qt::Key_Escape);
    QApplication::processEvents();
    QCOMPARE(env.messages.texts().size(), 1);
    QVERIFY(screen);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(name->text(), QStringLiteral("汤类"));
    // No: the window closes without saving, asking once.
    env.messages.answers = {msg::Answer::No};
    QTest::keyClick(name, Qt::Key_Escape);
    QTRY_VERIFY(!screen);
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    QCOMPARE(env.messages.texts().size(), 2);
    QCOMPARE(db::query(QStringLiteral("select count(*) from splb_info where lbno='7'")).value(0, 0), QStringLiteral("0"));

    // A window with nothing typed closes at once.
    QPointer<QWidget> units = w.openChild(QStringLiteral("Tform_spdw"));
    QVERIFY(units);
    QTest::keyClick(units->findChild<QLineEdit*>(QStringLiteral("edt_bh")), Qt::Key_Escape);
    QTRY_VERIFY(!units);
    QCOMPARE(env.messages.texts().size(), 2);
}

void tst_everydayuse::theDesktopSaysWhenNoProgramOpensAFile_data() {
    QTest::addColumn<bool>("launcher");       // an xdg-open on the path
    QTest::addColumn<QString>("defaultApp");  // what the desktop names for the type
    QTest::addColumn<bool>("opened");
    QTest::newRow("no launcher") << false << QStringLiteral("calc.desktop") << false;
    QTest::newRow("no program for the type") << true << QString() << false;
    QTest::newRow("a program for the type") << true << QStringLiteral("calc.desktop") << true;
}

// The desktop's launcher starts and reports success even when no program
// takes the file; the file type's default program decides.
void tst_everydayuse::theDesktopSaysWhenNoProgramOpensAFile() {
    QFETCH(bool, launcher);
    QFETCH(QString, defaultApp);
    QFETCH(bool, opened);
    TestEnv env;
    desktop::setOpenFileHook(nullptr);  // the real desktop, with stand-in tools
    QTemporaryDir bin;
    const QString ran = bin.filePath(QStringLiteral("ran"));
    if (launcher) writeScript(bin.filePath(QStringLiteral("xdg-open")), QStringLiteral("echo \"$1\" > '%1'").arg(ran));
    writeScript(bin.filePath(QStringLiteral("xdg-mime")),
                defaultApp.isEmpty() ? QStringLiteral("exit 0") : QStringLiteral("echo %1").arg(defaultApp));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    const QString file = env.path(QStringLiteral("报表.xls"));
    const bool result = desktop::openFile(file);
    qputenv("PATH", oldPath);
    QCOMPARE(result, opened);
    if (opened) {
        auto written = [&] {
            QFile f(ran);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        };
        QTRY_COMPARE(written(), file);
    } else {
        QTest::qWait(100);
        QVERIFY(!QFile::exists(ran));
    }
}

// 帮助 and 导出 with a desktop that opens nothing: the message says where
// the file was saved.
void tst_everydayuse::unopenedFilesAreReportedWithWhereTheyAre() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("1", "凉菜");
    menu::dish("101", "拍黄瓜", "8", "1");
    QStringList handed;
    desktop::setOpenFileHook([&](const QString& p) {
        handed << p;
        return false;
    });
    Tform_main w;
    logIn(w);
    w.findChild<QAction*>(QStringLiteral("SpeedButton8"))->trigger();
    QWidget* dishes = w.openChild(QStringLiteral("Tform_spxx"));
    QVERIFY(dishes);
    auto* exportButton = dishes->findChild<QAbstractButton*>(QStringLiteral("sp_preview"));
    QVERIFY(exportButton);
    exportButton->click();
    QCOMPARE(handed.size(), 2);
    for (const QString& file : handed) QVERIFY(QFile::exists(file));
    // 帮助 shows its text in a window of the program, saying where the file is.
    auto* help = w.findChild<QPlainTextEdit*>(QStringLiteral("helpText"));
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QFile helpFile(handed[0]);
    QVERIFY(helpFile.open(QIODevice::ReadOnly));
    QCOMPARE(help->toPlainText(), QString::fromUtf8(helpFile.readAll()));
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("helpFile"))->text().contains(QDir::toNativeSeparators(handed[0])));
    // The export says where its file was saved.
    const QStringList texts = env.messages.texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains(QDir::toNativeSeparators(handed[1])) && texts[0].contains(QStringLiteral("已保存")),
             qPrintable(texts[0]));
    // 帮助 again brings the same window forward.
    w.findChild<QAction*>(QStringLiteral("SpeedButton8"))->trigger();
    QCOMPARE(w.findChildren<QPlainTextEdit*>(QStringLiteral("helpText")).size(), 1);
}

void tst_everydayuse::qtsOwnButtonsFollowTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("no language (C)") << QLocale::c() << QStringLiteral("取消");
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << QStringLiteral("取消");
    QTest::newRow("a language Qt has no texts for") << QLocale(QLocale::Zulu, QLocale::SouthAfrica)
                                                    << QStringLiteral("取消");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("Abbrechen");
}

void tst_everydayuse::qtsOwnButtonsFollowTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, cancel);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    REQUIRE_INSTALLED(QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")), "Qt's translations (qt6-translations-l10n)");
    if (locale.language() == QLocale::German)
        REQUIRE_INSTALLED(QFile::exists(folder + QStringLiteral("/qtbase_de.qm")), "Qt's German translation (qt6-translations-l10n)");
    QTranslator* t = qttranslations::install(qApp, locale);
    QVERIFY(t);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString shown = box.button(QDialogButtonBox::Cancel)->text();
    QCoreApplication::removeTranslator(t);
    delete t;
    QCOMPARE(shown, cancel);
}

QTEST_MAIN(tst_everydayuse)
#include "tst_everydayuse.moc"
