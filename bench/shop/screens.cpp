// The windows on the benchmark shop (offscreen, shown, painted): opening
// 前台设置 with the process's resident memory before and after, and ringing
// up a dish on a 200-line sheet through the cashier screen against the core
// alone (lookup, add, recalculation). Kept small: only the window classes and
// their entry points are named here.
#include "db/db.h"
#include "frontdesk/ordersheet.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/frontdesksettings.h"
#include "sections.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace benchshop {

namespace {

double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The most the process has held resident so far.
double peakMb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    double kb = 0;
    while (in >> key)
        if (key == "VmHWM:" && in >> kb) break;
    return kb / 1024.0;
}

void paint(QWidget* w) {
    w->repaint();
    QApplication::processEvents();
}

Figure openSettings() {
    Figure f;
    f.what = "Opening 前台设置";
    f.engine = db::engine() == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
    f.goal = "< 50 ms, no growth";
    QApplication::processEvents();
    const double before = residentMb();
    double afterFirst = 0;
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<Tform_qtsz> w;
        f.program.us.push_back(timeUs([&] {
            w = std::make_unique<Tform_qtsz>();
            w->show();
            paint(w.get());
        }));
        w.reset();
        QApplication::processEvents();
        if (i == 0) afterFirst = residentMb();
    }
    char note[220];
    std::snprintf(note, sizeof note,
                  "first open %.0f ms; resident memory +%.0f MB after the first open, +%.0f MB after 20 (peak %.0f MB, %.0f MB before)",
                  f.program.us.front() / 1000.0, afterFirst - before, residentMb() - before, peakMb(), before);
    f.note = note;
    return f;
}

Figure ringUp() {
    Figure f;
    f.what = "Ring up a dish on a 200-line sheet (screen vs core)";
    f.engine = db::engine() == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
    f.goal = "screen p99 < 2 ms";
    const db::Result menu = db::query(QStringLiteral("select spno from spxx_info where tc='0' order by spno"));
    const QDate today = QDate::currentDate();
    auto code = [&](int i) { return menu.value((i * 13) % menu.size(), 0); };

    frontdesk::OrderSheet core;
    for (int i = 0; i < 200; ++i) core.enter(code(i * 7), QStringLiteral("1"), false, today);
    pricing::Context ctx;
    ctx.member = true;

    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    for (int i = 0; i < 200; ++i) pos->sheet().enter(code(i * 7), QStringLiteral("1"), false, today);
    pos->Recalc();
    paint(pos.get());
    auto* entry = pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno"));
    long failures = 0;
    for (int n = 0; n < 600 && entry; ++n) {
        entry->setText(code(n));  // as typed: the pads follow
        QApplication::processEvents();
        bool added = false;
        f.program.us.push_back(timeUs([&] {
            added = pos->enterDish();
            QApplication::processEvents();  // the grid repaints
        }));
        if (!added) ++failures;
        pos->sheet().removeLine(pos->sheet().lineCount() - 1);
        pos->sheetChanged();  // the grid follows, so each ring-up adds a row
        QApplication::processEvents();

        f.bare.us.push_back(timeUs([&] {
            if (core.enter(code(n), QStringLiteral("1"), false, today) != frontdesk::Entry::Added) ++failures;
            const pricing::Totals t = core.recalc(ctx);
            if (t.lineCount == 0) ++failures;
        }));
        core.removeLine(core.lineCount() - 1);
    }
    pos->sheet().clear();
    f.note = "\"bare\" here is the core alone (OrderSheet::enter + recalc, which prices the lines changed since the last one)";
    if (!entry || failures) f.note += "; SOME RING-UPS FAILED";
    return f;
}

}  // namespace

std::vector<Figure> screens() { return {openSettings(), ringUp()}; }

}  // namespace benchshop
