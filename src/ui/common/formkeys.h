#pragma once
// Enter-key chains of the edit forms: Enter in one box moves the focus to
// the next, or acts as a button. Works for edit boxes and (editable) combo
// boxes alike.
#include <functional>

class QWidget;

namespace formkeys {

// Enter (Return or keypad Enter) in w runs fn instead of reaching w.
void onEnter(QWidget* w, std::function<void()> fn);
// Enter in from puts the focus in to.
void enterMovesTo(QWidget* from, QWidget* to);
// Focus leaving w (to another box of the window, not to another program or
// a message box) runs fn.
void onLeave(QWidget* w, std::function<void()> fn);

}  // namespace formkeys
