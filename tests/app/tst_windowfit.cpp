// Every window of the program on a 1024 x 768 and a 1366 x 768 screen: no
// control is shorter than its natural height and no label, button or group
// title is cut off, read from the widgets' geometry after the window opened
// as the program opens it (child windows through the main window, dialogs at
// their own size within the screen). 前台对帐 shows all its columns at
// 1280 x 800, and a child window opens again where it was closed.
#include "app/mainwindow.h"
#include "app/screens.h"
#include "db/db.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/heldsheets.h"
#include "support/login.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace {

// A part of another control (the box of a combo box or date picker, an item
// view's editor or header, a scroll bar): judged with its owner.
bool partOfAnother(const QWidget* w, const QWidget* top) {
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QScrollBar*>(p))
            return true;
        if (qobject_cast<const QAbstractScrollArea*>(p) && !p->inherits("QScrollArea")) return true;
    }
    return false;
}

QString nameOf(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty()) {
        if (auto* l = qobject_cast<const QLabel*>(w)) n = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w)) n = b->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) n = g->title();
    }
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), n);
}

QString size(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// What is cut off or squashed in a window that is on the screen.
QStringList faults(QWidget* top) {
    QStringList out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || partOfAnother(w, top)) continue;
        // A control kept out of sight on purpose (a 1 x 1 default button).
        if (w->width() <= 1 && w->height() <= 1) continue;
        if (qobject_cast<QToolBar*>(w->parentWidget()) && w->inherits("QToolBarExtension")) continue;
        const QString what = nameOf(w);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
            const QFontMetrics fm = l->fontMetrics();
            const QRect cr = l->contentsRect();
            if (l->wordWrap()) {
                if (l->height() < l->heightForWidth(l->width()))
                    out << what + QStringLiteral(" wrapped text cut: ") + size(l->size());
            } else if (cr.width() < fm.horizontalAdvance(l->text()) || cr.height() < fm.height()) {
                out << what + QStringLiteral(" cut: ") + size(l->size()) + QStringLiteral(" for ") +
                           size(QSize(fm.horizontalAdvance(l->text()), fm.height()));
            }
            continue;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty() && g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 16)
                out << what + QStringLiteral(" title cut: ") + size(g->size());
            continue;
        }
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            auto* a = static_cast<QAbstractScrollArea*>(w);
            const int line = a->fontMetrics().lineSpacing() + 2 * a->frameWidth() + 8;
            if (a->height() < line) out << what + QStringLiteral(" lower than a line: ") + size(a->size());
            continue;
        }
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractButton*>(w);
        if (!control) continue;
        const QSize hint = w->sizeHint();
        if (w->height() < hint.height())
            out << what + QStringLiteral(" squashed: ") + size(w->size()) + QStringLiteral(" < ") + size(hint);
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty() && w->width() < hint.width())
            out << what + QStringLiteral(" text cut: ") + size(w->size()) + QStringLiteral(" < ") + size(hint);
    }
    return out;
}

// With TOLVANE_SHOTS naming a folder, a picture of each window as checked
// is left there to be looked at.
void shoot(QWidget* w, const QString& name, const QSize& screen) {
    const QString folder = qEnvironmentVariable("TOLVANE_SHOTS");
    if (folder.isEmpty()) return;
    w->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(folder, name).arg(screen.width()).arg(screen.height()));
}

void logIn(Tform_main& w, const QSize& screen) {
    login::answerAsAdministrator();
    QVERIFY(w.startUp());
    w.showNormal();
    w.setGeometry(QRect(QPoint(0, 0), screen));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

}  // namespace

class tst_windowfit : public QObject {
    Q_OBJECT
private slots:
    void everyWindowFits_data();
    void everyWindowFits();
    void reconciliationShowsAllColumns_data() { testdb::addRows(); }
    void reconciliationShowsAllColumns();
    void childWindowReopensWhereItWas_data() { testdb::addRows(); }
    void childWindowReopensWhereItWas();
};

void tst_windowfit::everyWindowFits_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1366x768") << QSize(1366, 768);
}

