#pragma once
// 结账: the checkout dialog (form_jz), created for each checkout of the cashier
// screen and destroyed when it closes. The cashier enters how the bill is
// paid — cash, credit card, gift and face vouchers, an amount owed,
// stored-value cards and a waived amount — and finishes with numeric-pad +
// (record and print the receipt) or Enter (record without the receipt).
//
// The stored-value card picker (Tform_czk_qt) works on the open dialog through
// Tform_jz::instance(): it writes card rows into `sg` (column 0 card number,
// 1 amount taken, 2 balance left; one card per row from row 1, or use
// addCard()), reads edt_ys / edt_yf, and calls RecalcCheckout(), which also
// writes edt_czkhj.
#include "frontdesk/checkout.h"
#include "frontdesk/sale.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QTableWidget;
class Tform_pos;

class Tform_jz : public QDialog {
    Q_OBJECT
public:
    explicit Tform_jz(Tform_pos* pos, QWidget* parent = nullptr);
    ~Tform_jz() override;

    // The open checkout dialog (form_jz), or nullptr.
    static Tform_jz* instance();

    // ---- Starting a checkout from the cashier screen ----------------------
    // 结帐+ and numeric-pad + in the entry box (SpeedButton7Click).
    static void checkout(Tform_pos* pos);
    // The character "+" in the order grid: no member waiver, refused while the
    // receipt-print-pending flag is set; the receipt goes to the printer once
    // more in the background (the print queue); a refund sheet is recorded
    // without showing the dialog.
    static void checkoutFromGrid(Tform_pos* pos);

    // ---- The dialog -------------------------------------------------------
    // Fills total, receivable and discount from the cashier screen; with
    // memberDiscount also the member's waiver from hyk_info.zk.
    void prefill(bool memberDiscount);
    // Recomputes receivable, card total, amount due, change and cash retained;
    // refuses (message, field cleared) face vouchers or a waiver above their
    // limits. Does nothing once the sale is completed.
    void RecalcCheckout();
    // M: removes every stored-value card (the grid back to one empty row).
    void clearStoredValueCards();
    // C in the cash field: opens the stored-value card picker Tform_czk_qt
    // modally when it is available, then recalculates.
    void chooseStoredValueCards();
    // Appends a card row (fills row 1 when it is empty) and recalculates.
    void addCard(const QString& card, const QString& amount, const QString& balance);
    bool isRefund() const;  // the sheet is a refund: cards are paid back
    // numeric-pad + (withReceipt) or Enter in the cash field: checks the
    // tender, records the sale, prints, empties the cashier screen and waits
    // on the change field. False when nothing was recorded (the dialog stays).
    bool complete(bool withReceipt);
    // The sale was recorded.
    bool completed() const { return completed_; }
    // The payment as the fields hold it.
    sale::Payment payment() const;
    // The sheet header of the cashier screen.
    sale::Sheet sheetHeader() const;

    // Fields (objectName = member name).
    QLineEdit* edt_zje = nullptr;    // 总金额 (read-only)
    QLineEdit* edt_yh = nullptr;     // 折扣金额 (read-only)
    QLineEdit* edt_ml = nullptr;     // 免零
    QLineEdit* edt_ys = nullptr;     // 应收金额 (read-only)
    QTableWidget* sg = nullptr;      // stored-value cards: 卡号 / 消费金额 / 余额
    QLineEdit* edt_czkhj = nullptr;  // 储值卡合计 (written by RecalcCheckout)
    QLineEdit* edt_lk = nullptr;     // 信用卡金额L
    QLineEdit* edt_zq = nullptr;     // 礼券U
    QLineEdit* edt_dq = nullptr;     // 面券J
    QLineEdit* edt_qk = nullptr;     // 欠款Q
    QLineEdit* edt_yf = nullptr;     // 应付 (read-only)
    QLineEdit* edt_sk = nullptr;     // 现金
    QLineEdit* edt_zl = nullptr;     // 找零 (read-only)
    QLineEdit* edt_xj = nullptr;     // cash retained (hidden)

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    bool cashKey(QKeyEvent* e);     // edt_sk, edt_yf
    bool paymentKey(QKeyEvent* e);  // edt_lk, edt_zq, edt_dq, edt_qk
    bool waiverKey(QKeyEvent* e);   // edt_ml
    bool moveKey(int key);          // Q U J L Up
    checkout::Fields fields() const;
    checkout::Limits limits() const;
    void showResult(const checkout::Result& r);
    // Records the sheet with the fields as they are; shows why when it fails.
    bool record(sale::Recorded* out, orderline::Lines* lines, sale::Sheet* sheet, sale::Payment* payment);
    // The refund path of the order grid: records and prints without the dialog.
    bool completeRefund();

    Tform_pos* pos_;
    bool completed_ = false;
    bool recalculating_ = false;
};
