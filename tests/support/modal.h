#pragma once
// Drives modal dialogs from a test: the callback runs once the next modal
// widget (other than the one active now) is shown, inside its event loop.
#include <QWidget>
#include <functional>

namespace modal {

// Runs fn on the next modal widget to appear within timeoutMs.
void whenShown(std::function<void(QWidget*)> fn, int timeoutMs = 5000);

// Finds a child by object name, or nullptr.
template <class T>
T* child(QWidget* w, const char* name) {
    return w ? w->findChild<T*>(QString::fromUtf8(name)) : nullptr;
}

}  // namespace modal
