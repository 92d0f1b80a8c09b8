// The bare engines behind Bare, and the figures table.
#include "bare.h"

#include "measure.h"

#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace benchshop {

namespace {

// Keeps one read-write connection and the statements prepared on it; a statement's handle is its
// index in stmts_.
class SqliteBare : public Bare {
public:
    ~SqliteBare() override {
        // Every statement is finalized before the close, since sqlite3_close refuses to close a
        // connection that still has unfinalized statements.
        for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    bool open(const std::string& file) {
        // Without SQLITE_OPEN_CREATE a missing file fails to open. The busy timeout waits up to 5
        // s for a lock held by another connection instead of failing at once with SQLITE_BUSY.
        return sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
               sqlite3_busy_timeout(db_, 5000) == SQLITE_OK;
    }
    int prepare(const std::string& sql) override {
        sqlite3_stmt* s = nullptr;
        // On failure nothing is stored and -1 is returned, which run rejects. Handles stay dense:
        // the first statement prepared is 0.
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) return -1;
        stmts_.push_back(s);
        return int(stmts_.size()) - 1;
    }
    long run(int statement, const std::vector<std::string>& values, std::vector<std::string>* cells) override {
        if (statement < 0) return -1;
        sqlite3_stmt* s = stmts_[size_t(statement)];
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(s, int(i) + 1, values[i].data(), int(values[i].size()), SQLITE_STATIC);
        long rows = 0;
        int rc;
        const int n = sqlite3_column_count(s);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                // A NULL cell becomes an empty string, so *cells keeps exactly rows × columns
                // entries. Callers index row starts by that product.
                if (cells) cells->emplace_back(t ? t : "");
            }
        }
        // The reset lets the next run reuse the statement. rc keeps the code of the last step:
        // only SQLITE_DONE means every row was read. An error part way through returns -1 even
        // though some cells were already added.
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? rows : -1;
    }
    std::string error() const override { return sqlite3_errmsg(db_); }
    sqlite3* db_ = nullptr;

private:
    std::vector<sqlite3_stmt*> stmts_;
};

class PgBare : public Bare {
public:
    ~PgBare() override { PQfinish(c_); }
    bool open(const std::string& info) {
        c_ = PQconnectdb(info.c_str());
        return PQstatus(c_) == CONNECTION_OK;
    }
    int prepare(const std::string& sql) override {
        std::string numbered;
        int n = 0;
        // Each '?' becomes a numbered libpq placeholder in order. For example, "a=? and b=?"
        // becomes "a=$1 and b=$2".
        for (char ch : sql) numbered += ch == '?' ? "$" + std::to_string(++n) : std::string(1, ch);
        // Server-side names follow count_, which advances only on success. Handle n is therefore
        // the name "s" + n that run rebuilds.
        const std::string name = "s" + std::to_string(count_);
        PGresult* r = PQprepare(c_, name.c_str(), numbered.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok ? count_++ : -1;
    }
    long run(int statement, const std::vector<std::string>& values, std::vector<std::string>* cells) override {
        if (statement < 0) return -1;
        std::vector<const char*> p;
        for (const std::string& v : values) p.push_back(v.c_str());
        const std::string name = "s" + std::to_string(statement);
        // Parameters and results are text; null-terminated strings need no lengths.
        PGresult* r = PQexecPrepared(c_, name.c_str(), int(p.size()), p.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        long rows = -1;
        // Statements without rows (BEGIN, insert, update) report COMMAND_OK with zero tuples, so
        // they count 0 rows rather than failing.
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
            rows = PQntuples(r);
            const int n = PQnfields(r);
            for (int i = 0; i < rows; ++i)
                for (int c = 0; c < n; ++c) {
                    // PQgetvalue gives an empty string for NULL, matching the SQLite side.
                    const char* t = PQgetvalue(r, i, c);
                    if (cells) cells->emplace_back(t);
                }
        }
        PQclear(r);
        return rows;
    }
    std::string error() const override { return PQerrorMessage(c_); }

private:
    PGconn* c_ = nullptr;
    int count_ = 0;
};

}  // namespace

std::unique_ptr<Bare> Bare::sqlite(const std::string& file, std::string* error) {
    auto b = std::make_unique<SqliteBare>();
    if (!b->open(file)) {
        *error = b->error();
        return nullptr;
    }
    return b;
}

std::unique_ptr<Bare> Bare::postgres(const std::string& conninfo, std::string* error) {
    auto b = std::make_unique<PgBare>();
    if (!b->open(conninfo)) {
        *error = b->error();
        return nullptr;
    }
    return b;
}

void printTable(const std::vector<Figure>& figures) {
    auto ms = [](double us) {
        char b[32];
        // The precision shrinks as the value grows. For example, 250 µs prints "0.250", 1500 µs
        // prints "1.5", and 123456 µs prints "123".
        std::snprintf(b, sizeof b, us >= 100000 ? "%.0f" : us >= 1000 ? "%.1f" : "%.3f", us / 1000.0);
        return std::string(b);
    };
    std::printf("\n| What | Engine | Program p50 ms | p99 ms | Bare p50 ms | p99 ms | Ratio p50 | Ratio p99 | Goal | Notes |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Figure& f : figures) {
        const double pp50 = f.program.at(0.5), pp99 = f.program.at(0.99);
        std::string b50 = "–", b99 = "–", r50 = "–", r99 = "–";
        if (!f.bare.us.empty()) {
            const double bp50 = f.bare.at(0.5), bp99 = f.bare.at(0.99);
            char x[32];
            b50 = ms(bp50);
            b99 = ms(bp99);
            // The ratio is program over bare, so 3 ms against 2 ms prints "1.50×".
            std::snprintf(x, sizeof x, "%.2f×", pp50 / bp50);
            r50 = x;
            std::snprintf(x, sizeof x, "%.2f×", pp99 / bp99);
            r99 = x;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", f.what.c_str(), f.engine.c_str(),
                    ms(pp50).c_str(), ms(pp99).c_str(), b50.c_str(), b99.c_str(), r50.c_str(), r99.c_str(),
                    f.goal.c_str(), f.note.c_str());
    }
    std::fflush(stdout);
}

}  // namespace benchshop
