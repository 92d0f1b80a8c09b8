// The cashier screen's keys: the command keys of the entry box edt_cpno and of
// the order grid sg, and where the focus goes after a click.
#include "frontdesk/cashierscreen.h"

#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericentry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

using namespace orderline;

namespace {

// Keypad keys alone make -, /, * and + act as commands in the entry box.
bool isKeypad(const QKeyEvent* e) { return e->modifiers() & Qt::KeypadModifier; }

}  // namespace

// ---- Focus and keys --------------------------------------------------------

void Tform_pos::focusEntry(bool selectAll) {
    edt_cpno->setFocus();
    if (selectAll) edt_cpno->selectAll();
}

void Tform_pos::moveGridRow(int delta) {
    sheet_.setCurrent(sheet_.current() + delta);
    refreshGrid();
}

bool Tform_pos::eventFilter(QObject* o, QEvent* e) {
    if (o == edt_cpno && e->type() == QEvent::KeyPress) return entryKey(static_cast<QKeyEvent*>(e));
    // The quantity, price and name boxes never keep the focus. A zero-time timer hands it back to
    // the entry box after the focus event is delivered, and the event still passes on.
    if ((o == edt_sl || o == edt_sj || o == edt_cpmc) && e->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, [this] { focusEntry(); });
        return false;
    }
    if (o == sg) {
        if (e->type() == QEvent::KeyPress) return gridKeyPress(static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::KeyRelease) {
            // Auto-repeated releases are skipped so a held key checks the line once; every release
            // is swallowed either way.
            if (!static_cast<QKeyEvent*>(e)->isAutoRepeat()) gridKeyRelease();
            return true;
        }
    }
    // A click in the grid still selects there, then the focus returns to the entry box.
    if (o == sg->viewport() && e->type() == QEvent::MouseButtonRelease) {
        QTimer::singleShot(0, this, [this] { focusEntry(); });
        return false;
    }
    if (o == sg_lb->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // Pad clicks act on release and are consumed, so the table's own release handling never
        // runs.
        onCategoryRelease(static_cast<QMouseEvent*>(e)->position().toPoint());
        return true;
    }
    if (o == sg_cp->viewport()) {
        if (e->type() == QEvent::MouseButtonRelease) {
            onDishRelease(static_cast<QMouseEvent*>(e)->position().toPoint());
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            onDishDoubleClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Command keys of the entry box; everything else types only digits and one ".".
bool Tform_pos::entryKey(QKeyEvent* e) {
    const bool keypad = isKeypad(e);
    // Returning true swallows the key; false lets the line edit handle it.
    switch (e->key()) {
    case Qt::Key_X: printBill(); return true;
    case Qt::Key_O: chooseRemarks(); return true;
    case Qt::Key_B: printKitchenFile(); return true;
    case Qt::Key_Z: chooseTable(); return true;
    case Qt::Key_K: chooseMember(); return true;
    case Qt::Key_N:
    case Qt::Key_Space: openHistory(); return true;
    case Qt::Key_End: toggleKitchenMark(); return true;
    case Qt::Key_D: msg::yesNo(QStringLiteral("您是否要执行单机操作！"), this); return true;
    case Qt::Key_P: openCashDrawer(); return true;
    case Qt::Key_H: showHelpWindow(); return true;
    case Qt::Key_T: switchState(false); return true;
    case Qt::Key_Escape: closeScreen(); return true;
    case Qt::Key_G: holdSheet(); return true;
    case Qt::Key_Control: chooseSetMeal(); return true;
    case Qt::Key_V:
        cancelSheet();
        edt_cpno->clear();
        return true;
    // PageUp scrolls the dish pad to row 1, the first visible row, since row 0 has zero height;
    // PageDown scrolls to its last row.
    case Qt::Key_PageUp: setDishPadRow(1); return true;
    case Qt::Key_PageDown: setDishPadRow(sg_cp->rowCount() - 1); return true;
    case Qt::Key_Up: moveGridRow(-1); return true;
    case Qt::Key_Down: moveGridRow(1); return true;
    case Qt::Key_Delete: deleteCurrentLine(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: enterDish(); return true;
    // Minus, slash, asterisk and plus from the main keyboard are swallowed without typing or
    // acting.
    case Qt::Key_Minus:
        if (keypad) chooseWaiter();
        return true;
    case Qt::Key_Slash:
        if (keypad) setLinePrice();
        return true;
    case Qt::Key_Asterisk:
        if (keypad) setLineQuantity();
        return true;
    case Qt::Key_Plus:
        if (keypad) checkout();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Editing and movement keys go to the line edit unchanged.
        return false;
    default: break;
    }
    const QString text = e->text();
    if (text.isEmpty()) return false;  // modifiers and other keys that type nothing
    // Digits, and "." neither first nor twice; anything else types nothing.
    return !(text.size() == 1 && numericentry::accepts(edt_cpno->text(), text[0]));
}

bool Tform_pos::gridKeyPress(QKeyEvent* e) {
    const int key = e->key();
    // Tab and Backtab reach the table so the focus can leave the grid.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
    const bool keypad = isKeypad(e);
    bool allowed = false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_H:
    case Qt::Key_K:
    case Qt::Key_P:
    case Qt::Key_Q:
    case Qt::Key_R:
    case Qt::Key_T:
    case Qt::Key_X:
    case Qt::Key_F1: allowed = true; break;
    default:
        // Besides the listed keys, only keypad digits, *, + and . pass as command keys. Any other
        // key still reaches the typed-character checks below.
        allowed = keypad && ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Asterisk ||
                             key == Qt::Key_Plus || key == Qt::Key_Period);
    }
    // The command keys.
    if (allowed) {
        switch (key) {
        case Qt::Key_X: p_je->setVisible(!p_je->isVisible()); p_je->raise(); break;
        case Qt::Key_Space:
            for (const char* f : {"lyf", "lfk", "lzl"}) setFieldText(QString::fromLatin1(f), QString());
            break;
        case Qt::Key_D: msg::yesNo(QStringLiteral("您是否要执行单机操作！"), this); break;
        case Qt::Key_R: msg::yesNo(QStringLiteral("您是否要执行联网操作！"), this); break;
        case Qt::Key_P: openCashDrawer(); break;
        case Qt::Key_H: showHelpWindow(); break;
        case Qt::Key_F:
            if (msg::yesNo(QStringLiteral("您是否要交换数据！"), this) == msg::Answer::Yes) exchangeData();
            break;
        // Escape in the grid logs in again, whereas Escape in the entry box closes the screen.
        case Qt::Key_Escape: relogin(); break;
        case Qt::Key_Delete: removeCurrentLine(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: gridEnter(); break;
        case Qt::Key_Up: moveGridRow(-1); break;
        case Qt::Key_Down: moveGridRow(1); break;
        default: break;
        }
    }
    // The characters typed.
    const QString text = e->text();
    // This step goes by the typed text, not the key, so t, g, k, + and * act from either keyboard
    // whether or not the key passed the first step. An uppercase T or K matches none of them.
    const int i = sheet_.current();
    if (text == QLatin1String("t")) {
        switchState(true);
    } else if (text == QLatin1String("+")) {
        checkoutFromGrid();
    } else if (text == QLatin1String("g")) {
        // As 挂单G: holds a sheet with lines, recalls on an empty sheet.
        holdSheet();
    } else if (text == QLatin1String("k")) {
        chooseMember();
    } else if (text == QLatin1String("*")) {
        // * moves to the quantity column only on a line that has a dish number.
        if (!sheet_.cell(i, DishNo).isEmpty()) {
            sheet_.setCurrentColumn(Quantity);
            refreshGrid();
        }
    }
    // Every key is swallowed, so nothing is ever typed into the grid directly.
    return true;
}

void Tform_pos::gridEnter() {
    const int i = sheet_.current();
    const int last = sheet_.lineCount() - 1;
    // In the quantity column, Enter accepts a nonzero quantity and jumps to the last line's dish
    // column. An empty or zero quantity, such as "0" or "0.00", is refused and cleared.
    if (sheet_.currentColumn() == Quantity) {
        const QString q = sheet_.cell(i, Quantity).trimmed();
        if (!q.isEmpty() && !Decimal::fromText(q).isZero()) {
            sheet_.setCurrent(last);
            sheet_.setCurrentColumn(DishNo);
            Recalc();
        } else {
            msg::warn(QStringLiteral("必须有数量！"), this);
            sheet_.setCell(i, Quantity, QString());
            Recalc();
        }
        return;
    }
    // In the dish column, Enter on a filled line jumps to the last line; on an empty line it does
    // nothing.
    if (sheet_.currentColumn() == DishNo && !sheet_.cell(i, DishNo).isEmpty()) {
        sheet_.setCurrent(last);
        sheet_.setCurrentColumn(DishNo);
        Recalc();
    }
}

void Tform_pos::gridKeyRelease() {
    const int i = sheet_.current();
    // On each release the column follows the line: the last line edits its dish number, and any
    // other line its quantity, which is then checked.
    const bool lastLine = i == sheet_.lineCount() - 1;
    sheet_.setCurrentColumn(lastLine ? DishNo : Quantity);
    if (sheet_.currentColumn() == Quantity) {
        const pricing::QuantityCheck check = pricing::checkQuantity(sheet_.cell(i, Quantity));
        if (check != pricing::QuantityCheck::Ok) {
            msg::warn(QStringLiteral("数量有误！"), this);
            // A wrongly scanned quantity shows the warning a second time.
            if (check == pricing::QuantityCheck::WrongScanned) msg::warn(QStringLiteral("数量有误！"), this);
            sheet_.setCell(i, Quantity, QString());
        }
        Recalc();
    } else {
        refreshGrid();
    }
}
