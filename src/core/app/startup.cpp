/*
 * Runs the start-up steps: logging and the database before the login, the upgrades and the print
 * switch after it, and a check of the till number setting.
 */
#include "app/startup.h"

#include "app/applog.h"
#include "app/session.h"
#include "db/db.h"
#include "app/machinesettings.h"
#include "db/schema.h"
#include "frontdesk/sale.h"

#include <QDir>
#include <QLoggingCategory>

namespace startup {

bool openDatabase(QString* error) {
    // Installed first, so warnings raised while opening the database reach the log file.
    applog::install();
    if (!db::open(db::configFromSettings(), error)) return false;
    schema::upgradeMemberCardStatus();
    return true;
}

QString tillNumberProblem() {
    const QVariant stored = machine::value(sale::kTillSetting);
    // An unset till number is not a problem.
    if (!stored.isValid()) return {};
    const QString raw = stored.toString();
    const QString used = sale::validTill(raw);
    // validTill returns the number actually used; it equals the trimmed setting only when the
    // setting is valid, so " 01 " passes.
    if (used == raw.trimmed()) return {};
    qWarning().noquote() << "the setting [till] number of" << machine::filePath(QStringLiteral("tolvane.conf"))
                         << "holds" << raw << "which is not two characters; sheet numbers begin with" << used;
    return QStringLiteral("本机设置 [till] number（收款机号）的值“%1”无效：收款机号必须是两个半角字母或数字，例如 01。\n"
                          "本机暂用 %2，可能与别的收款机重号。请在 %3 中改正后重新启动。")
        .arg(raw, used, QDir::toNativeSeparators(machine::filePath(QStringLiteral("tolvane.conf"))));
}

void afterLogin() {
    // The upgrade runs before pos_set is read.
    schema::upgradePrintSwitch();
    readPrintSwitch();
}

void readPrintSwitch() {
    const db::Result r = db::query(QStringLiteral("select * from pos_set"));
    // Only the first row of pos_set is used.
    session().dyj = r.value(0, QStringLiteral("dykg")).trimmed();
}

}  // namespace startup
