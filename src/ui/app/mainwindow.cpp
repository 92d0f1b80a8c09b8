#include "app/mainwindow.h"

#include "app/accesscodes.h"
#include "app/helptext.h"
#include "app/logindialog.h"
#include "app/machinesettings.h"
#include "app/menutable.h"
#include "app/permissions.h"
#include "app/screens.h"
#include "app/session.h"
#include "app/startup.h"
#include "calendar/lunar.h"
#include "common/databasefiles.h"
#include "common/desktop.h"
#include "common/messages.h"
#include "common/windowplacement.h"
#include "devices/printers.h"
#include "frontdesk/heldsheets.h"
#include "frontdesk/printactions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

Tform_main* g_main = nullptr;

// The client area: child windows over the stretched background picture.
// An Esc no box of the screen took (it travels up to the screen) closes the
// screen's frame.
class EscCloses : public QObject {
public:
    explicit EscCloses(QMdiSubWindow* sub) : QObject(sub), sub_(sub) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            sub_->close();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QMdiSubWindow* sub_;
};

// Remembers where a child window was when it is closed.
class KeepsPlace : public QObject {
public:
    KeepsPlace(QMdiSubWindow* sub, const QString& screenClass) : QObject(sub), sub_(sub), class_(screenClass) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == sub_ && e->type() == QEvent::Close && !sub_->isMinimized() && !sub_->isMaximized())
            placement::remember(class_, sub_->geometry());
        return false;
    }

private:
    QMdiSubWindow* sub_;
    QString class_;
};

class Background : public QMdiArea {
public:
    explicit Background(QWidget* parent) : QMdiArea(parent) {}
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (picture.isNull()) {
            QMdiArea::paintEvent(e);
            return;
        }
        QPainter p(viewport());
        p.drawPixmap(viewport()->rect(), picture);
    }
};

QIcon iconFor(const QString& target) {
    QStyle* s = QApplication::style();
    if (target == QLatin1String("@pos")) return s->standardIcon(QStyle::SP_DialogApplyButton);
    if (target == QLatin1String("@backup")) return s->standardIcon(QStyle::SP_DialogSaveButton);
    if (target == QLatin1String("@help")) return s->standardIcon(QStyle::SP_DialogHelpButton);
    if (target == QLatin1String("@quit")) return s->standardIcon(QStyle::SP_DialogCloseButton);
    if (target == QLatin1String("@kitchenPort")) return s->standardIcon(QStyle::SP_DriveNetIcon);
    if (target == QLatin1String("TForm2")) return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    return s->standardIcon(QStyle::SP_FileDialogContentsView);
}

}  // namespace

Tform_main::Tform_main(QWidget* parent) : QMainWindow(parent) {
    g_main = this;
    setObjectName(QStringLiteral("form_main"));
    setWindowTitle(QStringLiteral("【后台管理系统】"));
    resize(1024, 700);

    QApplication::setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    mdi_ = new Background(this);
    mdi_->setObjectName(QStringLiteral("Image1"));
    // A window larger than the area (on a small screen) is reached by scrolling.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    buildMenu();
    buildToolBar();

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    panel0_ = new QLabel(QStringLiteral(" Tolvane 餐饮收银管理系统"), bar);
    panel0_->setObjectName(QStringLiteral("panel0"));
    panel0_->setFixedWidth(300);
    panel1_ = new QLabel(bar);
    panel1_->setObjectName(QStringLiteral("panel1"));
    panel1_->setFixedWidth(500);
    bar->addWidget(panel0_);
    bar->addWidget(panel1_);
    setStatusBar(bar);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_, &QTimer::timeout, this, &Tform_main::tick);
}

Tform_main::~Tform_main() {
    if (g_main == this) g_main = nullptr;
}

Tform_main* Tform_main::instance() { return g_main; }

void Tform_main::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const menutable::Menu& m : menutable::menus()) {
        const QString caption = QString::fromUtf8(m.caption);
        if (m.items.isEmpty()) {
            // An item of the menu bar itself.
            QAction* a = bar->addAction(caption);
            a->setObjectName(QString::fromUtf8(m.name));
            const QString target = QString::fromUtf8(m.target);
            connect(a, &QAction::triggered, this, [this, target] { run(target); });
            continue;
        }
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QString::fromUtf8(m.name) + QStringLiteral("_menu"));
        menu->menuAction()->setObjectName(QString::fromUtf8(m.name));
        for (const menutable::Item& it : m.items) {
            QAction* a = menu->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QString::fromUtf8(it.name));
            const QString target = QString::fromUtf8(it.target);
            connect(a, &QAction::triggered, this, [this, target] { run(target); });
        }
    }
    resetVisibility();
}

