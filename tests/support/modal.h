#pragma once
// Drives modal dialogs from a test: the callback runs once the next modal
// widget (other than the one active now) is shown, inside its event loop.
#include <QWidget>
#include <functional>

namespace modal {

// Runs fn on the next modal widget to appear within timeoutMs; when none
// appears, the test fails. A check that fails inside fn closes the dialogs
// it left open, so the test fails at once instead of hanging. Armed by a test
// function that ends first, it does nothing (never calls into the next one).
void whenShown(std::function<void(QWidget*)> fn, int timeoutMs = 5000);
// The same for a test that checks that no dialog appears: none within
// timeoutMs is no failure.
void ifShown(std::function<void(QWidget*)> fn, int timeoutMs);

// Finds a child by object name, or nullptr.
template <class T>
T* child(QWidget* w, const char* name) {
    return w ? w->findChild<T*>(QString::fromUtf8(name)) : nullptr;
}

}  // namespace modal
