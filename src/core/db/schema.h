#pragma once
// The tables of the store database, created whole on a new database, and the
// probe-and-repair upgrades that bring an older database up to date.
#include <QString>
#include <QStringList>

namespace schema {

// Creates every table, index and the seed rows when the database holds no
// tables yet. A database that already has tables is left as it is.
bool ensureCreated(QString* error = nullptr);

// The statements that create the whole schema on the connected engine.
QStringList createStatements();

// Names of every table of the schema.
QStringList tableNames();

// Upgrades, each a probe select followed by its repair when the probe fails.
// Each returns false only when the repair itself failed.
bool upgradeMemberCardStatus();   // hyk_info.zt, before the login
bool upgradePrintSwitch();        // pos_set.dykg = '关', after the login
bool upgradeKitchenTicketType();  // pos_set.cdlx = '统一厨打'
bool upgradeCheckoutKitchen();    // pos_set.jzcd
bool upgradeKitchenMark();        // pos_saleflow.cdbz
bool upgradeDishRemarks();        // table cpbz

}  // namespace schema
