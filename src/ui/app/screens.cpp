#include "app/screens.h"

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
}

}  // namespace screens
