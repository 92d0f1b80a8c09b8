#pragma once
// What the small pickers of the cashier screen and of checkout decide without
// widgets: card numbers filled with zeros, the validity of member and
// stored-value cards, the member line, the PIN check of a stored-value card,
// the amount proposed and accepted for a card payment, the remark rule of an
// order line's name, the waiter list, and the key reference text.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pickers {

// ---- Card numbers ----------------------------------------------------------

// How typed card numbers are completed (pos_set: 开始位数 ks, 截取位数 ws).
struct CardDigits {
    QString ks;
    QString ws;
};
// The settings of member cards (hyk_ks, hyk_ws) and of stored-value cards
// (czk_ks, czk_ws), read from the first row of pos_set. Empty when unreadable.
CardDigits memberCardDigits();
CardDigits walletDigits();

// The trimmed number, filled on the left with "0" up to ws characters, but
// only when both ks and ws are non-empty; a longer number stays as it is.
QString fillCardNumber(const QString& typed, const CardDigits& digits);

// ---- Validity --------------------------------------------------------------

enum class Validity { Valid, NotYet, Expired };
// A card is valid from its first day (ksrq) to its last day (jsrq), both
// included; a missing date sets no limit on that side.
Validity validity(const QString& ksrq, const QString& jsrq, const QDate& today);

// ---- Member card -----------------------------------------------------------

enum class MemberCheck { Ok, NotFound, NotYet, Expired, Failed };
struct MemberCard {
    QString hykno;
    QString ksrq;  // yyyy-mm-dd
    QString jsrq;
};
// Reads the member card by number and checks its validity on `today`.
MemberCheck checkMemberCard(const QString& number, const QDate& today, MemberCard* card,
                            QString* error = nullptr);
// The refusal shown for a check other than Ok/Failed.
QString memberMessage(MemberCheck check, const MemberCard& card);
// The card's current points (hyk_fen.dqjf) and the balance of the
// stored-value card of the same number (czk_info.ye); "0" when missing or empty.
QString memberPoints(const QString& number);
QString walletBalance(const QString& number);
// "当前积分:" + points + "  剩余钱数:" + balance.
QString memberLine(const QString& points, const QString& balance);

// ---- Stored-value card -----------------------------------------------------

struct WalletCard {
    QString czkno, xm, zt, ksrq, jsrq;
    QString ffje, jiaqian, jianqian, xfje, ye;  // ye: "0" when empty
};

enum class WalletCheck { Ok, AlreadyUsed, NotFound, NotYet, Expired, NotInUse, Failed };
// The checks of a typed card number, in their order: already used in this
// checkout (usedNumbers), unknown, not yet valid, expired, not "启用".
WalletCheck checkWalletCard(const QString& number, const QStringList& usedNumbers, const QDate& today,
                            WalletCard* card, QString* error = nullptr);
// The message of a check other than Ok/Failed.
QString walletMessage(WalletCheck check, const WalletCard& card);

enum class PinCheck { Ok, Wrong, Failed };
// Reads the card by number and compares the PIN with the stored (hashed) one.
// A PIN still stored as plain text by an older database matches once and is
// then replaced by its hash. A card whose PIN is null takes no PIN at all.
PinCheck checkWalletPin(const QString& number, const QString& pin, WalletCard* card, QString* error = nullptr);

// What the dialog does with a card's balance against what is still to pay.
struct Proposal {
    enum Kind { ZeroBalance, Covers, Short } kind = ZeroBalance;
    QString amount;   // proposed for 金额 (Covers, Short)
    QString message;  // shown before proposing (ZeroBalance, Short)
};
// stillToPay = amount due minus what cards have already taken. On a refund
// the whole of stillToPay goes back onto the card, whatever its balance.
Proposal propose(const QString& balance, const QString& stillToPay, bool refund = false);

enum class AmountCheck {
    Nothing,       // no balance or no amount: back to the card box
    AboveDue,      // "付款金额超过应付金额！"
    AboveBalance,  // "付款金额超过卡余额！"
    Ok,
};
// On a refund the balance sets no limit (the money goes onto the card).
AmountCheck checkAmount(const QString& amount, const QString& balance, const QString& amountDue,
                        bool refund = false);
QString amountMessage(AmountCheck check);
// Balance left on the card after taking the amount, or after putting it back
// on a refund (shortest decimal form).
QString balanceAfter(const QString& balance, const QString& amount, bool refund = false);

// ---- Remarks ---------------------------------------------------------------

// The name of a line without its remarks: the text before the first "[".
QString plainName(const QString& name);
// "[" + trimmed remark + "]".
QString bracketed(const QString& remark);
struct RemarkRow {
    QString text;  // "[remark]"
    bool ticked = false;
};
// Every remark of cpbz in the order of lbno, ticked when the line's name
// already carries it. False (with the reason) when the table cannot be read.
bool remarkRows(const QString& lineName, QVector<RemarkRow>* rows, QString* error = nullptr);
// The line's new name: its plain name followed by the ticked remarks in list
// order (so remarks are replaced, never doubled). An empty name stays empty.
QString nameWithRemarks(const QString& lineName, const QVector<RemarkRow>& rows);

// ---- Waiters ---------------------------------------------------------------

// Every waiter as trimmed userid + "-->" + trimmed usermc.
QStringList waiterEntries(QString* error = nullptr);
// The waiter box may be accepted: empty after trimming, or one of the entries.
bool waiterAccepted(const QString& text, const QStringList& entries);

// ---- Key reference ---------------------------------------------------------

// The lines of the cashier screen's key reference, one per line.
QStringList helpLines();

}  // namespace pickers
