#pragma once
// Where this till's head office is: the PostgreSQL server that receives the
// till's sales and hands out the master data. Kept in this machine's settings
// file under [headoffice] (host, port, name, user); the password, if the server
// asks for one, comes from the PostgreSQL password file (~/.pgpass), which the
// client library reads by itself; it is never stored in the program's settings.
#include <QString>

namespace exchange {

struct HeadOffice {
    QString host;  // host name or socket folder
    int port = 5432;
    QString name;  // database name
    QString user;
    int connectTimeout = 5;  // seconds

    bool isSet() const { return !host.trimmed().isEmpty() && !name.trimmed().isEmpty(); }
};

// Reads and writes the [headoffice] section of this machine's settings.
HeadOffice headOfficeFromSettings();
void saveHeadOffice(const HeadOffice& h);

}  // namespace exchange
