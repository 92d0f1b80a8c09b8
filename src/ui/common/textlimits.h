#pragma once
// The most characters each text box of a window takes: the width of the
// column its text is stored in (db/schemawidths.h), so that nothing typed is
// longer than its column or the receipt line it is printed on. Every screen
// gets its maxima here when it is made (the screen registry applies them), so
// the windows themselves carry no numbers.
#include <QString>

class QWidget;

namespace textlimits {

// Sets the maximum of every box of window (found by the window's class, or a
// class it is made from, and the box's object name) whose text is stored in a
// column of known width. Boxes that already have a smaller maximum, read-only
// boxes and number boxes are left as they are.
void apply(QWidget* window);

// The maximum the table gives a box of a window class; 0 when none.
int limitFor(const char* windowClass, const QString& box);

}  // namespace textlimits
