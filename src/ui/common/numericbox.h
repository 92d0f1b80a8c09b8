#pragma once
// Applies the numeric entry rule (common/numericentry.h) to an edit box:
// typed characters other than digits and an allowed "." are discarded, and
// pasting is refused. Backspace, Delete, Enter and the cursor keys pass.
class QLineEdit;

namespace numericentry {

void install(QLineEdit* box);

}  // namespace numericentry
