// The receipt history of a day on the benchmark shop: the program's listing
// (receipthistory::sheetsOfDay) against the bare engine answering the same
// rows from the index on the sale date. Days alternate between the two.
#include "frontdesk/receipthistory.h"
#include "sections.h"
#include "shopgen.h"

#include <QDate>
#include <cstdio>

namespace benchshop {

Figure historyOfDay(const char* engine, Bare& bare) {
    Figure f;
    f.what = "Receipt history, one day";
    f.engine = engine;
    f.goal = "≤ 2× bare";
    const int byDate = bare.prepare("select * from pos_payflow where operdate=? order by sheetno");
    const QDate first(kSampleYear, kSampleMonth, kSampleDay);
    long sheets = 0, mismatches = 0;
    for (int round = 0; round < 60; ++round) {
        const QDate day = first.addDays(round % 20);
        db::Result r;
        f.program.us.push_back(timeUs([&] { r = receipthistory::sheetsOfDay(day); }));
        std::vector<std::string> cells;
        long rows = 0;
        const std::string date = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        f.bare.us.push_back(timeUs([&] { rows = bare.run(byDate, {date}, &cells); }));
        // The same sheets in the same order.
        if (!r.ok() || rows != r.size()) ++mismatches;
        else
            for (int i = 0; i < rows; ++i)
                if (cells[size_t(i) * size_t(r.columns().size())] != r.value(i, 0).toStdString()) ++mismatches;
        if (round == 0) sheets = rows;
    }
    char note[160];
    std::snprintf(note, sizeof note, "%ld sheets on %s; bare: `operdate=?` on its index%s", sheets,
                  first.toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                  mismatches ? "; ROWS DIFFER" : "");
    f.note = note;
    return f;
}

}  // namespace benchshop
