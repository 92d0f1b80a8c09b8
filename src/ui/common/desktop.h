#pragma once
// Things the program asks of the desktop: open a file with its default
// program, and end the program. Tests replace both.
#include <QString>
#include <functional>

namespace desktop {

// Opens the file with the desktop's default program. False when no program
// is set for the file's type or nothing could be started, so that the caller
// can say where the file was saved. (On Linux the desktop's launcher starts
// even when no program takes the file, and reports success; the file type's
// default program is asked first.)
bool openFile(const QString& path);
void setOpenFileHook(std::function<bool(const QString&)> hook);

// Ends the program at once (leaves every event loop).
void endProgram();
void setEndProgramHook(std::function<void()> hook);

}  // namespace desktop
