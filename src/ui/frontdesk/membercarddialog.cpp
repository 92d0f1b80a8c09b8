/*
 * Edits the member card of the order on the cashier screen. The box starts with the screen's hykno
 * field, all selected so that typing replaces it. Enter is caught by the event filter and runs
 * confirm(), which writes hykno and l_hyk back through the screen's named fields and calls Recalc
 * so prices follow the card.
 */
#include "frontdesk/membercarddialog.h"

#include "common/messages.h"
#include "frontdesk/pickers.h"
#include "frontdesk/cashierscreen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

Tform_hyk_qt::Tform_hyk_qt(Tform_pos* pos, QWidget* parent) : QDialog(parent), pos_(pos) {
    setObjectName(QStringLiteral("form_hyk_qt"));
    setWindowTitle(QStringLiteral("会员卡"));

    auto* box = new QGroupBox(QStringLiteral("会员卡输入"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    edt_kh = new QLineEdit(box);
    edt_kh->setObjectName(QStringLiteral("edt_kh"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("卡号："), box));
    row->addWidget(edt_kh, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    resize(320, 90);

    // Without a cashier screen the box starts empty, and confirm() returns at once.
    if (pos_) edt_kh->setText(pos_->fieldText(QStringLiteral("hykno")).trimmed());
    edt_kh->selectAll();
    edt_kh->installEventFilter(this);
}

bool Tform_hyk_qt::eventFilter(QObject* o, QEvent* e) {
    if (o == edt_kh && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tform_hyk_qt::confirm() {
    if (!pos_) return;
    if (edt_kh->text().trimmed().isEmpty()) {
        // No member card on this order any more.
        pos_->setFieldText(QStringLiteral("hykno"), QString());
        pos_->Recalc();
        accept();
        return;
    }
    // The padded number, not the typed text, is what gets checked and stored.
    const QString number = pickers::fillCardNumber(edt_kh->text(), pickers::memberCardDigits());
    pickers::MemberCard card;
    const pickers::MemberCheck check =
        pickers::checkMemberCard(number, today_.value_or(QDate::currentDate()), &card);
    if (check == pickers::MemberCheck::Failed) return;  // a failing statement is ignored
    // Every other result shows the message built from the card details and clears the box; the
    // dialog stays open for another try.
    if (check != pickers::MemberCheck::Ok) {
        msg::warn(pickers::memberMessage(check, card), this);
        edt_kh->clear();
        return;
    }
    // Points and wallet balance are looked up with the same padded number that is stored.
    pos_->setFieldText(QStringLiteral("hykno"), number);
    pos_->setFieldText(QStringLiteral("l_hyk"),
                       pickers::memberLine(pickers::memberPoints(number), pickers::walletBalance(number)));
    pos_->Recalc();  // member prices apply from now on
    accept();
}
