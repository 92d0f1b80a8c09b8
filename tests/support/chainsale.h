#pragma once
// A sale as the cashier screen hands it to recording, for the tests of a
// chain till's queue: one dish 101 at 28, with or without a member card and a
// stored-value card payment, sale or refund.
#include "frontdesk/sale.h"

#include <QDateTime>

namespace chainsale {

struct Options {
    QString till = QStringLiteral("01");
    QString member;        // hykno
    QString walletCard;    // czkno charged 10 of the 28
    bool refund = false;
    QString quantity = QStringLiteral("1");
};

// Records the sale at the moment given; the result of RecordSale.
sale::Recorded record(const QDateTime& moment, const Options& o);

// The member card H001 (5 points, 50 spent) and the wallet C001 (100), as the
// shop's register holds them.
bool seedShop(QString* error);

}  // namespace chainsale
