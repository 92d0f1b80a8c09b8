// A ring-up as the cashier sees it: the real program (the tolvane executable)
// on an X display, its cashier screen driven by key events sent through the
// XTEST extension, each ring-up timed from the Enter key to the frame that
// shows its result (the window's last paint of the ring-up, seen through the
// DAMAGE extension). Sheets of 0, 200 and 400 lines on a menu of 2,000 dishes;
// beside each, the same ring-up through the screen offscreen in this process
// (the screen's own work without the display). Prints p50 and p99.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build-tests/bench/bench_window [tolvane] [--runs N]
//
// The executable defaults to ../src/tolvane beside this program's folder.
#include "db/db.h"
#include "frontdesk/cashierscreen.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// 2000 dishes spread over 30 categories by dishNo.
constexpr int kCategories = 30;
constexpr int kDishes = 2000;
using Clock = std::chrono::steady_clock;

// The category number followed by the index in four digits: i 45 gives category 16 and 160045, i
// 1999 gives 201999.
QString dishNo(int i) {
    return QString::number(i % kCategories + 1) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}

bool makeMenu() {
    // One transaction around every insert of the menu.
    db::Transaction tx;
    for (int c = 1; c <= kCategories; ++c)
        db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf) values(?,?,?,?)"),
                 {QString::number(c), QStringLiteral("类别%1").arg(c), c % 2 ? "1" : "0", "0"});
    const QString today = db::dateText(QDate::currentDate());
    const QString later = db::dateText(QDate::currentDate().addDays(30));
    for (int i = 0; i < kDishes; ++i) {
        const QString spno = dishNo(i);
        db::exec(QStringLiteral("insert into spxx_info(spno,spmc,sj,jj,lbno,tiaoma,tc) values(?,?,?,?,?,?,?)"),
                 {spno, QStringLiteral("菜品%1号").arg(i), QString::number(10 + i % 50) + ".5", "4",
                  QString::number(i % kCategories + 1), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')), "0"});
        // Every tenth dish, 200 in all, gets a row under D0001 and one under H0001, running from
        // today for 30 days.
        if (i % 10 == 0) {
            db::exec(QStringLiteral("insert into tjd_pos(sheetno,spno,sptj,ksdate,jsdate) values(?,?,?,?,?)"),
                     {"D0001", spno, "9", today, later});
            db::exec(QStringLiteral("insert into tjd_pos(sheetno,spno,sptj,ksdate,jsdate) values(?,?,?,?,?)"),
                     {"H0001", spno, "8", today, later});
        }
    }
    for (int c = 1; c <= kCategories; ++c)
        db::exec(QStringLiteral("insert into lbjf(lbno,jfbl) values(?,?)"), {QString::number(c), "2"});
    // makeMenu succeeds only if the commit does.
    return tx.commit();
}

// -1 marks a figure not measured; cell prints it as -.
struct Figures {
    double p50 = -1, p99 = -1;
};

// Nearest rank on the sorted copy: index p × (n − 1) rounded. For 200 values p50 is index 100
// (99.5 rounded up) and p99 index 197 (197.01).
Figures percentiles(std::vector<double> us) {
    Figures f;
    // No values leave both figures at -1.
    if (us.empty()) return f;
    std::sort(us.begin(), us.end());
    auto at = [&](double p) { return us[std::min(us.size() - 1, size_t(p * double(us.size() - 1) + 0.5))]; };
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    return f;
}

// ---- Offscreen: the screen in this process --------------------------------

Figures offscreen(int lines, int runs) {
    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    // The sheet is filled directly through sheet().enter, not through the entry box, and without
    // timing.
    for (int i = 0; i < lines; ++i) pos->sheet().enter(dishNo(i * 7), QStringLiteral("1"), false, QDate::currentDate());
    pos->Recalc();
    QApplication::processEvents();
    auto* entry = pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno"));
    std::vector<double> us;
    for (int n = 0; n < runs; ++n) {
        // Dish (n × 13) mod 2000 varies the dish between runs: run 200 gives dish 600.
        entry->setText(dishNo((n * 13) % kDishes));
        // The text change's events are handled before t0, so only enterDish and what it posts are
        // timed.
        QApplication::processEvents();
        const auto t0 = Clock::now();
        const bool added = pos->enterDish();
        QApplication::processEvents();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // A ring-up that adds no line ends the measurement with both figures -1.
        if (!added) return {};
        // The added line is removed and the sheet recalculated outside the timing, so each run
        // starts from the same number of lines.
        pos->sheet().removeLine(pos->sheet().lineCount() - 1);
        pos->Recalc();
        QApplication::processEvents();
    }
    pos->sheet().clear();
    return percentiles(us);
}

// ---- The real window ------------------------------------------------------

class Display {
public:
    bool trace = false;  // TOLVANE_BENCH_TRACE: each ring-up's painted rectangles on stderr

    // False when there is no display or it lacks XTEST, which sends the input, or DAMAGE, which
    // reports the paints.
    bool open() {
        // A window that went away with the program is no reason to stop.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return false;
        int major = 0, minor = 0, ev = 0, err = 0;
        if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) return false;
        // damageEvent_ is the extension's first event code; a paint arrives as damageEvent_ +
        // XDamageNotify.
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &err)) return false;
        return true;
    }
    ~Display() {
        if (damage_) XDamageDestroy(dpy_, damage_);
        if (dpy_) XCloseDisplay(dpy_);
    }

    // A top-level window whose name starts with `prefix`, or 0.
    Window find(const QString& prefix) {
        // Only direct children of the root that are viewable are examined, by the name that name()
        // reads.
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned int n = 0;
        Window found = 0;
        if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) return 0;
        for (unsigned int i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable) continue;
            if (name(children[i]).startsWith(prefix)) found = children[i];
        }
        // XQueryTree's list of children is freed here, whether or not a window was found.
        if (children) XFree(children);
        return found;
    }
    // Polls find every 20 ms until ms have passed; 0 when the window never appears.
    Window waitFor(const QString& prefix, int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            if (Window w = find(prefix)) return w;
            QThread::msleep(20);
        }
        return 0;
    }
    QRect geometry(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy_, w, &a);
        int x = 0, y = 0;
        Window child;
        // XGetWindowAttributes gives x and y relative to the parent, so the position is taken
        // relative to the root.
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
        return QRect(x, y, a.width, a.height);
    }
    void focus(Window w) {
        // XSync makes the focus change reach the server before the keys that follow it.
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XSync(dpy_, False);
    }
    void click(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        // Button 1 pressed and released at the point just moved to.
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
    }
    void pointer(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XSync(dpy_, False);
    }
    void press(KeySym sym, bool down) {
        // The keycode comes from the server's current keymap; XFlush sends the event without
        // waiting for the server.
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), down, CurrentTime);
        XFlush(dpy_);
    }
    void key(KeySym sym, KeySym modifier = NoSymbol) {
        // The modifier is held around the key, as for Shift with ISO_Left_Tab.
        if (modifier != NoSymbol) press(modifier, true);
        press(sym, true);
        press(sym, false);
        if (modifier != NoSymbol) press(modifier, false);
    }
    void type(const QString& digits) {
        // XK_0 to XK_9 are consecutive, so '7' gives XK_0 + 7; only digits, as dishNo gives, are
        // meant.
        for (QChar c : digits) key(XK_0 + (c.unicode() - '0'));
    }
    void watch(Window w) {
        // Only one window is watched at a time; a new watch replaces the old damage object.
        if (damage_) XDamageDestroy(dpy_, damage_);
        // Raw rectangles report every paint, not only those that grow the damaged region.
        damage_ = XDamageCreate(dpy_, w, XDamageReportRawRectangles);
        XSync(dpy_, False);
        // Events queued before the watch are dropped, so settle sees only later paints.
        drain();
    }
    // Waits until the watched window has not been painted for quietMs (at
    // most capMs); the moment of the last paint seen, or of the call.
    Clock::time_point settle(int quietMs, int capMs = 3000) {
        const auto start = Clock::now();
        auto last = start;
        bool any = false;
        while (true) {
            const auto now = Clock::now();
            // The quiet period counts from the last paint seen, or from the call while there has
            // been none.
            const auto quietEnd = (any ? last : start) + std::chrono::milliseconds(quietMs);
            // settle(60) after Enter returns once 60 ms pass without a paint, or after capMs in
            // all.
            if (now >= quietEnd || now - start > std::chrono::milliseconds(capMs)) break;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            // Sleeps on the connection at most until the quiet period would end; the extra 1 ms
            // covers the rounding down to whole milliseconds.
            const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(quietEnd - now).count()) + 1;
            // Events Xlib has already queued are not on the socket any more, so poll waits only
            // when the queue is empty.
            if (!XPending(dpy_)) poll(&p, 1, wait);
            // Every event taken in this pass gets the same time, the moment they were seen.
            const auto seen = Clock::now();
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == damageEvent_ + XDamageNotify) {
                    last = seen;
                    any = true;
                    if (trace) {
                        const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                        std::fprintf(stderr, "  %.3f ms: %dx%d+%d+%d\n",
                                     std::chrono::duration<double, std::milli>(seen - start).count(), d->area.width,
                                     d->area.height, d->area.x, d->area.y);
                    }
                }
            }
        }
        // With no paint at all, the call's own time is returned, so a ring-up that painted nothing
        // measures close to 0.
        return any ? last : start;
    }

