#pragma once
// The database connection of the process, "ado_server", and the only place
// that talks to the database: opened through QtSql, its statements run on the
// connection's own handle (SQLite's or libpq's calls); a long report may read
// on extra read-only connections beside it. Every value is bound as a
// parameter; results come back as the texts the screens work with: numbers in
// their shortest decimal form, dates as yyyy-mm-dd, null as an empty text.
// Statements that repeat are kept prepared. A failed statement gives a plain
// reason for the cashier; the database's own words go to the log (category
// "tolvane.db").
#include <QByteArrayView>
#include <QDate>
#include <QLoggingCategory>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <string>
#include <vector>

class QSqlError;

namespace db {

Q_DECLARE_LOGGING_CATEGORY(lcDb)

inline constexpr const char* kConnectionName = "ado_server";
inline constexpr const char* kSqliteFile = "数据库.db";

enum class Engine { SQLite, PostgreSQL };

struct Config {
    Engine engine = Engine::SQLite;
    QString sqliteFile = QString::fromUtf8(kSqliteFile);  // relative to the data directory
    QString host;          // PostgreSQL: host name or socket folder
    int port = 5432;
    QString name;          // PostgreSQL database name
    QString user;
    QString options;       // extra libpq connect options
};

// A failed statement's words. reasonFor: a plain Chinese reason for the user.
// logText: the database's and the driver's words for the log, without the
// lines and quoted values that would carry a row's values (PostgreSQL's
// DETAIL). consoleText: a Chinese lead-in and the database's message, for the
// owner's statement console.
QString reasonFor(const QSqlError& e);
QString logText(const QSqlError& e);
QString consoleText(const QSqlError& e);

// The store database this machine is set up for (per-machine settings).
Config configFromSettings();

// Opens the connection. A new, empty database gets the whole schema and the
// administrator "1001" (safe when several programs open it at once). False
// (with the reason) when the database cannot be opened or is not a database.
// SQLite runs in WAL mode with synchronous=FULL.
bool open(const Config& config, QString* error = nullptr);
void close();
// True from a successful open() until close(), also while a lost PostgreSQL
// connection waits to be made again by the next statement.
bool isOpen();
Engine engine();

// A result: column names and rows of texts.
class Result {
public:
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    // The database's own words for a failed statement (for the owner's
    // statement console; everyone else shows error()).
    const QString& detail() const { return detail_.isEmpty() ? error_ : detail_; }
    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const QStringList& columns() const { return columns_; }
    int column(const QString& name) const;  // -1 when missing; case-insensitive
    // The text of a cell; empty for a missing row or column.
    QString value(int row, const QString& column) const;
    QString value(int row, int column) const;
    const QStringList& row(int r) const { return rows_[r]; }
    int numRowsAffected() const { return affected_; }

    // Filled by the db module.
    bool ok_ = false;
    QString error_;
    QString detail_;
    QStringList columns_;
    QHash<QString, int> index_;
    QVector<QStringList> rows_;
    int affected_ = 0;
};

// One row handed over as UTF-8 texts, each cell in the text form query()
// gives; valid only during the call that hands it over.
class RowView {
public:
    int size() const { return int(ends_.size()); }
    QByteArrayView cell(int i) const {
        const size_t from = i == 0 ? 0 : ends_[size_t(i) - 1];
        return QByteArrayView(bytes_.data() + from, qsizetype(ends_[size_t(i)] - from));
    }
    QString text(int i) const { return QString::fromUtf8(cell(i)); }

    // Filled by the db module.
    void clear() {
        bytes_.clear();
        ends_.clear();
    }
    void add(const char* p, qsizetype n) {
        bytes_.append(p, size_t(n));
        ends_.push_back(bytes_.size());
    }
    void add(const QString& s) {
        const QByteArray u = s.toUtf8();
        add(u.constData(), u.size());
    }

private:
    std::string bytes_;
    std::vector<size_t> ends_;
};

// One rule for every value bound into a statement, the same on every engine
// (each would otherwise keep, cut or refuse it its own way): a text holds no
// control character (C0, DEL, C1; a NUL would cut it short on PostgreSQL),
// and a number bound as a Decimal (QVariant::fromValue) fits a number column
// (Decimal::fitsStored) and is sent as its exact text. A statement with a
// value against the rule is not run: it fails with controlCharacterText() or
// Decimal::storedRangeText() as its reason, nothing changed.
bool hasControlCharacter(QStringView text);
QString controlCharacterText();

// Runs a statement with its values bound to the "?" placeholders in order.
// Outside a transaction, a statement that finds the connection lost (a
// PostgreSQL server restarted) makes it again and runs once more; inside a
// transaction it fails and the transaction rolls back. error() is a short
// reason fit for a message box; the full text of the database is logged.
Result query(const QString& sql, const QVariantList& binds = {});
// As query, for a select whose rows are too many to keep as texts: each row is
// handed to sink as it is read (its cells as query() gives them, in UTF-8) and
// not kept; the result carries the column names, ok() and error() only. sink
// returns false to stop reading. A statement that fails after rows were handed
// over is not run again.
using RowSink = std::function<bool(const RowView& row)>;
Result queryEach(const QString& sql, const QVariantList& binds, const RowSink& sink);
// As query and queryEach, for a statement that reads much of the sales
// history (reports, back-office queries). On PostgreSQL it runs planned for
// its own values every time (a plan kept from a one-day run reads a year
// badly) and without JIT compilation (which costs more than it saves here).
Result queryHistory(const QString& sql, const QVariantList& binds = {});
Result queryHistoryEach(const QString& sql, const QVariantList& binds, const RowSink& sink);
// Runs the same select over the sales history once for each set of values
// (parts of a long period), handing each part's rows to its own sink. On
// SQLite the parts after the first run at the same time, each on a read-only
// connection of its own to the database file and on a thread of its own (the
// sink is called there); elsewhere, inside a transaction or for a database
// without a file, one after the other. False with a reason when a part
// failed.
bool queryHistoryParts(const QString& sql, const QList<QVariantList>& parts, const std::vector<RowSink>& sinks,
                       QString* error);
// As query, for statements that return no rows. True when it succeeded.
bool exec(const QString& sql, const QVariantList& binds = {}, QString* error = nullptr);
// A probe select: true when the statement runs (the table or column exists).
// No row is read; write probes as "select col from t where 1=0".
bool probe(const QString& sql);
// The first cell of the first row, or empty.
QString scalar(const QString& sql, const QVariantList& binds = {});

// The text form of one database value (as query() gives it).
QString valueText(const QVariant& v, bool numericColumn);

// A date as bound and stored: yyyy-mm-dd.
inline QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// All-or-nothing: rolls back unless committed. Guards nest; an inner guard that
// ends without commit makes the outer commit fail and roll back.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool active() const { return active_; }
    bool commit(QString* error = nullptr);
    void rollback();

private:
    bool active_ = false;
    bool outer_ = false;
};

// Names of the tables of the connected database (lower case).
QStringList tables();

}  // namespace db