void Tform_main::buildToolBar() {
    auto* tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("ToolBar1"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, tb);
    for (const menutable::Button& b : menutable::buttons()) {
        const QString target = QString::fromUtf8(b.target);
        QAction* a = tb->addAction(iconFor(target), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromUtf8(b.name));
        if (QWidget* w = tb->widgetForAction(a)) w->setObjectName(QString::fromUtf8(b.name));
        connect(a, &QAction::triggered, this, [this, target] { run(target); });
    }
}

// Everything visible as at start: all but the items hidden at start.
void Tform_main::resetVisibility() {
    for (const menutable::Menu& m : menutable::menus()) {
        if (auto* a = findChild<QAction*>(QString::fromUtf8(m.name))) a->setVisible(!m.hiddenAtStart);
        for (const menutable::Item& it : m.items)
            if (auto* a = findChild<QAction*>(QString::fromUtf8(it.name))) a->setVisible(!it.hiddenAtStart);
    }
    for (const menutable::Button& b : menutable::buttons())
        if (auto* a = findChild<QAction*>(QString::fromUtf8(b.name))) a->setVisible(true);
}

// A user other than the administrator sees exactly the captions their list
// holds; a caption that appears in two menus is shown in both.
void Tform_main::permissionPass(const QString& list) {
    for (const menutable::Button& b : menutable::buttons())
        if (auto* a = findChild<QAction*>(QString::fromUtf8(b.name)))
            a->setVisible(permissions::holds(list, QString::fromUtf8(b.caption)));
    for (const menutable::Menu& m : menutable::menus()) {
        if (auto* a = findChild<QAction*>(QString::fromUtf8(m.name)))
            a->setVisible(permissions::holds(list, QString::fromUtf8(m.caption)));
        for (const menutable::Item& it : m.items)
            if (auto* a = findChild<QAction*>(QString::fromUtf8(it.name)))
                a->setVisible(permissions::holds(list, QString::fromUtf8(it.caption)));
    }
}

bool Tform_main::startUp() {
    QString why;
    if (!startup::openDatabase(&why)) {
        msg::warn(QStringLiteral("数据库连接失败，请把数据库放在程序的目录下。"), this);
        return false;
    }
    heldsheets::removeLeftoverWorkFiles(heldsheets::folderPath());  // a crash's half-held tables
    // A till number that is not two characters would share 88 with another till.
    if (const QString problem = startup::tillNumberProblem(); !problem.isEmpty()) msg::warn(problem, this);
    loadBackground();
    showLogin();
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* sc = screen()) setGeometry(sc->availableGeometry());
    showMaximized();
    startClock();
    if (session().loggedIn) {
        startup::afterLogin();
        screens::run(QStringLiteral("Tform_main::afterLogin"), this);
    }
    return true;
}

void Tform_main::loadBackground() {
    bool exists = false;
    const QString path = machine::readFirstLine(QString::fromUtf8(machine::kBackgroundFile), &exists).trimmed();
    if (!exists) {
        machine::writeLine(QString::fromUtf8(machine::kBackgroundFile), QString());
        return;
    }
    if (!path.isEmpty()) setBackground(path);
}

void Tform_main::setBackground(const QString& path) {
    backgroundPath_ = path;
    // Reading the database as a picture would drop SQLite's locks.
    background_ = dbfiles::isDatabaseFile(path) ? QPixmap() : QPixmap(path);
    static_cast<Background*>(mdi_)->picture = background_;
    mdi_->viewport()->update();
}

bool Tform_main::showLogin() {
    Tform_logo dlg(this);
    dlg.exec();
    return session().loggedIn == 1;
}

void Tform_main::applyUser() {
    const QString id = session().operName;
    setWindowTitle(QStringLiteral("Tolvane     操作员：") + id);
    if (id == QLatin1String(permissions::kAdministrator)) {
        // The administrator gets the menu as it was at start.
        resetVisibility();
    } else {
        permissionPass(session().permissions);
    }
    // 添加用户, 数据恢复 and 自动备份设置: the administrator's alone.
    QStringList own{QStringLiteral("N8")};
    for (const menutable::Menu& m : menutable::menus())
        for (const menutable::Item& it : m.items)
            if (it.administratorOnly) own << QString::fromLatin1(it.name);
    for (const QString& name : own)
        if (auto* a = findChild<QAction*>(name)) a->setVisible(id == QLatin1String(permissions::kAdministrator));
}

void Tform_main::startClock() {
    if (session().loggedIn == 0) {
        // Nobody is logged in: the program ends.
        desktop::endProgram();
        return;
    }
    tick();
}

