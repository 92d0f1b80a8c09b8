#pragma once
// Checkout without widgets: the prefill of the checkout dialog (total,
// receivable cut after one decimal, rounding discount, member waiver), the
// dialog's recalculation with its two limits (face vouchers, waived amount),
// the tender checks of completion, and the Tjiezhang worker that sends the
// receipt file to the printer off the user-interface thread.
//
// Every amount is a decimal text; an empty text counts as 0; results are
// written in the shortest decimal form.
#include "frontdesk/orderline.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace checkout {

// The text up to one character after its "." (a cut, not a rounding):
// "57.35" -> "57.3", "57" -> "57".
QString cutAfterFirstDecimal(const QString& text);

// The cashier screen's total as checkout reads it: empty, "0.0" or "0" stops
// a checkout silently.
bool isNoTotal(const QString& text);

// The first line (index) before the last one whose quantity is empty or "0";
// -1 when every such line has one ("请输入数量！").
int firstLineWithoutQuantity(const orderline::Lines& lines);

// What the dialog starts with.
struct Prefill {
    QString total;       // edt_zje: the cashier screen's zhjje
    QString receivable;  // edt_ys: hjje cut after its first decimal
    QString discount;    // edt_yh: total - receivable when above 0, else "0"
};
Prefill prefill(const QString& zhjje, const QString& hjje);

// The member's waiver: receivable × (100 − zk) / 100, whole yuan rounded
// down, for a zk (the percentage the member pays) above 0 and below 100.
// Empty when there is none (zk out of range or not a number, or a waiver of 0).
QString memberWaiver(const QString& receivable, const QString& zk);
// hyk_info.zk of a member card, trimmed (empty when the card is not on file).
// False with *error when the statement fails.
bool memberPercent(const QString& card, QString* zk, QString* error = nullptr);

// The face-voucher limit: the amounts (column 7) of the lines marked "支付"
// (column 3).
QString faceVoucherLimit(const orderline::Lines& lines);
// The waiver limit: maxml × (total − discount) / 100.
QString waiverLimit(const QString& maxml, const QString& total, const QString& discount);

QString faceVoucherMessage(const QString& limit);
QString waiverMessage(const QString& maxml, const QString& limit);

// The fields of the checkout dialog that the recalculation reads.
struct Fields {
    QString total;         // edt_zje
    QString discount;      // edt_yh
    QString waived;        // edt_ml
    QString credit;        // edt_lk
    QString giftVouchers;  // edt_zq
    QString faceVouchers;  // edt_dq
    QString owed;          // edt_qk
    QString cash;          // edt_sk
    QStringList cardAmounts;  // column 1 of every card row
};

// What the limits depend on besides the fields.
struct Limits {
    QString faceVouchers;  // faceVoucherLimit of the sheet
    QString maxml;         // pos_set.maxml
    bool member = false;   // the sheet has a member card: the waiver has no limit
};

enum class Refusal { None, FaceVouchers, Waiver };

struct Result {
    Refusal refusal = Refusal::None;
    QString message;       // the refusal's message (the field is to be cleared)
    QString receivable;    // edt_ys
    QString cardTotal;     // edt_czkhj
    QString due;           // edt_yf: still to pay in cash
    QString change;        // edt_zl
    QString cashRetained;  // edt_xj: the cash part of the bill
};

// RecalcCheckout: the limits first (a refusal computes nothing), then the
// receivable, card total, amount due, change and cash retained.
Result recalc(const Fields& fields, const Limits& limits);

// The checks of completion, in order: the cash text must be shorter than 8
// characters ("付款有误!"); the change must not be negative and the cash must
// cover the amount due ("付款金额不足！").
enum class Tender { Ok, BadCash, Short };
Tender checkTender(const Fields& fields, const Result& computed);
QString tenderMessage(Tender t);

}  // namespace checkout

// The short-lived worker of a checkout started from the order grid: it runs
// one action (sending the receipt file to the printer, with the target read
// on the user-interface thread) and ends; it frees itself when done. It never
// touches widgets.
class Tjiezhang : public QThread {
public:
    // Starts a worker at once.
    static void launch(std::function<void()> action);
    // Workers still running.
    static int running();
    // Waits until no worker runs (or the time is up); true when none runs.
    static bool waitAll(int timeoutMs);

protected:
    void run() override;

private:
    explicit Tjiezhang(std::function<void()> action);
    std::function<void()> action_;
};