private:
    void drain() {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }
    QString name(Window w) {
        // The name is read from _NET_WM_NAME as UTF-8; a window without it has an empty name.
        Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
        Atom netName = XInternAtom(dpy_, "_NET_WM_NAME", False);
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        QString out;
        // Reads at most 1024 units of 32 bits, 4096 bytes, of the name.
        if (XGetWindowProperty(dpy_, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
                Success &&
            data) {
            out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
            XFree(data);
        }
        return out;
    }
    ::Display* dpy_ = nullptr;
    int damageEvent_ = 0;
    Damage damage_ = 0;
};

// error is set for every sheet size at once when the real run cannot go on.
struct RealRun {
    Figures figures;
    QString error;
};

// Rings up `lines` dishes, then times `runs` ring-ups, each taken off again
// (Delete in the order grid, which asks nothing) before the next.
std::vector<RealRun> realWindow(const QString& program, const QList<int>& sizes, int runs) {
    std::vector<RealRun> out(size_t(sizes.size()));
    // Returns out with every entry's error set and its figures left at -1.
    auto fail = [&](const QString& why) {
        for (RealRun& r : out) r.error = why;
        return out;
    };
    Display x;
    if (!x.open()) return fail(QStringLiteral("no X display with XTEST and DAMAGE (run under xvfb-run)"));
    QProcess tolvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The two Qt settings this process gave itself are taken out, so the program uses the X
    // display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    tolvane.setProcessEnvironment(env);
    tolvane.setWorkingDirectory(QDir::currentPath());
    tolvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tolvane.start(program, {});
    if (!tolvane.waitForStarted(5000)) return fail(QStringLiteral("cannot start ") + program);
    // terminate, then kill if the program has not ended within 3 s.
    auto stop = [&] {
        tolvane.terminate();
        if (!tolvane.waitForFinished(3000)) tolvane.kill();
        tolvane.waitForFinished(3000);
    };

    // Log in as 1001 (empty password; the password box has the focus).
    const Window login = x.waitFor(QStringLiteral("身份验证"), 20000);
    if (!login) {
        stop();
        return fail(QStringLiteral("no login window"));
    }
    QThread::msleep(300);
    x.focus(login);
    x.key(XK_Return);
    const Window main = x.waitFor(QStringLiteral("【后台管理系统】"), 10000);
    if (!main) {
        stop();
        return fail(QStringLiteral("no main window"));
    }
    QThread::msleep(500);
    // 收银 is the first button of the tool bar under the menu bar.
    const QRect mg = x.geometry(main);
    Window pos = 0;
    // Clicks 30 px in from the main window's left edge, from 28 to 106 px down in steps of 6,
    // until the cashier screen appears: at most 14 tries of 400 ms each.
    for (int y = 28; y < 110 && !pos; y += 6) {
        x.click(mg.x() + 30, mg.y() + y);
        pos = x.waitFor(QStringLiteral("【前台营业】"), 400);
    }
    if (!pos) {
        stop();
        return fail(QStringLiteral("the cashier screen did not open"));
    }
    QThread::msleep(500);
    const QRect pg = x.geometry(pos);
    x.pointer(pg.x() + 2, pg.bottom() - 2);  // out of the way of the grid and the pads
    x.focus(pos);
    // The screen's first paints are let finish before anything is measured.
    x.watch(pos);
    x.settle(200);

    int shown = 0;  // lines on the sheet
    int n = 0;
    for (int s = 0; s < sizes.size(); ++s) {
        while (shown < sizes[s]) {
            x.type(dishNo(shown * 7));
            x.key(XK_Return);
            x.settle(15);
            ++shown;
        }
        x.settle(300);
        std::vector<double> us;
        for (int r = 0; r < runs; ++r) {
            // n runs on across the sizes, so each size rings up different dishes.
            x.type(dishNo((n++ * 13) % kDishes));
            // The typed digits are let paint first, so their paints fall outside the timing.
            x.settle(40);
            // Traces only the first three ring-ups of each size.
            x.trace = qEnvironmentVariableIsSet("TOLVANE_BENCH_TRACE") && r < 3;
            const auto t0 = Clock::now();
            x.key(XK_Return);
            // t1 is the last paint before 60 ms of quiet; the 60 ms themselves are not in the
            // figure.
            const auto t1 = x.settle(60);
            x.trace = false;
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            // Off again: into the grid, Delete, back to the entry box.
            x.key(XK_ISO_Left_Tab, XK_Shift_L);
            x.key(XK_Delete);
            x.key(XK_Tab);
            x.settle(40);
        }
        out[size_t(s)].figures = percentiles(us);
    }
    stop();
    return out;
}

