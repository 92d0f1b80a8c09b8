#pragma once
// Every message box, question, input box and file dialog of the program goes
// through here: title "提示", warning icon. Tests install a Handler that
// records what was shown and answers in place of the user.
#include <QString>
#include <QStringList>

class QWidget;

namespace msg {

enum class Answer { Ok, Cancel, Yes, No };
enum class Kind { Warning, Error, YesNo, YesNoCancel, OkCancel, Input, OpenFile, SaveFile };

struct Handler {
    virtual ~Handler() = default;
    // Message boxes and questions; the answer is ignored for Warning/Error.
    virtual Answer ask(Kind kind, const QString& title, const QString& text) = 0;
    // Input boxes and file dialogs: false means cancelled.
    virtual bool input(Kind kind, const QString& title, const QString& prompt, QString* value) = 0;
};

// Replaces the real dialogs (nullptr restores them). Returns the previous one.
Handler* setHandler(Handler* h);

// A message with the warning icon and an OK button.
void warn(const QString& text, QWidget* parent = nullptr);
// The default error report of a failed statement or operation.
void error(const QString& text, QWidget* parent = nullptr);
// A message that does not wait: the box (error icon) stays on the screen until
// the user closes it while work goes on; a second notice while it is open is
// added to the same box. A test handler records it as an Error.
void notice(const QString& text, QWidget* parent = nullptr);
Answer yesNo(const QString& text, QWidget* parent = nullptr);
Answer yesNoCancel(const QString& text, QWidget* parent = nullptr);
Answer okCancel(const QString& text, QWidget* parent = nullptr);
// A one-line input box. False when cancelled. masked hides what is typed.
bool input(const QString& title, const QString& prompt, QString* value, bool masked = false, QWidget* parent = nullptr);
// File dialogs: false when cancelled; *path holds the chosen file.
bool openFile(const QString& title, const QString& filter, QString* path, QWidget* parent = nullptr);
bool saveFile(const QString& title, const QString& proposed, const QString& filter, QString* path,
              QWidget* parent = nullptr);

}  // namespace msg
