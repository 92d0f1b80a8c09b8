#pragma once
// The front-desk settings as the window 前台设置 edits them: the one settings
// row of pos_set (every row is written alike), the store name server.dm, and
// the print switch of the session.
#include <QString>
#include <optional>

namespace frontsettings {

struct Values {
    QString ym;                 // receipt title
    QString yj1, yj2, yj3;      // receipt footers, kept untrimmed
    QString hykKs, hykWs;       // member card: start digit, length
    QString jfbl;               // money per point
    QString czkKs, czkWs;       // stored-value card: start digit, length
    bool printBalance = false;  // printye "打印" / "不打印"
    bool weight = false;        // tmlx "重量" (else "金额")
    QString tmksbz;             // bulk-goods barcode prefix
    QString fenset;             // "四舍五入" / "抹去分"
    QString maxml;              // waiver limit, per cent
    bool byCategory = false;    // cdlx "按类别厨打" (else "统一厨打")
    bool kitchenAtCheckout = false;  // jzcd "打印" / ""
    bool printingOff = false;   // dykg "关" / ""
    QString ckno;               // retail warehouse (the text before "-->")
    QString storeName;          // server.dm
};

// Codes that replace built-in ones; a value is stored (hashed) only when given.
struct Codes {
    std::optional<QString> salesPurge;
    std::optional<QString> reprint;
};

// Opening the window: the schema upgrades of pos_set and pos_saleflow, the
// default row ('', 1, 5) when pos_set is empty, then the values of the first
// rows of pos_set and server. False with the reason when the database fails.
bool open(Values* values, QString* error = nullptr);

// Saving: an empty waiver limit becomes "0"; one update of every pos_set row,
// the store name into every server row (a row is added when there is none),
// the codes when given — all or nothing. On success the session's print switch
// follows dykg at once; on failure it keeps its value.
bool save(Values values, const Codes& codes = {}, QString* error = nullptr);

}  // namespace frontsettings
