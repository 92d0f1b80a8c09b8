#pragma once
// Recording a sheet of the cashier screen: the sale lines, the stored-value
// card charges, the payment row and the member's points, all in one
// transaction. A refund sheet (退货) is recorded the same way and gives the
// card amounts, the points and the spending back.
//
// The cashier screen and the checkout dialog hand over what they hold: the
// order lines, the header of the sheet and the payment fields.
#include "frontdesk/orderline.h"
#include "frontdesk/possettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace sale {

inline const QString kSale = QStringLiteral("销售");
inline const QString kRefund = QStringLiteral("退货");
inline const QString kTill = QStringLiteral("88");

// This till's number, the first two characters of every sheet number it
// makes: the per-machine setting "till/number" when it is exactly two
// printable ASCII characters (blanks around it ignored), else "88". Two tills
// on one database are given different numbers so each numbers its own sheets.
inline const QString kTillSetting = QStringLiteral("till/number");
QString tillNumber();
// The till number as a sheet number carries it: `till` trimmed when it is two
// printable ASCII characters, else "88".
QString validTill(const QString& till);

// The settings row pos_set as the cashier screen copies it when it opens.
using Settings = frontdesk::PosSettings;

// The header of the sheet on the cashier screen.
struct Sheet {
    QString state = kSale;   // zhuangtai: "销售" or "退货"
    QString till = tillNumber();  // syjno
    QString operatorId;      // operid
    QString memberCard;      // hykno
    QString waiter;          // l_ywy: id + "-->" + name
    QString table;           // l_zh
    QString total;           // zhjje
    QString payable;         // hjje
    QString lineCount;       // zsl

    bool isRefund() const { return state.trimmed() == kRefund; }
    // The waiter's id: the text before "-->", empty when there is none.
    QString waiterId() const;
};

// One stored-value card of the checkout's card list.
struct CardCharge {
    QString card;     // card number
    QString amount;   // amount charged to it
    QString balance;  // balance after the charge as the dialog worked it out
};

// The fields of the checkout dialog.
struct Payment {
    QString total;         // edt_zje
    QString discount;      // edt_yh: rounding discount
    QString waived;        // edt_ml
    QString receivable;    // edt_ys
    QString cardTotal;     // edt_czkhj
    QString credit;        // edt_lk
    QString giftVouchers;  // edt_zq
    QString faceVouchers;  // edt_dq
    QString owed;          // edt_qk
    QString cashTendered;  // edt_sk
    QString change;        // edt_zl
    QString cashRetained;  // edt_xj: the cash part of the bill
    QVector<CardCharge> cards;

    // Cards were used when the first row of the list has a card number.
    bool cardsUsed() const { return !cards.isEmpty() && !cards.first().card.trimmed().isEmpty(); }
};

// What recording gives back to the cashier screen.
struct Recorded {
    bool ok = false;
    QString error;        // why nothing was recorded
    QString sheetNo;      // danhao
    QString points;       // zjfz: this sale's member points as written (MoneyText of SalePoints)
    // hykjf: the member's points balance afterwards; no value when the sheet
    // has no member card (the screen then keeps what it showed).
    std::optional<QString> memberPoints;
    // czk_info.ye of every card of the payment, in its order, as read back in
    // the recording transaction after the charge: what the card holds after
    // this sale (another till's charge of the same moment included). The
    // receipt prints these.
    QStringList cardBalances;
};

// The moment of recording; tests set a fixed one.
using Clock = std::function<QDateTime()>;

// The sheet number: validTill(till) + "yyMMddhhmmss", 14 characters.
QString sheetNumber(const QString& till, const QDateTime& moment);

// Every number bound into a four-decimal column (quantities, prices, amounts,
// points) is rounded to 4 decimals half away from zero first, so both engines
// store the same value.
//
// Records the sheet all-or-nothing. On any failure nothing of the sale stays in
// the database, ok is false and error says why; the caller keeps the sheet.
// When the sheet number of this second is taken already (another till, or a
// sale in the same second), the next free second's number is used, so no sale
// is lost or merged with another.
Recorded RecordSale(const orderline::Lines& lines, const Sheet& sheet, const Payment& payment,
                    const Clock& clock = {});

}  // namespace sale
