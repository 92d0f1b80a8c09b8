#include "app/screens.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "calendar/calendarwindow.h"
#include "catalog/categorywindow.h"
#include "catalog/componentlookup.h"
#include "catalog/dishlookup.h"
#include "catalog/dishwindow.h"
#include "catalog/setmealwindow.h"
#include "catalog/unitwindow.h"
#include "exchange/exchangewindow.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/dishremarks.h"
#include "frontdesk/frontdesksettings.h"
#include "frontdesk/holdwindow.h"
#include "frontdesk/keyhelp.h"
#include "frontdesk/membercarddialog.h"
#include "frontdesk/prepaidcarddialog.h"
#include "frontdesk/receipthistorydialog.h"
#include "frontdesk/setmealpicker.h"
#include "frontdesk/tablenumberdialog.h"
#include "frontdesk/waiterpicker.h"
#include "reports/cashierreconciliationwindow.h"
#include "reports/categorysaleswindow.h"
#include "reports/dishsummarywindow.h"
#include "reports/timeslotwindow.h"
#include "reports/waitersaleswindow.h"

#include <QDialog>
#include <QHash>
#include <QLineEdit>

namespace screens {

namespace {
QHash<QString, Entry>& table() {
    static QHash<QString, Entry> t;
    return t;
}
QHash<QString, Action>& actions() {
    static QHash<QString, Action> t;
    return t;
}
// The cashier screen a front-desk picker works on: its opener.
Tform_pos* cashier(QWidget* opener) { return qobject_cast<Tform_pos*>(opener); }
}  // namespace

void add(const QString& className, Kind kind, Factory make) { table().insert(className, Entry{kind, std::move(make)}); }

const Entry* find(const QString& className) {
    registerAll();
    auto it = table().constFind(className);
    return it == table().constEnd() ? nullptr : &it.value();
}

bool exec(const QString& className, QWidget* opener) {
    const Entry* e = find(className);
    if (!e || e->kind != Kind::Modal) return false;
    QWidget* w = e->make(opener);
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    return true;
}

void addAction(const QString& name, Action run) { actions().insert(name, std::move(run)); }

bool run(const QString& name, QWidget* from) {
    registerAll();
    auto it = actions().constFind(name);
    return it != actions().constEnd() && it.value()(from);
}

QWidget* mainWindow() { return Tform_main::instance(); }

void registerAll() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each subsystem's screens are added here as they are built, e.g.
    //   add("Tform_pos", Kind::Modal, [](QWidget* p) { return new Tform_pos(p); });
    add("TForm_splb", Kind::Child, [](QWidget* p) { return new TForm_splb(p); });
    add("Tform_qtdz", Kind::Child, [](QWidget* p) { return new Tform_qtdz(p); });
    add("Tform_lbxs_tj", Kind::Child, [](QWidget* p) { return new Tform_lbxs_tj(p); });
    add("Tform_ywy_tj", Kind::Child, [](QWidget* p) { return new Tform_ywy_tj(p); });
    add("Tform_lshz_cx", Kind::Child, [](QWidget* p) { return new Tform_lshz_cx(p); });
    add("Tform_sd_fx", Kind::Child, [](QWidget* p) { return new Tform_sd_fx(p); });
    // The dish lookup for a dish-number box: the chosen dish's number goes in.
    addAction("Tform_sp_cx::pickNumberInto", [](QWidget* from) {
        auto* box = qobject_cast<QLineEdit*>(from);
        if (!box) return false;
        Tform_sp_cx d(box->window());
        if (!d.run()) return false;
        box->setText(d.value(QStringLiteral("spno")).trimmed());
        return true;
    });
    add("Tform_spdw", Kind::Child, [](QWidget* p) { return new Tform_spdw(p); });
    add("Tform_spxx", Kind::Child, [](QWidget* p) { return new Tform_spxx(p); });
    add("Tform_tcxx", Kind::Child, [](QWidget* p) { return new Tform_tcxx(p); });
    add("Tform_cf_cx", Kind::Modal, [](QWidget* p) {
        // Opened from a set-meal window, to which it adds the chosen dishes.
        auto* picker = new Tform_cf_cx(qobject_cast<Tform_tcxx*>(p), p);
        picker->search();
        return picker;
    });
    add("Tform_pos", Kind::Modal, [](QWidget* p) { return new Tform_pos(p); });
    add("Tform_qtsz", Kind::Child, [](QWidget* p) { return new Tform_qtsz(p); });
    add("Tform_help", Kind::Modal, [](QWidget* p) { return new Tform_help(p); });
    add("Tform_czk_qt", Kind::Modal, [](QWidget* p) { return new Tform_czk_qt(p); });
    add("TForm2", Kind::Child, [](QWidget* p) { return new TForm2(p); });
    add("Tform_xz", Kind::Modal, [](QWidget* p) {
        auto* w = new Tform_xz(p);
        // Opened from the cashier screen, the exchange rebuilds its category pad.
        if (auto* pos = qobject_cast<Tform_pos*>(p))
            w->setStripRebuilder([pos](const exchange::CategoryRows& rows) { pos->rebuildCategoryPad(rows); });
        return w;
    });
    add("Tform_lscx", Kind::Modal, [](QWidget* p) {
        // Opened from the cashier screen: its copy of the front-desk settings.
        if (auto* pos = qobject_cast<Tform_pos*>(p)) return new Tform_lscx(pos->settings(), p);
        return new Tform_lscx(p);
    });

    // The pickers of the cashier screen, opened over it.
    add("Tform_hyk_qt", Kind::Modal, [](QWidget* p) { return new Tform_hyk_qt(cashier(p), p); });
    add("Tform_cp_bz", Kind::Modal, [](QWidget* p) { return new Tform_cp_bz(cashier(p), p); });
    add("Tform_tcxx_qt", Kind::Modal, [](QWidget* p) { return new Tform_tcxx_qt(cashier(p), p); });
    add("Tform_zh", Kind::Modal, [](QWidget* p) { return new Tform_zh(cashier(p), p); });
    add("Tform_gd", Kind::Modal, [](QWidget* p) { return new Tform_gd(cashier(p), p); });
    // Actions on the cashier screen asking; nothing without one.
    addAction("Tform_jz::checkout", [](QWidget* from) {
        Tform_pos* pos = cashier(from);
        if (pos) Tform_jz::checkout(pos);
        return pos != nullptr;
    });
    addAction("Tform_jz::checkoutFromGrid", [](QWidget* from) {
        Tform_pos* pos = cashier(from);
        if (pos) Tform_jz::checkoutFromGrid(pos);
        return pos != nullptr;
    });
    addAction("Tform_gd::hold", [](QWidget* from) {
        Tform_pos* pos = cashier(from);
        return pos && Tform_gd::hold(pos);
    });
    addAction("Tform_gz::choose", [](QWidget* from) {
        Tform_pos* pos = cashier(from);
        if (pos) Tform_gz::choose(pos);
        return pos != nullptr;
    });

    // The login: through the main window when there is one (it applies the
    // user's rights), otherwise the login dialog alone. True when logged in.
    addAction("Tform_main::showLogin", [](QWidget* from) {
        if (Tform_main* main = Tform_main::instance()) return main->showLogin();
        Tform_logo dlg(from);
        dlg.exec();
        return session().loggedIn == 1;
    });
    addAction("Tform_main::applyUser", [](QWidget*) {
        Tform_main* main = Tform_main::instance();
        if (main) main->applyUser();
        return main != nullptr;
    });
}

}  // namespace screens
