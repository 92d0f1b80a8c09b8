#pragma once
// Things the program asks of the desktop: open a file with its default
// program, and end the program. Tests replace both.
#include <QString>
#include <functional>

namespace desktop {

// Opens the file with the desktop's default program. False when nothing could
// be started.
bool openFile(const QString& path);
void setOpenFileHook(std::function<bool(const QString&)> hook);

// Ends the program at once (leaves every event loop).
void endProgram();
void setEndProgramHook(std::function<void()> hook);

}  // namespace desktop
