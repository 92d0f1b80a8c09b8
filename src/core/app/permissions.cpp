/*
 * Tests and builds ";caption;" permission lists.
 */
#include "app/permissions.h"

namespace permissions {

bool holds(const QString& list, const QString& caption) {
    // Because both semicolons are required, caption "报表" does not match the list ";销售报表;".
    return list.contains(QLatin1Char(';') + caption + QLatin1Char(';'));
}

QString encode(const QStringList& captions) {
    QString out;
    for (const QString& c : captions) out += QLatin1Char(';') + c + QLatin1Char(';');
    return out;
}

}  // namespace permissions
