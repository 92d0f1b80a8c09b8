#pragma once
// The screens the main window can open, by class name. Every subsystem adds
// its screens in registerAll() (screens.cpp); the menu table names them.
#include <QString>
#include <functional>

class QWidget;

namespace screens {

enum class Kind {
    Child,   // a window inside the main window, one instance, destroyed on close
    Modal,   // created, shown modally, destroyed when it closes (a QDialog)
    Window,  // one top-level window, hidden (not destroyed) when closed
};

using Factory = std::function<QWidget*(QWidget* parent)>;

struct Entry {
    Kind kind = Kind::Child;
    Factory make;
};

void add(const QString& className, Kind kind, Factory make);
const Entry* find(const QString& className);
// Registers every screen of the program (idempotent).
void registerAll();

}  // namespace screens
