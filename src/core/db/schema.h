#pragma once
// The tables of the store database, created whole on a new database, and the
// probe-and-repair upgrades that bring an older database up to date.
#include <QString>
#include <QStringList>

namespace schema {

// The settings row of a new database: one kitchen ticket for all dishes and
// the print switch on (empty), as the till reads them.
inline constexpr const char* kDefaultKitchenTicket = "统一厨打";
inline constexpr const char* kDefaultPrintSwitch = "";

// Brings the database to the whole schema: creates the tables and indexes it
// lacks (seed rows go into tables made now), and on PostgreSQL turns length-
// limited text columns into TEXT. A complete database is only read. Safe when
// several programs do it at the same moment.
bool ensureCreated(QString* error = nullptr);

// The statements that create the whole schema on the connected engine.
QStringList createStatements();

// Names of every table of the schema.
QStringList tableNames();

// Upgrades, each a probe select (reading no row) followed by its repair when
// the probe fails. Each returns false only when the repair itself failed.
bool upgradeMemberCardStatus();   // hyk_info.zt, before the login
bool upgradePrintSwitch();        // pos_set.dykg = '关', after the login
bool upgradeKitchenTicketType();  // pos_set.cdlx = '统一厨打'
bool upgradeCheckoutKitchen();    // pos_set.jzcd
bool upgradeKitchenMark();        // pos_saleflow.cdbz
bool upgradeDishRemarks();        // table cpbz
// The queue of sales waiting for the head office (table zb_outbox), made only
// on a till that sends its sales to a head office.
bool upgradeHeadOfficeOutbox();

}  // namespace schema
