#pragma once
// A coded record shown in a tree, list or combo box: "code-->name", both parts
// trimmed. The code is read back as the trimmed text before the first "-->";
// a text without "-->" has no code (in a report filter: "all").
#include <QString>

namespace nodelabel {

inline const QString kArrow = QStringLiteral("-->");

inline QString make(const QString& code, const QString& name) { return code.trimmed() + kArrow + name.trimmed(); }

inline QString code(const QString& label) {
    const QString t = label.trimmed();
    const qsizetype at = t.indexOf(kArrow);
    return at < 0 ? QString() : t.left(at).trimmed();
}

}  // namespace nodelabel
