#pragma once
// Member cards: one card is three rows of one number — the card and its
// holder (hyk_info), its points account (hyk_fen) and its wallet (czk_info,
// the stored-value card of the same number). Created, changed and deleted
// here as a whole; points adjusted by hand with a log row (hyk_jjf).
#include "common/decimal.h"
#include "db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace cards {

// The number a new member card is stored under: the typed number, trimmed,
// filled on the left with "0" as the till fills the number a cashier types
// (开始位数/截取位数 of 前台设置), so the card is found by what is typed at
// the till. An empty number stays empty.
QString storedNumber(const QString& typed);
// What the operator is told when the stored number differs from the typed one.
QString filledMessage(const QString& typed, const QString& stored);

// The card types of table hyklx, in table order.
QStringList cardTypes();

// The card list of the card window: cards that have a points account, with
// the wallet's status and figures. The password column (mm) only says
// whether one is set ("******"), never what it is.
db::Result cardList();
// The same columns for one card (empty when it has no points account).
db::Result cardRow(const QString& hykno);

struct Card {
    QString hykno, xm, lx, xb, jtzz, sfz, dh, gzdw, bz, zt;
    QDate csrq, ksrq, jsrq;
    // The wallet password typed; stored (hashed) only when setPassword.
    QString password;
    bool setPassword = false;
};

enum class SaveResult { Ok, EmptyNumber, Exists, Failed };

// A new card: its three rows in one transaction (the wallet in use, money
// and points 0, registered today). Texts are stored trimmed.
SaveResult insertCard(const Card& card, const QDate& today, QString* error = nullptr);
// The holder's data of the stored card hykno, and the wallet's name, status,
// password (when set) and dates, both or neither. Points and money stay.
SaveResult updateCard(const QString& hykno, const Card& card, QString* error = nullptr);
// Removes the card, its wallet, its points account and both logs, all or
// nothing. Sales that name the card stay.
bool deleteCard(const QString& hykno, QString* error = nullptr);

bool cardExists(const QString& hykno);

// Manual points: the log row and the account's figures, all or nothing.
enum class Adjustment { Add, Deduct };
QString adjustmentWord(Adjustment a);  // "加分" / "减分"
// points: the typed value (empty counts as 0).
bool adjustPoints(const QString& hykno, Adjustment a, const QString& points, const QString& reason,
                  const QString& operid, const QDate& today, QString* error = nullptr);

// Name and figures of a card: xm, and je, jia, jian, dqjf (empty without an
// account). Empty result when there is no such card.
db::Result pointsAccount(const QString& hykno);
// The card's log rows of one kind, in the order written.
db::Result adjustmentLog(const QString& hykno, Adjustment a);
// The card's sales, by sheet number and cashier.
db::Result cardSales(const QString& hykno);

// The conditions of the card query and the combined query.
struct Search {
    QString text;
    bool byRegistered = false;
    QDate registeredFrom, registeredTo;
    bool byValidity = false;
    QDate validFrom, validTo;
    bool byAmount = false;
    QString amountFrom, amountTo;
    bool byPoints = false;
    QString pointsFrom, pointsTo;
    bool byBirthday = false;  // combined query only
    QString days;
};
enum class SearchCheck { Ok, DaysEmpty, AmountWrong, PointsWrong };
SearchCheck checkSearch(const Search& s, bool combined);
QString searchMessage(SearchCheck c);
// The found cards, by number. combined also finds cards without a points
// account and can search birthdays from today on.
db::Result searchCards(const Search& s, bool combined, const QDate& today);
// The month-days ("MM-dd") of birthdays due from today through today + days:
// the window runs into the next year, and 29 February is due on 28 February
// of a year without it.
QStringList birthdayDays(const QDate& today, int days);

// A footer sum: two decimals, thousands separated by commas ("-1,234.50").
QString thousands(const Decimal& value);

}  // namespace cards