void tst_windowfit::everyWindowFits() {
    QFETCH(QSize, screen);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Something to show: two held tables and a day of sales.
    QVERIFY(QDir().mkpath(heldsheets::folderPath()));
    for (int i = 0; i < 2; ++i) {
        heldsheets::HeldSheet held;
        held.state = QStringLiteral("销售");
        held.table = QString::number(8 + i);
        orderline::Line l = orderline::emptyLine();
        l[orderline::Seq] = QStringLiteral("1");
        l[orderline::Name] = QStringLiteral("宫保鸡丁");
        l[orderline::Quantity] = QStringLiteral("2");
        l[orderline::Amount] = QString::number(36 + i * 20.5);
        held.lines = {l};
        QVERIFY(heldsheets::write(heldsheets::folderPath(), held,
                                  QDateTime(QDate::currentDate(), QTime(12, 21 + i * 9, 16))));
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    for (const char* hour : {"11", "12", "18"})
        QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,zje,ys,xj,operid,operdate) "
                                        "values(?,'销售',61,61,61,'1001',?)"),
                         {QStringLiteral("88") + today + QString::fromLatin1(hour) + QStringLiteral("0000"),
                          db::dateText(QDate::currentDate())}));
    Tform_main w;
    logIn(w, screen);
    // The front-desk dialogs belong to a cashier screen.
    Tform_pos pos(&w);
    QStringList failures;
    const QRect area = w.mdiArea()->viewport()->rect();
    for (const QString& name : screens::names()) {
        const screens::Entry* e = screens::find(name);
        if (name == QLatin1String("Tform_pos")) continue;  // the cashier screen fills the screen itself
        QStringList found;
        if (e->kind == screens::Kind::Child) {
            QWidget* s = w.openChild(name);
            if (!s) {
                failures << name + QStringLiteral(": did not open");
                continue;
            }
            // A report shows what it found.
            if (name == QLatin1String("Tform_sd_fx")) {
                if (auto* query = s->findChild<QPushButton*>(QStringLiteral("BitBtn2"))) query->click();
            }
            QApplication::processEvents();
            QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
            // Within the area; a window whose content cannot be narrower (or
            // lower) than the area opens at its minimum, and the area scrolls.
            const QSize least = sub ? sub->minimumSize() : QSize();
            if (!sub || (!area.contains(sub->geometry()) &&
                         !((sub->width() <= area.width() || sub->width() == least.width()) &&
                           (sub->height() <= area.height() || sub->height() == least.height()))))
                found << QStringLiteral("window outside the area: ") + size(sub ? sub->size() : QSize());
            found << faults(s);
            shoot(&w, name, screen);
            env.messages.defaultAnswer = msg::Answer::No;
            sub->close();
            QApplication::processEvents();
        } else {
            std::unique_ptr<QWidget> d(e->make(name.endsWith(QLatin1String("_qt")) || name == QLatin1String("Tform_cp_bz") ||
                                                       name == QLatin1String("Tform_zh") || name == QLatin1String("Tform_gd")
                                                   ? static_cast<QWidget*>(&pos)
                                                   : &w));
            if (!d) continue;
            // A dialog opens at the size it sets itself (or its own wish), within the screen.
            const QSize own = d->testAttribute(Qt::WA_Resized) ? d->size() : d->sizeHint();
            d->resize(own.expandedTo(d->minimumSizeHint()).boundedTo(screen - QSize(0, 40)));
            d->show();
            QApplication::processEvents();
            found << faults(d.get());
            shoot(d.get(), name, screen);
            d->hide();
        }
        for (const QString& f : found) failures << name + QStringLiteral(": ") + f;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void tst_windowfit::reconciliationShowsAllColumns() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    logIn(w, QSize(1280, 800));
    QWidget* s = w.openChild(QStringLiteral("Tform_qtdz"));
    QVERIFY(s);
    QApplication::processEvents();
    const QList<QTableView*> grids = s->findChildren<QTableView*>();
    QVERIFY(!grids.isEmpty());
    for (QTableView* t : grids) {
        if (!t->isVisible()) continue;
        int columns = 0;
        for (int i = 0; i < t->horizontalHeader()->count(); ++i) columns += t->horizontalHeader()->sectionSize(i);
        QVERIFY2(t->viewport()->width() >= columns,
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(t->objectName()).arg(t->viewport()->width()).arg(columns)));
        QVERIFY(!t->horizontalScrollBar()->isVisible());
    }
}

void tst_windowfit::childWindowReopensWhereItWas() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QRect moved(40, 30, 700, 450);
    {
        Tform_main w;
        logIn(w, QSize(1280, 800));
        QVERIFY(w.openChild(QStringLiteral("Tform_spdw")));
        QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        const QRect first = sub->geometry();
        QVERIFY(w.mdiArea()->viewport()->rect().contains(first));
        sub->setGeometry(moved);
        sub->close();
        QApplication::processEvents();
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
    }
    // Another start on this machine: the window comes back where it was left.
    Tform_main w;
    logIn(w, QSize(1280, 800));
    QVERIFY(w.openChild(QStringLiteral("Tform_spdw")));
    QCOMPARE(w.mdiArea()->activeSubWindow()->geometry(), moved);
    w.mdiArea()->activeSubWindow()->close();
    QApplication::processEvents();
    // On a smaller main window it is kept within the area.
    w.setGeometry(0, 0, 600, 400);
    QApplication::processEvents();
    QVERIFY(w.openChild(QStringLiteral("Tform_spdw")));
    QVERIFY(w.mdiArea()->viewport()->rect().contains(w.mdiArea()->activeSubWindow()->geometry()));
}

QTEST_MAIN(tst_windowfit)
#include "tst_windowfit.moc"
