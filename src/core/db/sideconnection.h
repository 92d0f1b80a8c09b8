#pragma once
// A second connection to the store database under a role of its own, beside
// the process's connection "ado_server" (PostgreSQL only): the statement
// console works through one, so that what it may touch is what the server
// grants that role. Statements run one at a time on the connection's own
// libpq handle; results come back in the texts query() gives.
#include "db/db.h"

#include <QString>
#include <QVariantList>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace db {

class SideConnection {
public:
    SideConnection() = default;
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    // Connects to the PostgreSQL database of config (host, port, name and
    // options) as user; the password, if the server asks for one, comes from
    // the PostgreSQL password file. False with the server's words.
    bool open(const Config& config, const QString& user, QString* error = nullptr);
    void close();
    bool isOpen() const { return c_ != nullptr; }

    // Runs sql with its values bound to the "?" in order (without values the
    // text may hold several statements). A connection the server dropped is
    // made again first when no transaction was open on it. detail() of a
    // failed result is the server's own text.
    Result query(const QString& sql, const QVariantList& binds = {});
    // True while a transaction begun on this connection is open (or failed
    // and not yet ended).
    bool inTransaction() const;

private:
    PGconn* c_ = nullptr;
};

}  // namespace db
