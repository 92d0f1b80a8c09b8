#pragma once
// A database connection of the exchange's own, beside the store connection
// "ado_server": the front-end store file or the head office. Each link has a
// connection name of its own and belongs to the thread that opened it; it is
// closed and removed when the link goes.
#include "exchange/headoffice.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace exchange {

class Link {
public:
    explicit Link(const char* role);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // An SQLite file (created when missing).
    bool openFile(const QString& path, QString* error);
    // The head office's PostgreSQL database.
    bool openHeadOffice(const HeadOffice& h, QString* error);
    bool isOpen() const;
    void close();

    QSqlDatabase database() const;
    // A forward-only statement on this link, prepared when sql is given.
    QSqlQuery prepare(const QString& sql, QString* error = nullptr, bool* ok = nullptr);
    // Runs a statement with its values bound in order.
    bool exec(const QString& sql, const QVariantList& binds = {}, QString* error = nullptr);
    // Runs an already prepared statement with these values.
    static bool run(QSqlQuery& q, const QVariantList& binds, QString* error);

    bool begin(QString* error);
    bool commit(QString* error);
    void rollback();

    // Whether a table exists (reads no rows).
    bool hasTable(const QString& table);

private:
    QString name_;
};

// A transaction on a link that rolls back unless committed.
class LinkTransaction {
public:
    LinkTransaction(Link& link, QString* error) : link_(link) { active_ = link_.begin(error); }
    ~LinkTransaction() { if (active_) link_.rollback(); }
    LinkTransaction(const LinkTransaction&) = delete;
    LinkTransaction& operator=(const LinkTransaction&) = delete;
    bool active() const { return active_; }
    bool commit(QString* error) {
        if (!active_) return false;
        active_ = false;
        if (link_.commit(error)) return true;
        link_.rollback();
        return false;
    }

private:
    Link& link_;
    bool active_ = false;
};

// The text of a failed statement or connection.
QString errorText(const QSqlError& e);

}  // namespace exchange
