#pragma once
// The ways text gets into an edit box besides typed keys, done as a user's
// desktop does them: paste by shortcut or from the context menu, middle-click
// (the selection clipboard), drag and drop, and an input method's commit.
// Each tries to replace what the box holds with the given text.
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class QLineEdit;

namespace inputroutes {

enum class Route { PasteShortcut, ContextMenuPaste, MiddleClick, Drop, InputMethod };

// Every route with a name for a test row.
QList<QPair<const char*, Route>> all();

// Tries the route on the box. False when this platform has no such route
// (middle-click without a selection clipboard): the caller skips the row.
bool put(QLineEdit* box, Route route, const QString& text);

}  // namespace inputroutes

Q_DECLARE_METATYPE(inputroutes::Route)
