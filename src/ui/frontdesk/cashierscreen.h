#pragma once
// 收银: the cashier screen (form_pos). One cashier works one sheet at a time:
// dishes are entered by number or barcode in the entry box edt_cpno or picked
// on the category pad sg_lb and the dish pad sg_cp, collected as order lines
// in the order grid sg, and totalled live. The sheet itself (lines, current
// line, pricing) lives in frontdesk::OrderSheet; this screen shows it and
// turns keys and clicks into sheet operations.
//
// Other front-desk screens work on the open cashier screen through
// Tform_pos::instance(): they read and write the header fields by name
// (fieldText/setFieldText: hykno, l_hyk, l_ywy, l_zh, zhuangtai, …), change
// lines through sheet() followed by sheetChanged() or Recalc(), and call the
// routines below.
//
// The code of the screen: cashierscreen.cpp (building the window, the header
// fields, the sheet routines), cashierviews.h (order grid model, pad cells),
// cashierpads.cpp (category and dish pads), cashierkeys.cpp (keys and
// focus), cashiercommands.cpp (what opens other windows, through the screen
// registry app/screens.h).
#include "frontdesk/ordersheet.h"
#include "frontdesk/padtext.h"
#include "frontdesk/possettings.h"
#include "frontdesk/printing.h"
#include "frontdesk/sale.h"

#include <QDialog>
#include <QPoint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QGroupBox;
class QKeyEvent;

namespace frontdesk {
class OrderGridModel;
class PadDelegate;
class StatementMemo;
}  // namespace frontdesk

class Tform_pos : public QDialog {
    Q_OBJECT
public:
    explicit Tform_pos(QWidget* parent = nullptr);
    ~Tform_pos() override;

    // The open cashier screen (form_pos), or nullptr.
    static Tform_pos* instance();

    static QString stateSale() { return QStringLiteral("销售"); }
    static QString stateRefund() { return QStringLiteral("退货"); }

    // ---- Routines of the screen ------------------------------------------
    // Empties the grid (one empty line) and clears danhao, l_ywy, hjje,
    // zhjje, zjfz, zsl and hykno.
    void ClearSheet();
    // Clears danhao, hykno, hjje, edt_cpno, l_zh, l_hyk, l_ywy, l_bcjf and
    // returns to 销售.
    void ResetHeader();
    // Reprices every line and writes hjje, zhjje, zsl, zjfz, hj, lzj, l_bcjf.
    void Recalc();
    // Fills the dish pad with the dishes of the selected category.
    void FillDishPad();
    // Rebuilds the category pad sg_lb and edt_lbmc from (lbno, lbmc) rows, as
    // the opening does; the exchange hands it the head office's categories.
    void rebuildCategoryPad(const QList<QPair<QString, QString>>& rows);
    // This sale's member points (integer text).
    QString SalePoints() const;

    // The Enter action: adds the dish of edt_cpno with the quantity of edt_sl.
    // True when a line was added.
    bool enterDish();
    // 删菜Del: asks, then deletes the current line (a set meal with its
    // component lines).
    void deleteCurrentLine();
    // Delete in the order grid: the current line only, without asking.
    void removeCurrentLine();
    // Numeric-pad / and * in the entry box: price and quantity of the current line.
    void setLinePrice();
    void setLineQuantity();
    // End: switches the kitchen mark of the current line.
    void toggleKitchenMark();
    // 退单T (fromGrid: the character t in the order grid, with its own messages).
    void switchState(bool fromGrid = false);
    // 取消V: asks, then empties the sheet and the header.
    void cancelSheet();
    // 退出Esc: closes the screen unless the sheet has lines.
    void closeScreen();
    // Esc in the order grid: on an empty sheet, log in again.
    void relogin();

    // ---- The sheet and the header ---------------------------------------
    frontdesk::OrderSheet& sheet() { return sheet_; }
    const frontdesk::OrderSheet& sheet() const { return sheet_; }
    // Shows lines changed through sheet() without repricing them.
    void sheetChanged();
    const frontdesk::PosSettings& settings() const { return settings_; }
    // The text of a header field (edit box or label) by its name.
    QString fieldText(const QString& name) const;
    void setFieldText(const QString& name, const QString& text);
    bool isRefund() const;
    QString tillNo() const;      // syjno
    QString operatorId() const;  // operid
    // The header of the sheet as recording and printing read it.
    sale::Sheet sheetHeader() const;
    // The receipt-print-pending flag: set when a sale completes, cleared once
    // the receipt file went to the printer (may be cleared from a worker).
    // One flag with the printing module's, which PrintReceiptFile clears.
    bool receiptPending() const { return printing::receiptPending(); }
    void setReceiptPending(bool pending) { printing::setReceiptPending(pending); }
    // The dish number last picked on the dish pad or entered.
    QString lastPickedDish() const { return lastPicked_; }