void Tform_main::stopClock() { timer_->stop(); }

bool Tform_main::clockRunning() const { return timer_->isActive(); }

QString Tform_main::clockText() const { return panel1_->text(); }

void Tform_main::tick() {
    if (session().loggedIn == 0) {
        timer_->stop();
        desktop::endProgram();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    panel1_->setText(lunar::clockText(now));
    // Next tick just after the next full second: one repaint a second.
    timer_->start(1000 - now.time().msec() + 5);
}

void Tform_main::run(const QString& target) {
    if (target == QLatin1String("@background")) chooseBackground();
    else if (target == QLatin1String("@switchUser")) switchUser();
    else if (target == QLatin1String("@backup")) screens::run(QStringLiteral("Tform_main::backup"), this);
    else if (target == QLatin1String("@restore")) screens::run(QStringLiteral("Tform_main::restore"), this);
    else if (target == QLatin1String("@kitchenPort")) checkKitchenPort();
    else if (target == QLatin1String("@help")) showHelp();
    else if (target == QLatin1String("@quit")) close();
    else if (target == QLatin1String("@pos")) openCashier();
    else if (target == QLatin1String("@salesPurge")) salesPurge();
    else if (target == QLatin1String("@cascade")) mdi_->cascadeSubWindows();
    else if (target == QLatin1String("@minimizeAll")) {
        for (QMdiSubWindow* w : mdi_->subWindowList()) w->showMinimized();
    } else if (target == QLatin1String("@tileSideBySide")) tile(true);
    else if (target == QLatin1String("@tileStacked")) tile(false);
    else {
        const screens::Entry* e = screens::find(target);
        if (!e) return;  // a screen that is not built yet opens nothing
        if (e->kind == screens::Kind::Child) openChild(target);
        else runModal(target);
    }
}

QWidget* Tform_main::openChild(const QString& className) {
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->widget() && w->widget()->property("screenClass").toString() == className) {
            if (w->isMinimized()) w->showNormal();
            mdi_->setActiveSubWindow(w);
            w->raise();
            return w->widget();
        }
    }
    const screens::Entry* e = screens::find(className);
    if (!e) return nullptr;
    QWidget* screen = e->make(nullptr);
    if (!screen) return nullptr;
    screen->setProperty("screenClass", className);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = mdi_->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    // Closing the screen closes (and destroys) its frame.
    connect(screen, &QObject::destroyed, sub, [sub] { sub->close(); });
    // Esc closes the window as it closes a dialog; the window's own close
    // (a record editor's leave question) still decides. A dialog of its own
    // is a window of its own: Esc there stays that dialog's.
    screen->installEventFilter(new EscCloses(sub));
    // Its size and place are kept for the next opening on this machine.
    sub->installEventFilter(new KeepsPlace(sub, className));
    // The box the screen chose to start in keeps the focus (the frame would
    // give it to the first button).
    const QPointer<QWidget> start = screen->focusWidget();
    screen->show();
    // No control is ever squashed below its natural height: the window is
    // never made smaller than its content's minimum.
    sub->setMinimumSize(sub->minimumSizeHint());
    sub->setGeometry(placeChild(sub));
    sub->show();
    mdi_->setActiveSubWindow(sub);
    if (start && screen->isAncestorOf(start)) start->setFocus(Qt::OtherFocusReason);
    return screen;
}

