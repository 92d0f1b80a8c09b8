#include "app/screens.h"
#include "catalog/tform_spdw.h"
#include "catalog/tform_splb.h"
#include "catalog/tform_spxx.h"
#include "catalog/tform_tcxx.h"
#include "frontdesk/pos.h"
#include "frontdesk/qtsz.h"
#include "frontdesk/lscx.h"
#include "frontdesk/help.h"
#include "frontdesk/czk_qt.h"
#include "exchange/exchangewindow.h"

#include <QHash>

namespace screens {

namespace {
QHash<QString, Entry>& table() {
    static QHash<QString, Entry> t;
    return t;
}
}  // namespace

void add(const QString& className, Kind kind, Factory make) { table().insert(className, Entry{kind, std::move(make)}); }

const Entry* find(const QString& className) {
    registerAll();
    auto it = table().constFind(className);
    return it == table().constEnd() ? nullptr : &it.value();
}

void registerAll() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each subsystem's screens are added here as they are built, e.g.
    //   add("Tform_pos", Kind::Modal, [](QWidget* p) { return new Tform_pos(p); });
    add("TForm_splb", Kind::Child, [](QWidget* p) { return new TForm_splb(p); });
    add("Tform_spdw", Kind::Child, [](QWidget* p) { return new Tform_spdw(p); });
    add("Tform_spxx", Kind::Child, [](QWidget* p) { return new Tform_spxx(p); });
    add("Tform_tcxx", Kind::Child, [](QWidget* p) { return new Tform_tcxx(p); });
    add("Tform_pos", Kind::Modal, [](QWidget* p) { return new Tform_pos(p); });
    add("Tform_qtsz", Kind::Child, [](QWidget* p) { return new Tform_qtsz(p); });
    add("Tform_help", Kind::Modal, [](QWidget* p) { return new Tform_help(p); });
    add("Tform_czk_qt", Kind::Modal, [](QWidget* p) { return new Tform_czk_qt(p); });
    add("Tform_xz", Kind::Modal, [](QWidget* p) { return new Tform_xz(p); });
    add("Tform_lscx", Kind::Modal, [](QWidget* p) {
        // Opened from the cashier screen: its copy of the front-desk settings.
        if (auto* pos = qobject_cast<Tform_pos*>(p)) return new Tform_lscx(pos->settings(), p);
        return new Tform_lscx(p);
    });
}

}  // namespace screens