    // The pads' selections as (column, row); (-1, -1) is no dish selected.
    QPoint selectedCategory() const { return lbSel_; }
    QPoint selectedDish() const { return cpSel_; }
    int dishPadCurrentRow() const { return cpRow_; }
    // Selects a category cell and fills the dish pad (as a click does).
    void selectCategory(int column);

    // ---- Commands of later work (each is the one place to fill in) -------
    void checkout();           // 结帐+, numeric-pad + in the entry box
    void checkoutFromGrid();   // the character + in the order grid
    void printBill();          // X: the pre-checkout bill
    void printKitchenFile();   // B: the last kitchen ticket on the receipt printer
    void openCashDrawer();     // P
    void chooseMember();       // K, k: member-card picker Tform_hyk_qt
    void chooseWaiter();       // numeric-pad −: waiter picker Tform_gz
    void chooseRemarks();      // O: remark picker Tform_cp_bz
    void chooseSetMeal();      // Ctrl, 套菜Ctrl: set-meal picker Tform_tcxx_qt
    void chooseTable();        // Z: table-number dialog Tform_zh
    void holdSheet();          // G, 挂单G (recalls on an empty sheet)
    void recallSheet();        // g in the order grid on an empty sheet: Tform_gd
    void openHistory();        // N, Space: receipt history Tform_lscx
    void reprint();            // 补打N空格: password, then the receipt history
    void showHelpWindow();     // H, 帮助: Tform_help
    void exchangeData();       // F (after the question): Tform_xz
    QString chainStatus();     // unsent sales of a chain till, for the title line

    // The close box and Esc of the dialog follow 退出Esc; hiding for the
    // login of relogin() keeps the dialog running.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildUi();
    void loadCategories();
    void tickClock();
    void refreshGrid();
    void layOutGridColumns();
    void placeAmountPanel();
    void onCpnoChanged();
    void onStateChanged();
    void onCategoryRelease(const QPoint& pos);
    void onDishRelease(const QPoint& pos);
    void onDishDoubleClick();
    bool entryKey(QKeyEvent* e);
    bool gridKeyPress(QKeyEvent* e);
    void gridKeyRelease();
    void gridEnter();
    void moveGridRow(int delta);
    void setDishPadRow(int row);
    void markCategory(const QPoint& cell);  // selection with a repaint of the cells concerned
    void markDish(const QPoint& cell);
    void focusEntry(bool selectAll = false);
    void runRegisteredModal(const QString& className);
    QWidget* field(const QString& name) const;

    frontdesk::OrderSheet sheet_;
    frontdesk::PosSettings settings_;
    frontdesk::OrderGridModel* model_ = nullptr;
    frontdesk::PadDelegate* lbDelegate_ = nullptr;
    frontdesk::PadDelegate* cpDelegate_ = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QTableView* sg = nullptr;
    QTableWidget* sg_lb = nullptr;
    QTableWidget* sg_cp = nullptr;
    QLineEdit* edt_cpno = nullptr;
    QLineEdit* edt_sl = nullptr;
    QLineEdit* edt_sj = nullptr;
    QLineEdit* edt_cpmc = nullptr;
    QLineEdit* edt_lbmc = nullptr;
    QLineEdit* hjje = nullptr;
    QLineEdit* zhuangtai = nullptr;
    QLineEdit* hykno = nullptr;
    QLabel* p_je = nullptr;
    QGroupBox* lastSale_ = nullptr;
    frontdesk::StatementMemo* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;

    QPoint lbSel_{0, 0};
    QPoint cpSel_{-1, -1};
    int cpRow_ = 1;
    QString lastPicked_;
    QString cpCategory_;                 // the category whose dishes the dish pad shows
    QList<padtext::DishCell> cpCells_;   // and their cells, as last filled
    bool refreshing_ = false;
    int addedFrom_ = -1;  // first row added at the end while refreshing, not laid out yet
    bool hiddenForLogin_ = false;
};
