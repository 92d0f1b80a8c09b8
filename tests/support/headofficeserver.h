#pragma once
// A private PostgreSQL server that plays a till's head office: started from
// the installed server binaries (initdb, pg_ctl; as the postgres user when
// running as root), reachable only through a Unix socket in a temporary
// folder, stopped when the object goes. Each call of createDatabase() gives a
// fresh head-office database with the program's tables.
#include "exchange/headoffice.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class HeadOfficeServer {
public:
    // The port names the socket file; TOLVANE_HEADOFFICE_PG_PORT overrides it.
    explicit HeadOfficeServer(int port = 55517);
    ~HeadOfficeServer();

    // False (with the reason) when no server binaries are installed here.
    static bool available(QString* why = nullptr);
    bool start(QString* error);
    void stop();
    bool isRunning() const { return running_; }

    // A new database with every table of the program; the settings to reach it.
    bool createDatabase(exchange::HeadOffice* out, QString* error);
    // Settings that reach nothing (a head office that is down).
    exchange::HeadOffice unreachable() const;

private:
    bool runAsServerUser(const QStringList& command, QString* output);

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_;
    int port_;
    bool running_ = false;
    int serial_ = 0;
};
