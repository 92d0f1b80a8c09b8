// Recording a 10-line sale with a member card and two stored-value cards on
// the benchmark shop: sale::RecordSale against the same statements run bare,
// prepared once, in one transaction. Recordings alternate between the two;
// sheet numbers come from a fixed clock after the shop's last day (the
// program's "88…", the bare run's "77…"), so a run always writes the same rows.
#include "common/decimal.h"
#include "db/db.h"
#include "frontdesk/ordersheet.h"
#include "frontdesk/sale.h"
#include "sections.h"

#include <QDateTime>
#include <sched.h>

namespace benchshop {

namespace {

const char* const kTaken = "select (select count(*) from pos_payflow where sheetno=?)"
                           " + (select count(*) from pos_saleflow where sheetno=?) as n";
const char* const kLine = "insert into pos_saleflow(sheetno,spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz)"
                          " values(?,?,?,?,?,?,?,?,?,?,?)";
const char* const kCard = "update czk_info set xfje=COALESCE(xfje,0)+CAST(? AS NUMERIC),"
                          "ye=COALESCE(ye,0)-CAST(? AS NUMERIC) where czkno=?";
const char* const kPay = "insert into pos_payflow(sheetno,zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,moneycard,cardje,"
                         "fs,hykno,ywyno,operid,zh,operdate) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
const char* const kPoints = "update hyk_fen set dqjf=COALESCE(dqjf,0)+CAST(? AS NUMERIC),"
                            "je=COALESCE(je,0)+CAST(? AS NUMERIC) where hykno=?";
const char* const kRead = "select dqjf from hyk_fen where hykno=?";

std::vector<std::string> texts(const db::Result& r, int row) {
    std::vector<std::string> out;
    for (const QString& v : r.row(row)) out.push_back(v.toStdString());
    return out;
}

// On PostgreSQL the recording runs with this process and the server
// processes of both connections on one core. A statement is a round trip to
// the server; waking a server process that waits on an idle core of a
// virtual machine costs about 0.1 ms a trip, and which of the two
// connections gets the idle core is chance: it, not the program, decided the
// ratio (1.3× or 3× from one run to the next).
class OneCore {
public:
    explicit OneCore(const std::vector<pid_t>& pids) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        for (pid_t p : pids) {
            cpu_set_t was;
            if (sched_getaffinity(p, sizeof was, &was) != 0 || sched_setaffinity(p, sizeof one, &one) != 0) {
                pinned_ = false;
                continue;
            }
            kept_.push_back({p, was});
        }
    }
    ~OneCore() {
        for (auto& [p, was] : kept_) sched_setaffinity(p, sizeof was, &was);
    }
    bool pinned() const { return pinned_; }

private:
    std::vector<std::pair<pid_t, cpu_set_t>> kept_;
    bool pinned_ = true;
};

}  // namespace

