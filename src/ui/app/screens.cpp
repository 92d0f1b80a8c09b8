/*
 * Keeps a process-wide registry from screen class names to factories tagged with a Kind, and a
 * second map of named actions that screens offer each other. Both maps are filled once by
 * registerAll(), which find(), names() and run() call first, so callers need no setup step. add()
 * wraps every factory so textlimits::apply runs on each widget it makes. exec() builds, runs
 * modally and deletes Modal screens only. The shown actions reach Child screens through the main
 * window's openChild(), or through a kept top-level window when there is no main window. Every
 * action gets the asking widget and returns whether it went through.
 */
#include "app/screens.h"
#include "admin/backupaction.h"
#include "admin/backupschedulewindow.h"
#include "admin/passwordwindow.h"
#include "admin/permissionwindow.h"
#include "admin/purgedialog.h"
#include "admin/restoreaction.h"
#include "admin/sqlconsolewindow.h"
#include "admin/userwindow.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "cards/prepaidcardadjust.h"
#include "cards/prepaidcardlookup.h"
#include "cards/prepaidcardwindow.h"
#include "cards/storedvaluelist.h"
#include "cards/storedvaluequery.h"
#include "calendar/calendarwindow.h"
#include "common/textlimits.h"
#include "cards/membercardpicker.h"
#include "cards/membercardwindow.h"
#include "cards/membersearchwindow.h"
#include "cards/pointsadjustwindow.h"
#include "cards/pointsquerywindow.h"
#include "catalog/categorywindow.h"
#include "catalog/componentlookup.h"
#include "catalog/dishlookup.h"
#include "catalog/dishwindow.h"
#include "catalog/setmealwindow.h"
#include "catalog/unitwindow.h"
#include "catalog/dishremarkwindow.h"
#include "catalog/pointsratiowindow.h"
#include "catalog/waiterwindow.h"
#include "specials/specialpricewindow.h"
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
#include "reports/paymentquerywindow.h"
#include "reports/salequerywindow.h"
#include "reports/timeslotwindow.h"
#include "reports/waitersaleswindow.h"

#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