// Where a new child window goes: where and as large as it was when last
// closed on this machine; otherwise sized to its content (a list at least
// 600 high, a chart 900 x 600), one title bar below and right of the last window opened, back
// at the top left when it would leave the area. Always within the area.
QRect Tform_main::placeChild(QMdiSubWindow* sub) const {
    const QRect area = mdi_->viewport()->rect();
    const QString screenClass = sub->widget() ? sub->widget()->property("screenClass").toString() : QString();
    const QRect kept = screenClass.isEmpty() ? QRect() : placement::remembered(screenClass);
    if (kept.isValid()) return placement::within(kept, area);
    QSize size = sub->sizeHint();
    if (QWidget* screen = sub->widget()) {
        // The frame around the screen, and the screen's own wish.
        const QSize frame = sub->sizeHint() - screen->sizeHint();
        size = placement::naturalSize(screen) + frame;
        if (placement::holdsList(screen)) size.setHeight(qMax(size.height(), 600));
        if (placement::holdsChart(screen)) size.setWidth(qMax(size.width(), 900));
    }
    size = size.expandedTo(sub->minimumSizeHint());
    if (!area.isEmpty()) size = size.boundedTo(area.size());
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 4;
    QPoint at(0, 0);
    QMdiSubWindow* last = nullptr;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (w != sub && w->isVisible() && !w->isMinimized() && !w->isMaximized()) last = w;
    if (last) at = last->geometry().topLeft() + QPoint(step, step);
    if (at.x() < 0 || at.y() < 0 || at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
        at = QPoint(0, 0);
    return QRect(at, size);
}

void Tform_main::runModal(const QString& className) {
    const screens::Entry* e = screens::find(className);
    if (!e) return;
    if (e->kind == screens::Kind::Window) {
        static QHash<QString, QPointer<QWidget>> kept;
        QPointer<QWidget>& w = kept[className];
        if (!w) w = e->make(this);
        if (w) {
            w->show();
            w->raise();
            w->activateWindow();
        }
        return;
    }
    QWidget* w = e->make(this);
    if (!w) return;
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        delete d;
    } else {
        w->setWindowModality(Qt::ApplicationModal);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
}

void Tform_main::openCashier() {
    if (!screens::find(QStringLiteral("Tform_pos"))) return;
    stopClock();
    runModal(QStringLiteral("Tform_pos"));
    startClock();
}

void Tform_main::chooseBackground() {
    QString path;
    if (!msg::openFile(QStringLiteral("背景图片设置"), QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*)"),
                       &path, this))
        return;
    QString why;
    if (!machine::writeLine(QString::fromUtf8(machine::kBackgroundFile), path, &why)) {
        msg::error(why, this);
        return;
    }
    setBackground(path);
    update();
}

void Tform_main::switchUser() {
    // A failed attempt or 退出 ends the program at the clock's next tick.
    if (!showLogin()) {
        if (clockRunning()) desktop::endProgram();
        return;
    }
    screens::run(QStringLiteral("Tform_main::afterLogin"), this);
}

void Tform_main::checkKitchenPort() { printactions::testKitchenPrinter(this, devices::kitchenTarget()); }

void Tform_main::showHelp() {
    const QString path = machine::filePath(QString::fromUtf8(machine::kHelpFile));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        msg::error(f.errorString(), this);
        return;
    }
    f.write(helptext::text().toUtf8());
    if (!f.commit()) {
        msg::error(f.errorString(), this);
        return;
    }
    if (!desktop::openFile(path)) showHelpWindow(path);
}

// With no program to open the help file, the program shows the text itself,
// in a child window like the others (one at a time).
void Tform_main::showHelpWindow(const QString& path) {
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->widget() && w->widget()->objectName() == QLatin1String("form_help")) {
            if (w->isMinimized()) w->showNormal();
            mdi_->setActiveSubWindow(w);
            return;
        }
    }
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("form_help"));
    screen->setWindowTitle(QStringLiteral("帮助"));
    screen->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(screen);
    auto* where = new QLabel(QStringLiteral("帮助已保存为 %1").arg(QDir::toNativeSeparators(path)), screen);
    where->setObjectName(QStringLiteral("helpFile"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    auto* text = new QPlainTextEdit(screen);
    text->setObjectName(QStringLiteral("helpText"));
    text->setReadOnly(true);
    text->setPlainText(helptext::text());
    layout->addWidget(where);
    layout->addWidget(text, 1);
    QMdiSubWindow* sub = mdi_->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(screen, &QObject::destroyed, sub, [sub] { sub->close(); });
    screen->installEventFilter(new EscCloses(sub));
    const QRect area = mdi_->viewport()->rect();
    const int width = text->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 90;
    sub->setGeometry(QRect(QPoint(0, 0), QSize(width, area.height() * 9 / 10).boundedTo(area.size())));
    sub->show();
    mdi_->setActiveSubWindow(sub);
    text->setFocus();
}

void Tform_main::salesPurge() {
    QString code;
    if (!msg::input(QStringLiteral("输入密码，如果您不知道密码请在帮助里查。"), QStringLiteral("密码："), &code, true, this))
        return;
    if (!accesscodes::check(accesscodes::Code::SalesPurge, code)) return;
    runModal(QStringLiteral("TForm_del"));
}

void Tform_main::tile(bool sideBySide) {
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible()) list << w;
    if (list.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = list[i];
        if (w->isMaximized()) w->showNormal();
        if (sideBySide) {
            const int width = area.width() / n;
            w->setGeometry(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / n;
            w->setGeometry(0, i * height, area.width(), height);
        }
    }
}

void Tform_main::closeEvent(QCloseEvent* e) {
    if (msg::yesNo(QStringLiteral("您是否要退出该系统？"), this) == msg::Answer::Yes) {
        e->accept();
        desktop::endProgram();
    } else {
        e->ignore();
    }
}
