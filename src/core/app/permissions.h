#pragma once
// A permission list is the concatenation of ";" + caption + ";" for every
// granted menu caption. Permissions only decide what the main window shows.
#include <QString>
#include <QStringList>

namespace permissions {

inline const char* kAdministrator = "1001";

bool holds(const QString& list, const QString& caption);
// The list for the granted captions, in the given order.
QString encode(const QStringList& captions);

}  // namespace permissions