QString synchronousSetting() {
    if (db::engine() != db::Engine::SQLite) return {};
    static const char* const names[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
    const int n = db::scalar(QStringLiteral("PRAGMA synchronous")).toInt();
    return QString::fromLatin1(n >= 0 && n <= 3 ? names[n] : "?");
}

Figure recordSale(const char* engine, Bare& bare, const QString& synchronous) {
    Figure f;
    f.what = "Recording a 10-line sale, two cards, points";
    const QString own = synchronousSetting();
    if (!synchronous.isEmpty()) {
        db::exec(QStringLiteral("PRAGMA synchronous=") + synchronous);
        f.what += " (both at " + synchronous.toStdString() + ")";
    }
    f.engine = engine;
    f.goal = "≤ 1.5× bare";
    const bool sqlite = db::engine() == db::Engine::SQLite;

    // The sheet: ten dishes of the menu for member 80001, paid 20 and 30 from
    // two wallets and the rest in cash.
    frontdesk::OrderSheet sheet;
    const db::Result menu =
        db::query(QStringLiteral("select spno from spxx_info where tc='0' order by spno limit 10 offset 200"));
    for (int i = 0; i < menu.size(); ++i) sheet.enter(menu.value(i, 0), QStringLiteral("1"), false, QDate(2027, 1, 1));
    pricing::Context ctx;
    ctx.member = true;
    const pricing::Totals totals = sheet.recalc(ctx);
    sale::Sheet header;
    header.operatorId = QStringLiteral("1002");
    header.memberCard = QStringLiteral("80001");
    header.waiter = QStringLiteral("005-->服务员");
    header.table = QStringLiteral("12");
    header.total = header.payable = totals.total;
    header.lineCount = QString::number(totals.lineCount);
    sale::Payment pay;
    pay.total = pay.receivable = totals.total;
    pay.discount = pay.waived = QStringLiteral("0");
    pay.cards = {{QStringLiteral("80002"), QStringLiteral("20"), {}}, {QStringLiteral("80003"), QStringLiteral("30"), {}}};
    pay.cardTotal = QStringLiteral("50");
    pay.cashRetained = pay.cashTendered = (Decimal::fromText(totals.total) - Decimal(50)).toString();
    pay.change = QStringLiteral("0");
    const QDateTime start(QDate(2027, 1, synchronous.isEmpty() ? 1 : 2), QTime(10, 0));

    // The first recording, not timed, gives the rows the bare run writes too.
    const sale::Recorded first = sale::RecordSale(sheet.lines(), header, pay, [&] { return start; });
    const db::Result lines = db::query(
        QStringLiteral("select spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz from pos_saleflow where sheetno=? order by idno"),
        {first.sheetNo});
    const db::Result payRow = db::query(QStringLiteral("select zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,moneycard,cardje,"
                                                       "fs,hykno,ywyno,operid,zh,operdate from pos_payflow where sheetno=?"),
                                        {first.sheetNo});
    if (!first.ok || lines.size() != 10 || payRow.size() != 1) {
        f.note = "FAILED: " + first.error.toStdString() + lines.error().toStdString();
        return f;
    }
    if (sqlite) bare.run(bare.prepare("PRAGMA synchronous=" + synchronousSetting().toStdString()), {});
    const int begin = bare.prepare(sqlite ? "BEGIN IMMEDIATE" : "BEGIN"), commit = bare.prepare("COMMIT");
    const int taken = bare.prepare(kTaken), line = bare.prepare(kLine), card = bare.prepare(kCard),
              payment = bare.prepare(kPay), points = bare.prepare(kPoints), read = bare.prepare(kRead);
    const std::string total = payRow.value(0, 0).toStdString(), bcjf = payRow.value(0, 5).toStdString();

    std::vector<pid_t> pids;
    if (!sqlite) {
        std::vector<std::string> cell;
        bare.run(bare.prepare("select pg_backend_pid()"), {}, &cell);
        pids = {0, pid_t(db::scalar(QStringLiteral("select pg_backend_pid()")).toInt()),
                pid_t(cell.empty() ? 0 : std::stoi(cell.front()))};
    }
    const OneCore core(pids);
    long failures = 0;
    for (int i = 1; i <= 400; ++i) {
        const QDateTime at = start.addSecs(i);
        sale::Recorded rec;
        f.program.us.push_back(timeUs([&] { rec = sale::RecordSale(sheet.lines(), header, pay, [&] { return at; }); }));
        if (!rec.ok) ++failures;

        const std::string no = sale::sheetNumber(QStringLiteral("77"), at).toStdString();
        bool ok = true;
        f.bare.us.push_back(timeUs([&] {
            ok = bare.run(begin, {}) >= 0 && bare.run(taken, {no, no}) == 1;
            for (int l = 0; l < lines.size() && ok; ++l) {
                std::vector<std::string> v = texts(lines, l);
                v.insert(v.begin(), no);
                ok = bare.run(line, v) >= 0;
            }
            ok = ok && bare.run(card, {"20", "20", "80002"}) >= 0 && bare.run(card, {"30", "30", "80003"}) >= 0;
            std::vector<std::string> p = texts(payRow, 0);
            p.insert(p.begin(), no);
            ok = ok && bare.run(payment, p) >= 0 && bare.run(points, {bcjf, total, "80001"}) >= 0 &&
                 bare.run(read, {"80001"}) == 1 && bare.run(commit, {}) >= 0;
        }));
        if (!ok) ++failures;
    }
    // The durability both sides ran at.
    f.note = sqlite ? "synchronous " + synchronousSetting().toStdString() + " (WAL)" +
                          (synchronous.isEmpty() ? "" : "; the program's own: " + own.toStdString())
                    : "server: fsync " + db::scalar(QStringLiteral("SHOW fsync")).toStdString() + ", synchronous_commit " +
                          db::scalar(QStringLiteral("SHOW synchronous_commit")).toStdString() +
                          (core.pinned() ? "; this process and both server processes on one core"
                                         : "; NOT ON ONE CORE (no permission): the ratio is chance");
    if (failures) f.note += "; SOME RECORDINGS FAILED";
    if (!synchronous.isEmpty()) db::exec(QStringLiteral("PRAGMA synchronous=") + own);
    return f;
}

}  // namespace benchshop
