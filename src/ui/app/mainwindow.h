#pragma once
// The main window: menu, tool bar, status-bar clock, background picture, the
// child windows of the back office, and the login.
#include <QMainWindow>
#include <QPixmap>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QAction;

class Tform_main : public QMainWindow {
    Q_OBJECT
public:
    explicit Tform_main(QWidget* parent = nullptr);
    ~Tform_main() override;

    // The one main window of the process (nullptr before it exists).
    static Tform_main* instance();

    // Start-up: opens the database, upgrades, background, login, clock.
    // Returns false when the database could not be opened.
    bool startUp();

    // Runs a command or opens a screen by the target names of the menu table.
    void run(const QString& target);
    // Opens a child screen (one instance, brought forward when open).
    QWidget* openChild(const QString& className);
    // Runs a modal screen and destroys it.
    void runModal(const QString& className);

    // Shows the login dialog modally. True when a user logged in.
    bool showLogin();
    // After a successful login: caption, permission pass, 添加用户.
    void applyUser();

    // The clock: stopped while the cashier screen is open. Starting it with
    // nobody logged in ends the program.
    void startClock();
    void stopClock();
    bool clockRunning() const;
    QString clockText() const;

    QMdiArea* mdiArea() const { return mdi_; }
    QString backgroundPath() const { return backgroundPath_; }
    bool hasBackground() const { return !background_.isNull(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenu();
    void buildToolBar();
    void loadBackground();
    void setBackground(const QString& path);
    void tick();
    void resetVisibility();
    void permissionPass(const QString& list);
    void chooseBackground();
    void switchUser();
    void checkKitchenPort();
    void showHelp();
    void showHelpWindow(const QString& path);
    void salesPurge();
    void openCashier();
    void tile(bool sideBySide);
    QRect placeChild(QMdiSubWindow* sub) const;

    QMdiArea* mdi_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    QTimer* timer_ = nullptr;
    QPixmap background_;
    QString backgroundPath_;
};
