#pragma once
// The front-desk settings the cashier screen copies from the first row of
// pos_set when it opens. A change in 前台设置 takes effect at the next opening.
#include <QString>

namespace frontdesk {

struct PosSettings {
    QString ym;       // receipt title (trimmed)
    QString yj1;      // receipt footer lines (as stored)
    QString yj2;
    QString yj3;
    QString fenset;   // "四舍五入": the total is rounded to one decimal
    QString maxml;    // waiver limit in percent; "0" when empty
    QString printye;  // "打印": print stored-value balances on the receipt
    QString cdlx;     // kitchen ticket type
    QString jzcd;     // "打印": print the kitchen ticket on the receipt printer at checkout
    // Read but used by the pickers' own copies, not by the cashier screen.
    QString hyk_ks;
    QString hyk_ws;
    QString czk_ks;
    QString czk_ws;
    QString tmlx;
    QString tmksbz;

    // Fixed values of the front desk.
    static constexpr int kReceiptColumns = 32;
    static constexpr const char* kReceiptPort = "lpt1";
    static constexpr int kMemberPointsDivisor = 10;

    // Reads "select * from pos_set" and copies its first row. A table without
    // rows gives the defaults; false (with the reason) when the query fails.
    bool load(QString* error = nullptr);
};

}  // namespace frontdesk
