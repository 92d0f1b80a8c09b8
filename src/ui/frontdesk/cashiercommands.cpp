// The cashier screen's commands that reach beyond the sheet: checkout, the
// printing keys, and the pickers and windows opened over the screen (all
// through the screen registry, app/screens.h).
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printactions.h"

#include "app/accesscodes.h"
#include "app/screens.h"
#include "common/messages.h"

// ---- Commands of later work ------------------------------------------------

void Tform_pos::runRegisteredModal(const QString& className) {
    // Each picker or window is opened modally by its registered class name, then the focus goes
    // back to the entry box so typing carries on there.
    screens::exec(className, this);
    focusEntry();
}

// Checkout runs the action registered under these names, passing this screen. The grid variant is
// the one used when + is typed in the order grid.
void Tform_pos::checkout() { screens::run(QStringLiteral("Tform_jz::checkout"), this); }
void Tform_pos::checkoutFromGrid() { screens::run(QStringLiteral("Tform_jz::checkoutFromGrid"), this); }
// Gathers the sheet's header for printing from the screen's fields, each trimmed. Totals and line
// count are kept as the text shown, not converted to numbers.
sale::Sheet Tform_pos::sheetHeader() const {
    sale::Sheet s;
    s.state = fieldText(QStringLiteral("zhuangtai")).trimmed();
    s.till = tillNo().trimmed();
    s.operatorId = operatorId().trimmed();
    s.memberCard = fieldText(QStringLiteral("hykno")).trimmed();
    s.waiter = fieldText(QStringLiteral("l_ywy")).trimmed();
    s.table = fieldText(QStringLiteral("l_zh")).trimmed();
    s.total = fieldText(QStringLiteral("zhjje")).trimmed();
    s.payable = fieldText(QStringLiteral("hjje")).trimmed();
    s.lineCount = fieldText(QStringLiteral("zsl")).trimmed();
    return s;
}

void Tform_pos::printBill() { printactions::printBill(sheet_.lines(), sheetHeader(), this); }
void Tform_pos::printKitchenFile() { printactions::printKitchenFile(this); }
void Tform_pos::openCashDrawer() { printactions::openCashDrawer(); }
void Tform_pos::chooseMember() {
    runRegisteredModal(QStringLiteral("Tform_hyk_qt"));
}
void Tform_pos::chooseWaiter() {
    // One waiter picker for the program's run.
    screens::run(QStringLiteral("Tform_gz::choose"), this);
    focusEntry();
}
void Tform_pos::chooseRemarks() {
    runRegisteredModal(QStringLiteral("Tform_cp_bz"));
}
void Tform_pos::chooseSetMeal() {
    runRegisteredModal(QStringLiteral("Tform_tcxx_qt"));
}
void Tform_pos::chooseTable() {
    runRegisteredModal(QStringLiteral("Tform_zh"));
}
void Tform_pos::holdSheet() {
    // An empty sheet recalls a held one instead.
    screens::run(QStringLiteral("Tform_gd::hold"), this);
    focusEntry();
}
void Tform_pos::recallSheet() {
    runRegisteredModal(QStringLiteral("Tform_gd"));
}
// Also opened straight from N or Space in the entry box, with no password.
void Tform_pos::openHistory() { runRegisteredModal(QStringLiteral("Tform_lscx")); }

void Tform_pos::reprint() {
    QString typed;
    // Cancelling the password box ends here. Only a password accepted for the Reprint code opens
    // the history; a wrong one opens nothing.
    if (!msg::input(QStringLiteral("输入密码"), QStringLiteral("密码："), &typed, true, this)) return;
    if (accesscodes::check(accesscodes::Code::Reprint, typed)) openHistory();
}

void Tform_pos::showHelpWindow() { runRegisteredModal(QStringLiteral("Tform_help")); }
// Reached from the grid's F key, after a yes/no confirmation.
void Tform_pos::exchangeData() { runRegisteredModal(QStringLiteral("Tform_xz")); }
