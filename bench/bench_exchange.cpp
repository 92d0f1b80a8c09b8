// The front-end exchange against a local head office (a private PostgreSQL
// server): the upload of 1,000 sales of 5 lines each from the front-end
// store, and the download of the master data with 2,000 dishes and 5,000
// member cards. One full run per iteration; the two phases are timed apart
// (upload: from the start until the download begins, the store reset
// included; download: from there to the end) and printed in seconds.
#include "benchsupport.h"
#include "db/db.h"
#include "exchange/exchangerun.h"
#include "support/headofficeserver.h"
#include "support/testenv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <cstdio>

namespace {

// The counts size both sides: the head office gets dishes D1..D2000 and cards H1..H5000, and the
// store's sales refer to those same numbers.
constexpr int kSales = 1000;
constexpr int kLinesPerSale = 5;
constexpr int kDishes = 2000;
constexpr int kCards = 5000;

// Opens a PostgreSQL connection to the head office and runs the statements in order. Because of
// the ok && short-circuit, the first failure skips the rest. The connection is then closed; the
// result is false if opening fails or any statement fails.
bool officeExec(const exchange::HeadOffice& h, const QStringList& sql) {
    db::Config c;
    c.engine = db::Engine::PostgreSQL;
    c.host = h.host;
    c.port = h.port;
    c.name = h.name;
    c.user = h.user;
    if (!db::open(c)) return false;
    bool ok = true;
    for (const QString& s : sql) ok = ok && db::exec(s);
    db::close();
    return ok;
}

struct Store {
    TestEnv env;
    // Members are initialised in declaration order, so env exists before the server on its fixed
    // port 55518 and before paths are taken.
    HeadOfficeServer server{55518};
    exchange::HeadOffice office;
    exchange::StorePaths paths = exchange::StorePaths::inDataDir();
    bool ok = false;

    // ok becomes true only when the server starts, the database is created into office, and all
    // four seeding statements succeed: 9 categories, the dishes, the cards and their hyk_fen rows.
    Store() {
        QString e;
        if (!server.start(&e) || !server.createDatabase(&office, &e)) {
            std::fprintf(stderr, "head office: %s\n", qPrintable(e));
            return;
        }
        ok = officeExec(office, {
            QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf) select g::text,'类别'||g,'1','0' from generate_series(1,9) g"),
            QStringLiteral("insert into spxx_info(spno,spmc,lbno,jj,sj,hyj,tc,spdw,tiaoma) select 'D'||g,'菜品'||g,"
                           "(g%9+1)::text,4,10.5+g%50,9.5,'0','份','69'||g from generate_series(1,%1) g").arg(kDishes),
            QStringLiteral("insert into hyk_info(hykno,xm,ksrq,jsrq) select 'H'||g,'会员'||g,'2026-01-01','2027-12-31'"
                           " from generate_series(1,%1) g").arg(kCards),
            QStringLiteral("insert into hyk_fen(hykno,dqjf,jian,jia,je) select 'H'||g,0,0,0,0 from generate_series(1,%1) g")
                .arg(kCards),
        });
    }

    // The store holding kSales sales, written as a till would leave them.
    bool fillStore() {
        // A complete exchange run must end Done before any sales are written into paths.store.
        exchange::ExchangeRun first(office, paths);
        if (first.run().result != exchange::Result::Done) return false;
        bool good = false;
        {
            // Uses a named connection, separate from the program's own. It lives in an inner block
            // because Qt requires every QSqlDatabase and QSqlQuery using the connection to be
            // destroyed before removeDatabase.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_store"));
            d.setDatabaseName(paths.store);
            good = d.open() && d.transaction();
            QSqlQuery h(d), l(d);
            good = good && h.prepare(QStringLiteral(
                               "insert into pos_payflow(sheetno,zje,yh,qk,lkje,zq,dq,xj,ys,ml,bcjf,hykno,ywyno,zh,operid,"
                               "operdate,fs) values(?,52.5,0,0,0,0,0,52.5,52.5,0,5,?,'w1','3','1001','2026-12-13',?)")) &&
                   l.prepare(QStringLiteral("insert into pos_saleflow(sheetno,spno,idno,spsl,sptj,spsj,hyj,yhj,spjj,jfz)"
                                            " values(?,?,?,1,0,10.5,0,10.5,4,1)"));
            for (int s = 0; good && s < kSales; ++s) {
                // For example, s=0 gives "88261213000000" and s=999 gives "88261213000999".
                const QString sheet = QStringLiteral("88%1").arg(261213000000LL + s);
                h.addBindValue(sheet);
                // Odd sales carry card H(s%kCards+1), so s=1 gives H2; even sales carry an empty
                // card.
                h.addBindValue(s % 2 ? QStringLiteral("H%1").arg(s % kCards + 1) : QString());
                // Every sale whose s is a multiple of ten gets "退货"; all others get "销售".
                h.addBindValue(s % 10 ? QStringLiteral("销售") : QStringLiteral("退货"));
                good = h.exec();
                for (int i = 1; good && i <= kLinesPerSale; ++i) {
                    l.addBindValue(sheet);
                    // For example, s=0 and i=1 give dish D2.
                    l.addBindValue(QStringLiteral("D%1").arg((s * 7 + i) % kDishes + 1));
                    l.addBindValue(i);
                    good = l.exec();
                }
            }
            good = good && d.commit();
            if (!good) std::fprintf(stderr, "store: %s\n", qPrintable(h.lastError().text() + l.lastError().text()));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_store"));
        // Empties the head office's sale tables, so each iteration uploads into empty tables.
        return good && officeExec(office, {QStringLiteral("delete from pos_saleflow"), QStringLiteral("delete from pos_payflow")});
    }
};

Store* store = nullptr;

void BM_Exchange(benchmark::State& state) {
    if (!store->ok) {
        state.SkipWithError("no head office");
        return;
    }
    double upload = 0, download = 0;
    for (auto _ : state) {
        // Filling the store happens while timing is paused, but the printed upload figure starts
        // at the later t0.
        state.PauseTiming();
        if (!store->fillStore()) {
            state.SkipWithError("cannot fill the store");
            return;
        }
        exchange::ExchangeRun run(store->office, store->paths);
        auto t0 = std::chrono::steady_clock::now();
        auto tDownload = t0;
        // A reset to maximum 100 marks the start of the download. If none arrives, tDownload keeps
        // the time from before the resume, which makes u slightly negative and lets d cover the
        // whole run.
        QObject::connect(&run, &exchange::ExchangeRun::barReset, [&](int maximum) {
            if (maximum == 100) tDownload = std::chrono::steady_clock::now();
        });
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        const exchange::Outcome o = run.run();
        const auto t1 = std::chrono::steady_clock::now();
        if (o.result != exchange::Result::Done) {
            state.SkipWithError(qPrintable(o.detail));
            return;
        }
        const double u = std::chrono::duration<double>(tDownload - t0).count();
        const double d = std::chrono::duration<double>(t1 - tDownload).count();
        std::printf("upload of %d sales x %d lines: %.2f s   download of %d dishes, %d cards: %.2f s\n", kSales,
                    kLinesPerSale, u, kDishes, kCards, d);
        // The counters keep the slowest of the iterations for each phase.
        upload = std::max(upload, u);
        download = std::max(download, d);
    }
    state.counters["upload_max_s"] = upload;
    state.counters["download_max_s"] = download;
}
BENCHMARK(BM_Exchange)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithStore(argc, argv, store); }
