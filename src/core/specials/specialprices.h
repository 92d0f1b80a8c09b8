#pragma once
// Special prices (tjd_pos): a dish sold at a special price over a period of
// days, to everybody ("D" entries) or to customers with a member card ("H").
// The entry number is the kind letter and the moment of saving; two entries
// saved in the same second get numbers one second apart, so an entry number
// names one entry. Every value is bound; search texts are taken literally.
#include "db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace specials {

enum class Kind { General, Member };  // "D", "H"

struct Entry {
    Kind kind = Kind::General;
    QString spno;
    QString spsj;  // the dish's normal price when entered (a copy)
    QString sptj;  // the special price
    QDate ksdate, jsdate;  // first and last day, both included
    QString kstime = QStringLiteral("00:00:00");  // daily times, listed only
    QString jstime = QStringLiteral("23:59:59");
};

// "D" or "H" followed by the moment as yyyyMMddHHmmss.
QString entryNumber(Kind kind, const QDateTime& moment);

enum class Save { Ok, NoDish, NoPrice, Failed };
using Clock = std::function<QDateTime()>;
// Stores one entry under the first free number from the clock's second on.
// Nothing is compared (a special above the normal price, a last day before
// the first are stored as entered). Failed (with the reason) when a price is
// not a number or the database refused it. On Ok, *sheetno is the number.
Save save(const Entry& e, QString* sheetno, QString* error = nullptr, const Clock& clock = {});

struct Filter {
    bool byDate = false;
    QDate from, to;        // the whole period within [from, to]
    bool byDish = true;
    QString dish;          // the dish's code, or a text within its name, specification or unit
    bool general = true;   // list "D" entries
    bool member = true;    // list "H" entries
};
// The entries with their dish's name, specification and unit (entries whose
// dish is gone are not listed), in entry-number order.
db::Result query(const Filter& f);

// Deletes the entry with this number for this dish.
bool remove(const QString& sheetno, const QString& spno, QString* error = nullptr);

}  // namespace specials