namespace screens {

namespace {
// A function-local static exists as soon as the first caller needs it, whatever order other
// statics are initialised in.
QHash<QString, Entry>& table() {
    static QHash<QString, Entry> t;
    return t;
}
// Actions are kept apart from screens, so an action name such as "Tform_jz::checkout" never
// shadows a screen class name.
QHash<QString, Action>& actions() {
    static QHash<QString, Action> t;
    return t;
}
// The cashier screen a front-desk picker works on: its opener.
Tform_pos* cashier(QWidget* opener) { return qobject_cast<Tform_pos*>(opener); }

// Opens (or brings forward) the child screen className and shows in it the
// card named by the opener's property "cardNumber", through the screen's slot
// showCard(QString). Without a main window (tests) the screen is a top-level
// window, one at a time.
bool showCardIn(const QString& className, QWidget* from) {
    // find() runs registerAll() first. A missing entry or a null asking widget stops here before
    // any window is made.
    const Entry* e = find(className);
    if (!e || !from) return false;
    QWidget* w = nullptr;
    if (Tform_main* main = Tform_main::instance()) {
        w = main->openChild(className);
    } else {
        // QPointer turns null when the WA_DeleteOnClose window is destroyed, so after the user
        // closes it the next call makes a fresh one.
        static QHash<QString, QPointer<QWidget>> open;
        w = open.value(className);
        if (!w) {
            w = e->make(nullptr);
            if (!w) return false;
            w->setAttribute(Qt::WA_DeleteOnClose);
            open.insert(className, w);
        }
        w->show();
        w->raise();
    }
    // showCard is called by name through the meta-object system, so this is false when the screen
    // has no invokable showCard(QString). The card number is read from the opener's property at
    // call time.
    return w && QMetaObject::invokeMethod(w, "showCard", Q_ARG(QString, from->property("cardNumber").toString()));
}
}  // namespace

void add(const QString& className, Kind kind, Factory make) {
    // Every screen made here gets its boxes' maxima from the columns they fill.
    Factory limited = [make = std::move(make)](QWidget* parent) {
        QWidget* w = make(parent);
        textlimits::apply(w);
        return w;
    };
    // QHash::insert replaces an existing key, so a later add() for the same class name wins.
    table().insert(className, Entry{kind, std::move(limited)});
}

const Entry* find(const QString& className) {
    registerAll();
    auto it = table().constFind(className);
    // nullptr for an unknown class name; otherwise a pointer to the entry stored in the table.
    return it == table().constEnd() ? nullptr : &it.value();
}

QStringList names() {
    registerAll();
    // QStringList::sort is case-sensitive by default, so upper-case names such as "TForm2" come
    // before lower-case "Tform_...".
    QStringList out = table().keys();
    out.sort();
    return out;
}

bool exec(const QString& className, QWidget* opener) {
    const Entry* e = find(className);
    // Child and Window entries return false here without creating anything.
    if (!e || e->kind != Kind::Modal) return false;
    QWidget* w = e->make(opener);
    // A widget that is not a QDialog is made and destroyed without being shown, and the result is
    // still true.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    return true;
}

// Re-adding a name replaces its earlier action.
void addAction(const QString& name, Action run) { actions().insert(name, std::move(run)); }

bool run(const QString& name, QWidget* from) {
    registerAll();
    auto it = actions().constFind(name);
    // False covers both an unknown name and an action that refused, so the caller cannot tell the
    // two apart.
    return it != actions().constEnd() && it.value()(from);
}

// Returned as a plain QWidget, so screens.h needs no main-window header.
QWidget* mainWindow() { return Tform_main::instance(); }

void registerAll() {
    static bool done = false;
    if (done) return;
    // The flag is set before any add(), so a nested call during registration returns at once
    // instead of registering twice.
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
        // Works only on a line edit. The lookup dialog is parented to the box's window; on cancel
        // the box keeps its text and false is returned.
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
    add("Tform_ywy", Kind::Child, [](QWidget* p) { return new Tform_ywy(p); });
    add("Tform_cpbz", Kind::Child, [](QWidget* p) { return new Tform_cpbz(p); });
    add("Tform_jfbl", Kind::Child, [](QWidget* p) { return new Tform_jfbl(p); });
    add("Tform_tj_cx", Kind::Child, [](QWidget* p) { return new Tform_tj_cx(p); });
    add("Tform_cf_cx", Kind::Modal, [](QWidget* p) {
        // Opened from a set-meal window, to which it adds the chosen dishes.
        auto* picker = new Tform_cf_cx(qobject_cast<Tform_tcxx*>(p), p);
        picker->search();
        return picker;
    });
    // Member cards and points.
    add("Tform_hyk", Kind::Child, [](QWidget* p) { return new Tform_hyk(p); });
    add("Tform_hyk_cx", Kind::Modal, [](QWidget* p) { return new Tform_hyk_cx(p); });
    add("Tform_hyk_jia", Kind::Child, [](QWidget* p) { return new Tform_hyk_jia(p); });
    add("Tform_hyk_jian", Kind::Child, [](QWidget* p) { return new Tform_hyk_jian(p); });
    add("Tform_hyk_jfcx", Kind::Child, [](QWidget* p) { return new Tform_hyk_jfcx(p); });
    add("Tform_hyk_zhcx", Kind::Child, [](QWidget* p) { return new Tform_hyk_zhcx(p); });
    // Same number passing as for the other card screens: the opener's "cardNumber" property goes
    // into the points query.
    addAction("Tform_hyk_jfcx::showCard", [](QWidget* from) { return showCardIn("Tform_hyk_jfcx", from); });
    add("Tform_pos", Kind::Modal, [](QWidget* p) { return new Tform_pos(p); });
    add("Tform_qtsz", Kind::Child, [](QWidget* p) { return new Tform_qtsz(p); });
    add("Tform_help", Kind::Modal, [](QWidget* p) { return new Tform_help(p); });
    add("Tform_czk_qt", Kind::Modal, [](QWidget* p) { return new Tform_czk_qt(p); });
    add("Tform_user", Kind::Child, [](QWidget* p) { return new Tform_user(p); });
    add("Tform_user_qx", Kind::Child, [](QWidget* p) { return new Tform_user_qx(p); });
    add("Tform_xg_mima", Kind::Window, [](QWidget* p) { return new Tform_xg_mima(p); });
    add("Tform_zxyj", Kind::Child, [](QWidget* p) { return Tform_zxyj::open(p); });
    add("TForm_del", Kind::Modal, [](QWidget* p) { return new TForm_del(p); });
    add("Tform_zdbf", Kind::Child, [](QWidget* p) { return new Tform_zdbf(p); });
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

    add("Tform_pay_cx", Kind::Child, [](QWidget* p) { return new Tform_pay_cx(p); });
    add("Tform_sale_cx", Kind::Child, [](QWidget* p) { return new Tform_sale_cx(p); });

    // The pickers of the cashier screen, opened over it.
    add("Tform_hyk_qt", Kind::Modal, [](QWidget* p) { return new Tform_hyk_qt(cashier(p), p); });
    add("Tform_cp_bz", Kind::Modal, [](QWidget* p) { return new Tform_cp_bz(cashier(p), p); });
    add("Tform_tcxx_qt", Kind::Modal, [](QWidget* p) { return new Tform_tcxx_qt(cashier(p), p); });
    add("Tform_zh", Kind::Modal, [](QWidget* p) { return new Tform_zh(cashier(p), p); });
    add("Tform_gd", Kind::Modal, [](QWidget* p) { return new Tform_gd(cashier(p), p); });
    // Actions on the cashier screen asking; nothing without one.
    addAction("Tform_jz::checkout", [](QWidget* from) {
        Tform_pos* pos = cashier(from);
        // The result reports only that a cashier screen asked, not how checkout ended; the hold
        // action below instead returns hold()'s own result.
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
    // The waiter list changed: the kept waiter picker reads it again.
    addAction("Tform_gz::discard", [](QWidget*) {
        // The asking widget is ignored and the result is always true.
        Tform_gz::discard();
        return true;
    });
    addAction("Tform_gz::choose", [](QWidget* from) {
        Tform_pos* pos = cashier(from);
        if (pos) Tform_gz::choose(pos);
        return pos != nullptr;
    });

    // The stored-value cards.
    add("Tform_czk", Kind::Child, [](QWidget* p) { return new Tform_czk(p); });
    add("Tform_czk_jia", Kind::Child, [](QWidget* p) { return new Tform_czk_jia(p); });
    add("Tform_czk_jian", Kind::Child, [](QWidget* p) { return new Tform_czk_jian(p); });
    add("Tform_czk_yecx", Kind::Child, [](QWidget* p) { return new Tform_czk_yecx(p); });
    add("Tform_czk_zhcx", Kind::Child, [](QWidget* p) { return new Tform_czk_zhcx(p); });
    add("Tform_czk_cx", Kind::Modal, [](QWidget* p) { return new Tform_czk_cx(p); });
    // The consumption query of the card in the asking widget's property
    // "czkno" (the member card window names it "cardNumber"): the open query
    // (or a new one) shows it and comes forward.
    addAction("Tform_czk_yecx::showCard", [](QWidget* from) {
        // "czkno" is tried first and "cardNumber" second, both trimmed. If both are empty, false
        // is returned before any window opens.
        QString number = from ? from->property("czkno").toString().trimmed() : QString();
        if (number.isEmpty() && from) number = from->property("cardNumber").toString().trimmed();
        if (number.isEmpty()) return false;
        QWidget* w = nullptr;
        if (Tform_main* main = Tform_main::instance()) {
            w = main->openChild(QStringLiteral("Tform_czk_yecx"));
        } else {
            // A single top-level query with no main window; QPointer goes null when its
            // WA_DeleteOnClose window closes, so a new one is made next time.
            static QPointer<Tform_czk_yecx> alone;
            if (!alone) {
                alone = new Tform_czk_yecx;
                alone->setAttribute(Qt::WA_DeleteOnClose);
            }
            alone->show();
            w = alone;
        }
        // openChild's result is checked with qobject_cast, so a null or different widget gives
        // false rather than a bad cast.
        auto* query = qobject_cast<Tform_czk_yecx*>(w);
        if (!query) return false;
        query->showCard(number);
        query->raise();
        query->activateWindow();
        return true;
    });

    // The login: through the main window when there is one (it applies the
    // user's rights), otherwise the login dialog alone. True when logged in.
    addAction("Tform_main::showLogin", [](QWidget* from) {
        // Without a main window the login dialog runs modally over from, and success is read from
        // the session's loggedIn flag being 1.
        if (Tform_main* main = Tform_main::instance()) return main->showLogin();
        Tform_logo dlg(from);
        dlg.exec();
        return session().loggedIn == 1;
    });
    addAction("Tform_main::backup", [](QWidget* from) { return backupaction::run(from); });
    addAction("Tform_main::restore", [](QWidget* from) { return restoreaction::run(from); });
    addAction("Tform_main::afterLogin", [](QWidget* from) {
        // Always true, whatever the restore step did.
        restoreaction::afterLogin(from);
        return true;
    });
    addAction("Tform_main::applyUser", [](QWidget*) {
        Tform_main* main = Tform_main::instance();
        // False only when there is no main window to apply the user to.
        if (main) main->applyUser();
        return main != nullptr;
    });
}

}  // namespace screens
