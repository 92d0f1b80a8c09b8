#pragma once
// Stored-value cards (czk_info) and their log of top-ups and deductions
// (czk_jjq): issuing, editing and deleting a card, the next number to propose,
// top-ups and deductions, and the queries of the stored-value screens. Every
// value is bound; search texts are taken literally. Wallet PINs are stored
// hashed, as the front desk checks them, and no list ever carries one.
#include "db/db.h"

#include <QDate>
#include <QString>
#include <optional>

namespace storedvalue {

struct Card {
    QString czkno, xm, zt, xb, jtzz, sfz, dh, gzdw, bz;
    QDate csrq, ksrq, jsrq;
    // Read only (never written by update): the money figures as stored.
    QString ffje, jiaqian, jianqian, xfje, ye, djrq;
};

enum class SaveResult {
    Ok,
    EmptyAmount,  // "储值卡金额不能为空！"
    EmptyNumber,  // "会员卡号不能为空！"
    Exists,       // "该会员卡号已存在！"
    Failed,       // "保存失败！"
    Missing,      // update of a card that is no longer stored
};

// Every card in number order, with the PIN column reduced to a mark
// ("******" when a PIN is set, empty otherwise).
db::Result cards();
std::optional<Card> card(const QString& czkno);
bool exists(const QString& czkno);

// The number a new stored-value card is stored under: the typed number,
// trimmed, filled on the left with "0" as the till fills a typed
// stored-value card number (储值卡设置 开始位数/截取位数 of 前台设置). An
// empty number stays empty.
QString storedNumber(const QString& typed);

// The number a new card is proposed: the greatest stored card number made of
// digits only, plus 1, padded with "0" on the left to 5 characters. Numbers
// with other characters (a member card "VIP001") are passed over. Empty when
// no card has a whole-number number.
QString nextNumber();
// n + 1 for a text of digits, padded to at least 5 characters.
QString incremented(const QString& digits);

// Issues a card with its opening amount (ffje = ye = amount; the other totals
// stay empty). An empty pin stores the card number as the PIN (hashed).
SaveResult issue(const Card& c, const QString& amount, const QString& pin, QString* error = nullptr);
// Writes the holder's data of the stored card key; the number, the issued
// amount and the money totals are never written. An empty pin keeps the
// stored PIN.
SaveResult update(const QString& key, const Card& c, const QString& pin, QString* error = nullptr);
// Deletes the card row only (its log rows and a member card of the same number
// stay). False (with the reason) when nothing was deleted.
bool remove(const QString& czkno, QString* error = nullptr);

enum class Kind { TopUp, Deduction };
QString kindText(Kind k);  // "加钱" / "减钱"

enum class AdjustResult { Ok, NoCard, Failed };
// One top-up or deduction: the log row, the total and the balance, all or
// nothing. An empty amount counts as 0. A deduction may take the balance
// below zero.
AdjustResult adjust(Kind kind, const QString& czkno, const QString& amount, const QString& reason,
                    const QString& operid, QString* error = nullptr);

// The card's log rows of one kind, oldest first.
db::Result log(const QString& czkno, Kind kind);

// The sales paid with exactly this card (its number between two "#" of the
// card list, or at its end), by sheet number and cashier.
db::Result salesPaidWith(const QString& czkno);

struct Conditions {
    QString text;  // found anywhere in number, name, sex, address, identity, telephone, work unit, remark
    bool byRegistration = false;
    QDate registeredFrom, registeredTo;
    bool byValidity = false;
    QDate validFrom, validTo;  // ksrq >= validFrom and jsrq >= validTo
};
// The cards meeting the conditions, in number order, PIN column as cards().
db::Result search(const Conditions& c);

struct Totals {
    QString ffje, xfje, jianqian, jiaqian, ye;  // "1,234.50"
};
Totals totals(const db::Result& r);
// A money figure with thousands separators and two decimals.
QString money(const QString& value);

}  // namespace storedvalue
