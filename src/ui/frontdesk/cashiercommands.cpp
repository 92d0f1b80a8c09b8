// The cashier screen's commands that reach beyond the sheet: checkout, the
// printing keys, and the pickers and windows opened over the screen.
#include "frontdesk/cashierscreen.h"

#include "frontdesk/printactions.h"

#include "app/accesscodes.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericentry.h"
#include "frontdesk/holdwindow.h"
#include "frontdesk/tablenumberdialog.h"
#include "db/db.h"
#include "frontdesk/dishremarks.h"
#include "frontdesk/waiterpicker.h"
#include "frontdesk/membercarddialog.h"
#include "frontdesk/padtext.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/setmealpicker.h"

#include <QDialog>

// ---- Commands of later work ------------------------------------------------

void Tform_pos::runRegisteredModal(const QString& className) {
    const screens::Entry* e = screens::find(className);
    if (!e || e->kind != screens::Kind::Modal) return;
    QWidget* w = e->make(this);
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        delete d;
    } else {
        delete w;
    }
    focusEntry();
}

void Tform_pos::checkout() { Tform_jz::checkout(this); }
void Tform_pos::checkoutFromGrid() { Tform_jz::checkoutFromGrid(this); }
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
    Tform_hyk_qt form_hyk_qt(this, this);
    form_hyk_qt.exec();
    focusEntry();
}
void Tform_pos::chooseWaiter() {
    // One waiter picker for the program's run.
    Tform_gz::choose(this);
    focusEntry();
}
void Tform_pos::chooseRemarks() {
    Tform_cp_bz form_cp_bz(this, this);
    form_cp_bz.exec();
    focusEntry();
}
void Tform_pos::chooseSetMeal() {
    Tform_tcxx_qt form_tcxx_qt(this, this);
    form_tcxx_qt.exec();
    focusEntry();
}
void Tform_pos::chooseTable() {
    Tform_zh form_zh(this, this);
    form_zh.exec();
    focusEntry();
}
void Tform_pos::holdSheet() {
    // An empty sheet recalls a held one instead.
    Tform_gd::hold(this);
    focusEntry();
}
void Tform_pos::recallSheet() {
    Tform_gd form_gd(this, this);
    form_gd.exec();
    focusEntry();
}
void Tform_pos::openHistory() { runRegisteredModal(QStringLiteral("Tform_lscx")); }

void Tform_pos::reprint() {
    QString typed;
    if (!msg::input(QStringLiteral("输入密码"), QStringLiteral("密码："), &typed, true, this)) return;
    if (accesscodes::check(accesscodes::Code::Reprint, typed)) openHistory();
}

void Tform_pos::showHelpWindow() { runRegisteredModal(QStringLiteral("Tform_help")); }
void Tform_pos::exchangeData() { runRegisteredModal(QStringLiteral("Tform_xz")); }
