#pragma once
// Applies the numeric entry rule (common/numericentry.h) to an edit box:
// typed characters other than digits and an allowed "." are discarded, and
// pasting with the keyboard or the context menu is refused. A validator on the
// box holds the rule for every other way text gets in (middle-click, drag and
// drop, an input method): nothing but digits and one "." can enter.
// Backspace, Delete, Enter and the cursor keys pass.
class QLineEdit;

namespace numericentry {

void install(QLineEdit* box);
// Digits only, by any input (typed, pasted, dropped, from an input method):
// the card-number positions and lengths of the front-desk settings.
void installDigits(QLineEdit* box);

}  // namespace numericentry
