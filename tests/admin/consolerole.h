#pragma once
// The statement console's own PostgreSQL role, set up for the test database
// as the README's set-up does (the test server's main connection is a
// superuser that owns the tables), and named in this machine's settings. On
// SQLite there is nothing to set up.
#include "app/machinesettings.h"
#include "db/db.h"

#include <QString>

namespace consolerole {

inline constexpr const char* kRole = "tolvane_t_console";

inline bool setUp(QString* error) {
    if (db::engine() != db::Engine::PostgreSQL) return true;
    const QString role = QString::fromLatin1(kRole);
    // One role for the whole test server; test programs may make it at once.
    const QStringList statements = {
        QStringLiteral("DO $$BEGIN CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE; "
                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$")
            .arg(role),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("REVOKE ALL ON userinfo, tolvane_set FROM %1").arg(role),
    };
    for (const QString& s : statements)
        if (!db::exec(s, {}, error)) return false;
    machine::setValue(QStringLiteral("console/user"), role);
    return true;
}

}  // namespace consolerole
