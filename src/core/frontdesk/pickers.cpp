/*
 * Holds the checks and figures behind the cashier's pickers: card numbers padded to the configured
 * width, member and stored-value card checks against their tables and validity dates, the
 * stored-value PIN, the amount proposed and allowed on a card, dish remarks, waiter entries and
 * the key help. Each check returns an enum, and the matching message function turns it into the
 * text shown, empty for Ok and Failed; a failing statement's reason goes to *error. Typed or
 * stored amounts are read as Decimal.
 */
#include "frontdesk/pickers.h"
#include "frontdesk/lookups.h"

#include "common/nodelabel.h"
#include "app/passwords.h"
#include "common/decimal.h"
#include "db/db.h"

namespace pickers {

namespace {

// Reads the start-digit and width columns of the first pos_set row; on a failed query or no row
// both stay empty, which fillCardNumber takes as no padding.
CardDigits digitsOf(const char* ks, const char* ws) {
    CardDigits d;
    const db::Result r = db::query(QStringLiteral("select * from pos_set"));
    if (!r.ok() || r.isEmpty()) return d;
    d.ks = r.value(0, QString::fromLatin1(ks));
    d.ws = r.value(0, QString::fromLatin1(ws));
    return d;
}

// Only the first 10 characters count, so a text with a time part is read as its date; an
// unreadable text gives an invalid date, which validity treats as no bound.
QDate dateOf(const QString& text) {
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString zeroWhenEmpty(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Amounts typed or stored: an empty or unreadable text counts as 0.
Decimal amountOf(const QString& text) { return Decimal::fromText(text.trimmed()); }

QString notYetMessage(const QString& ksrq) {
    return QStringLiteral("该卡还不能使用，请在") + ksrq.trimmed().left(10) + QStringLiteral("以后使用！");
}

}  // namespace

// ---- Card numbers ----------------------------------------------------------

CardDigits memberCardDigits() { return digitsOf("hyk_ks", "hyk_ws"); }
CardDigits walletDigits() { return digitsOf("czk_ks", "czk_ws"); }

QString fillCardNumber(const QString& typed, const CardDigits& digits) {
    const QString number = typed.trimmed();
    // Padding needs both settings; the value of ks is only tested for being set and is never
    // prepended.
    if (digits.ks.trimmed().isEmpty() || digits.ws.trimmed().isEmpty()) return number;
    bool ok = false;
    const int width = digits.ws.trimmed().toInt(&ok);
    // Width 8 turns typed "123" into "00000123"; a width that is not a number, or not above the
    // typed length, leaves the number as typed.
    if (!ok || width <= number.size()) return number;
    return QString(width - number.size(), QLatin1Char('0')) + number;
}

// ---- Validity --------------------------------------------------------------

Validity validity(const QString& ksrq, const QString& jsrq, const QDate& today) {
    const QDate first = dateOf(ksrq);
    const QDate last = dateOf(jsrq);
    // Both bounds are inclusive, so a card is valid on its first and last day; a missing or
    // unreadable date sets no bound.
    if (first.isValid() && today < first) return Validity::NotYet;
    if (last.isValid() && today > last) return Validity::Expired;
    return Validity::Valid;
}

// ---- Member card -----------------------------------------------------------

MemberCheck checkMemberCard(const QString& number, const QDate& today, MemberCard* card, QString* error) {
    const db::Result r = db::query(lookups::memberCard(), {number});
    if (!r.ok()) {
        if (error) *error = r.error();
        return MemberCheck::Failed;
    }
    if (r.isEmpty()) return MemberCheck::NotFound;
    MemberCard c;
    c.hykno = r.value(0, "hykno").trimmed();
    c.ksrq = r.value(0, "ksrq").trimmed();
    c.jsrq = r.value(0, "jsrq").trimmed();
    // Filled also for NotYet and Expired, so memberMessage can show the start date.
    if (card) *card = c;
    switch (validity(c.ksrq, c.jsrq, today)) {
    case Validity::NotYet: return MemberCheck::NotYet;
    case Validity::Expired: return MemberCheck::Expired;
    case Validity::Valid: break;
    }
    return MemberCheck::Ok;
}

QString memberMessage(MemberCheck check, const MemberCard& card) {
    switch (check) {
    case MemberCheck::NotFound: return QStringLiteral("卡号有误或不存在！");
    case MemberCheck::NotYet: return notYetMessage(card.ksrq);
    case MemberCheck::Expired: return QStringLiteral("该卡已过有效期！");
    case MemberCheck::Ok:
    case MemberCheck::Failed: break;
    }
    return QString();
}

QString memberPoints(const QString& number) {
    // An empty result or empty points text shows as "0".
    return zeroWhenEmpty(db::scalar(lookups::memberPoints(), {number}));
}

QString walletBalance(const QString& number) {
    return zeroWhenEmpty(db::scalar(QStringLiteral("select ye from czk_info where czkno=?"), {number}));
}

QString memberLine(const QString& points, const QString& balance) {
    return QStringLiteral("当前积分:") + points + QStringLiteral("  剩余钱数:") + balance;
}

// ---- Stored-value card -----------------------------------------------------

namespace {
WalletCard walletFrom(const db::Result& r) {
    WalletCard c;
    auto v = [&](const char* column) { return r.value(0, QString::fromLatin1(column)).trimmed(); };
    c.czkno = v("czkno");
    c.xm = v("xm");
    c.zt = v("zt");
    c.ksrq = v("ksrq");
    c.jsrq = v("jsrq");
    c.ffje = v("ffje");
    c.jiaqian = v("jiaqian");
    c.jianqian = v("jianqian");
    c.xfje = v("xfje");
    c.ye = zeroWhenEmpty(v("ye"));
    return c;
}

// The used numbers are trimmed, while `number` is compared as passed.
bool alreadyUsed(const QString& number, const QStringList& usedNumbers) {
    for (const QString& used : usedNumbers)
        if (used.trimmed() == number) return true;
    return false;
}
}  // namespace

WalletCheck checkWalletCard(const QString& number, const QStringList& usedNumbers, const QDate& today,
                            WalletCard* card, QString* error) {
    // Checked before any query, so a card already used on this sheet never reaches the database.
    if (alreadyUsed(number, usedNumbers)) return WalletCheck::AlreadyUsed;
    const db::Result r = db::query(lookups::wallet(), {number});
    if (!r.ok()) {
        if (error) *error = r.error();
        return WalletCheck::Failed;
    }
    if (r.isEmpty()) return WalletCheck::NotFound;
    const WalletCard c = walletFrom(r);
    if (card) *card = c;
    switch (validity(c.ksrq, c.jsrq, today)) {
    case Validity::NotYet: return WalletCheck::NotYet;
    case Validity::Expired: return WalletCheck::Expired;
    case Validity::Valid: break;
    }
    // The state is tested only after the dates pass, so an expired card in another state reports
    // Expired.
    if (c.zt != QStringLiteral("启用")) return WalletCheck::NotInUse;
    return WalletCheck::Ok;
}

QString walletMessage(WalletCheck check, const WalletCard& card) {
    switch (check) {
    case WalletCheck::AlreadyUsed: return QStringLiteral("该卡号已使用!");
    case WalletCheck::NotFound: return QStringLiteral("卡号有误或不存在！");
    case WalletCheck::NotYet: return notYetMessage(card.ksrq);
    case WalletCheck::Expired: return QStringLiteral("该卡已过有效期！");
    // The card's own state word goes into the message, for example "该卡已" + zt + "!".
    case WalletCheck::NotInUse: return QStringLiteral("该卡已") + card.zt + QStringLiteral("!");
    case WalletCheck::Ok:
    case WalletCheck::Failed: break;
    }
    return QString();
}

PinCheck checkWalletPin(const QString& number, const QString& pin, WalletCard* card, QString* error) {
    const db::Result r = db::query(QStringLiteral("select a.*,case when a.mm is null then 1 else 0 end as nopin"
                                                " from czk_info a where a.czkno=?"),
                                   {number});
    if (!r.ok()) {
        if (error) *error = r.error();
        return PinCheck::Failed;
    }
    if (r.isEmpty()) return PinCheck::Wrong;
    // A card whose PIN is null matches no PIN at all (an empty one neither).
    if (r.value(0, "nopin") == QLatin1String("1")) return PinCheck::Wrong;
    bool rehash = false;
    // verify sets rehash when the stored PIN was not yet in hashed form.
    if (!passwords::verify(pin, r.value(0, "mm"), &rehash)) return PinCheck::Wrong;
    if (rehash) {
        // An older database kept the PIN as typed: from now on only its hash.
        const QString hashed = passwords::hash(pin);
        // When hashing yields empty text the stored PIN stays; the PIN is accepted whatever the
        // update does.
        if (!hashed.isEmpty())
            db::exec(QStringLiteral("update czk_info set mm=? where czkno=?"), {hashed, r.value(0, "czkno")});
    }
    // *card is filled only for a correct PIN.
    if (card) *card = walletFrom(r);
    return PinCheck::Ok;
}

// Examples for a sale: balance 100 and 80 due propose Covers 80; balance 50 proposes Short 50 with
// the balance message; balance 0 or -5 gives ZeroBalance. A refund proposes the full amount still
// to pay.
Proposal propose(const QString& balance, const QString& stillToPay, bool refund) {
    Proposal p;
    const Decimal ye = amountOf(balance);
    // A refund puts the money back on the card, whatever it holds.
    if (refund) {
        p.kind = Proposal::Covers;
        p.amount = amountOf(stillToPay).toString();
        return p;
    }
    // A card without money (or overdrawn) pays nothing.
    if (ye <= Decimal()) {
        p.kind = Proposal::ZeroBalance;
        p.message = QStringLiteral("该卡余额为零!");
        return p;
    }
    const Decimal due = amountOf(stillToPay);
    if (ye >= due) {
        p.kind = Proposal::Covers;
        p.amount = due.toString();
        return p;
    }
    p.kind = Proposal::Short;
    p.amount = ye.toString();
    p.message = QStringLiteral("该卡余额不足应付款,卡余额为") + p.amount + QStringLiteral("!");
    return p;
}

AmountCheck checkAmount(const QString& amount, const QString& balance, const QString& amountDue, bool refund) {
    const Decimal ye = amountOf(balance);
    const Decimal je = amountOf(amount);
    // A refund onto a card is limited by what is paid back, not by the balance.
    if (refund) {
        // For a refund: 30 against 20 due is AboveDue, 0 or less is Nothing.
        if (je <= Decimal()) return AmountCheck::Nothing;
        return je > amountOf(amountDue) ? AmountCheck::AboveDue : AmountCheck::Ok;
    }
    // Nothing to take, or nothing to take it from (a negative amount would
    // put money on the card).
    if (ye <= Decimal() || je <= Decimal()) return AmountCheck::Nothing;
    // Due is tested before balance: with balance 50 and 80 due, 90 is AboveDue and 60 is
    // AboveBalance.
    if (je > amountOf(amountDue)) return AmountCheck::AboveDue;
    if (je > ye) return AmountCheck::AboveBalance;
    return AmountCheck::Ok;
}

QString amountMessage(AmountCheck check) {
    switch (check) {
    case AmountCheck::AboveDue: return QStringLiteral("付款金额超过应付金额！");
    case AmountCheck::AboveBalance: return QStringLiteral("付款金额超过卡余额！");
    // Nothing gives no message, and the caller takes nothing from the card.
    case AmountCheck::Nothing:
    case AmountCheck::Ok: break;
    }
    return QString();
}

QString balanceAfter(const QString& balance, const QString& amount, bool refund) {
    // A refund adds to the balance, a sale subtracts: 50 and 30 give 20 on a sale, 80 on a refund.
    return (refund ? amountOf(balance) + amountOf(amount) : amountOf(balance) - amountOf(amount)).toString();
}

// ---- Remarks ---------------------------------------------------------------

QString plainName(const QString& name) {
    const int at = name.indexOf(QLatin1Char('['));
    // Everything from the first "[" is dropped: "鱼[辣][少盐]" gives "鱼".
    return at < 0 ? name : name.left(at);
}

QString bracketed(const QString& remark) { return QLatin1Char('[') + remark.trimmed() + QLatin1Char(']'); }

bool remarkRows(const QString& lineName, QVector<RemarkRow>* rows, QString* error) {
    // Cleared first, so a failing query leaves no rows.
    rows->clear();
    const db::Result r = db::query(QStringLiteral("select * from cpbz order by lbno"));
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    const QString name = lineName.trimmed();
    for (int i = 0; i < r.size(); ++i) {
        RemarkRow row;
        row.text = bracketed(r.value(i, "lbmc"));
        // A remark is ticked when the line's trimmed name already holds its bracketed text.
        row.ticked = name.contains(row.text);
        rows->append(row);
    }
    return true;
}

QString nameWithRemarks(const QString& lineName, const QVector<RemarkRow>& rows) {
    const QString name = lineName.trimmed();
    if (name.isEmpty()) return name;
    QString remarks;
    for (const RemarkRow& row : rows)
        if (row.ticked) remarks += row.text;
    // The remarks are rebuilt in row order from the ticked rows only; a remark on the name without
    // a row is dropped.
    return plainName(name) + remarks;
}

// ---- Waiters ---------------------------------------------------------------

QStringList waiterEntries(QString* error) {
    QStringList out;
    const db::Result r = db::query(QStringLiteral("select * from ywy_info order by userid"));
    if (!r.ok()) {
        if (error) *error = r.error();
        return out;
    }
    // Each entry is the waiter's id and name joined by nodelabel::make; on a failed query the list
    // stays empty.
    for (int i = 0; i < r.size(); ++i)
        out << nodelabel::make(r.value(i, "userid"), r.value(i, "usermc"));
    return out;
}

bool waiterAccepted(const QString& text, const QStringList& entries) {
    const QString t = text.trimmed();
    // An empty text means no waiter and is accepted; anything else must equal an entry exactly
    // after trimming.
    return t.isEmpty() || entries.contains(t);
}

// ---- Key reference ---------------------------------------------------------

QStringList helpLines() {
    // The key groups, an empty line between them; then the notes together.
    const QStringList keys = {
        QStringLiteral("      结帐:+       挂单，取单:G         取消单据:V       修改密码:A"),
        QStringLiteral("  删除菜品:Delete      开钱箱:P            厨打:End      输入桌号:Z"),
        QStringLiteral("    会员卡:K           储值卡:C       储值卡清除:M       退菜:T"),
        QStringLiteral("    信用卡:L             礼券:U            面券:J        免零:↑"),
        QStringLiteral("       补打:空格键，N"),
        QStringLiteral(" 返回,退出:ESC           套菜:Ctrl      售价：/    数量：*  "),
        QStringLiteral(" 菜品上翻：Page up       菜品下翻：Page Down         业务员:- "),
        QStringLiteral(" 前台打印厨打:B         菜品注备：O           对帐单：X"),
        QStringLiteral("  帮助:H         "),
    };
    const QStringList notes = {
        QStringLiteral("1.在结帐时可以按'+'打印小票,如果按回车键则不打印小票。"),
        QStringLiteral("2.用户可以通过↑↓移动选择商品。"),
        QStringLiteral("3.退菜＇Ｔ＇是反复键，可以进入退菜状态也可以进入销售状态．"),
        QStringLiteral("4.面券的使用金额不能大于实际的面类消费金额．"),
        QStringLiteral("5.在各个操作界面里'ESC'是通用的返回退出键."),
        QStringLiteral("6.免零金额不能大于后台设置的免零百分比."),
    };
    QStringList out;
    // Every key line, the last included, is followed by an empty line, so the notes start after a
    // blank.
    for (const QString& line : keys) out << line << QString();
    out << notes;
    return out;
}

}  // namespace pickers
