#pragma once
// The screens, by class name: the one place through which windows open each
// other. The main window opens what its menu table names; a screen opens
// another with exec() or run() here instead of including its header, so
// screens.cpp is the only file that knows them all. Every subsystem adds its
// screens (and the actions they offer others) in registerAll().
#include <QString>
#include <QStringList>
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
// Every registered screen's class name, sorted.
QStringList names();

// Creates the Modal screen className over opener (its parent), runs it and
// destroys it. False when there is no such modal screen.
bool exec(const QString& className, QWidget* opener);

// What a screen offers others beyond being opened, named "Class::what"
// (e.g. "Tform_jz::checkout": checks the sheet, then opens the dialog).
// The action gets the widget asking and says whether it went through.
using Action = std::function<bool(QWidget* from)>;
void addAction(const QString& name, Action run);
// Runs an action; false when there is none of that name or it said no.
bool run(const QString& name, QWidget* from);

// The main window, or nullptr when the program runs without one (tests).
QWidget* mainWindow();

// Registers every screen of the program (idempotent).
void registerAll();

}  // namespace screens
