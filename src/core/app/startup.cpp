#include "app/startup.h"

#include "app/applog.h"
#include "app/session.h"
#include "db/db.h"
#include "db/schema.h"

namespace startup {

bool openDatabase(QString* error) {
    applog::install();
    if (!db::open(db::configFromSettings(), error)) return false;
    schema::upgradeMemberCardStatus();
    return true;
}

void afterLogin() {
    schema::upgradePrintSwitch();
    readPrintSwitch();
}

void readPrintSwitch() {
    const db::Result r = db::query(QStringLiteral("select * from pos_set"));
    session().dyj = r.value(0, QStringLiteral("dykg")).trimmed();
}

}  // namespace startup