// Microseconds printed as milliseconds with two decimals; -1 as -.
QString cell(double us) { return us < 0 ? QStringLiteral("-") : QString::number(us / 1000.0, 'f', 2); }

}  // namespace

int main(int argc, char** argv) {
    // DISPLAY is kept aside here and set again before the real program is started.
    const QByteArray display = qgetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 1);
    QApplication app(argc, argv);
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/tolvane"));
    int runs = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // --runs N, at least 1; any other argument is taken as the program's path.
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = qMax(1, args[++i].toInt());
        else program = QFileInfo(args[i]).absoluteFilePath();
    }

    TestEnv env;  // data and configuration folders of their own, for both programs
    TestDb tdb;
    // The menu is written to the database that both runs use.
    if (!tdb.start() || !makeMenu()) {
        std::fprintf(stderr, "cannot make the store database\n");
        return 1;
    }
    const QList<int> sizes{0, 200, 400};
    std::vector<Figures> off;
    for (int lines : sizes) off.push_back(offscreen(lines, runs));
    // The offscreen runs are done; the database is closed before the real program starts.
    db::close();

    if (!display.isEmpty()) qputenv("DISPLAY", display);
    const std::vector<RealRun> real = realWindow(program, sizes, runs);

    std::printf("Ring-up on the cashier screen, Enter to the frame that shows it (ms, %d ring-ups each)\n", runs);
    std::printf("%-14s %12s %12s   %12s %12s\n", "sheet", "window p50", "window p99", "offscreen p50", "offscreen p99");
    for (int s = 0; s < sizes.size(); ++s) {
        const RealRun& r = real[size_t(s)];
        std::printf("%-14s %12s %12s   %12s %12s\n", qPrintable(QStringLiteral("%1 lines").arg(sizes[s])),
                    qPrintable(cell(r.figures.p50)), qPrintable(cell(r.figures.p99)),
                    qPrintable(cell(off[size_t(s)].p50)), qPrintable(cell(off[size_t(s)].p99)));
    }
    // Every entry carries the same error, so the first tells; the table is printed first, with -
    // in the window columns.
    if (!real.empty() && !real[0].error.isEmpty()) {
        std::printf("real window: %s\n", qPrintable(real[0].error));
        return 1;
    }
    return 0;
}
