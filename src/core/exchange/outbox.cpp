/*
 * Reads and writes the two outbox options in this machine's settings and guards the queue
 * operations with them: ready, enqueue and pending each check enabled() first, so with the option
 * off nothing touches the store database's zb_outbox table.
 */
#include "exchange/outbox.h"

#include "app/machinesettings.h"
#include "db/db.h"
#include "db/schema.h"

namespace outbox {

bool enabled() {
    const QString v = machine::value(QStringLiteral("headoffice/sendsales")).toString().trimmed().toLower();
    // Case is ignored, so "YES" is on; any other text, an empty one included, counts as off.
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
}

void setEnabled(bool on) {
    machine::setValue(QStringLiteral("headoffice/sendsales"), on ? QStringLiteral("true") : QStringLiteral("false"));
}

int intervalMinutes() {
    bool ok = false;
    const int m = machine::value(QStringLiteral("headoffice/sendminutes"), 0).toInt(&ok);
    return ok && m > 0 ? m : 0;
}

void setIntervalMinutes(int minutes) { machine::setValue(QStringLiteral("headoffice/sendminutes"), qMax(0, minutes)); }

bool ready(QString* error) {
    if (!enabled()) return true;
    if (schema::upgradeHeadOfficeOutbox()) return true;
    if (error) *error = QStringLiteral("无法建立总部上传队列");
    return false;
}

bool enqueue(const QString& sheetNo, QString* error) {
    if (!enabled()) return true;
    return db::exec(QStringLiteral("insert into zb_outbox(sheetno) values(?)"), {sheetNo}, error);
}

int pending() {
    // The zero-row probe tells a missing table from an empty queue before the count runs.
    if (!enabled() || !db::probe(QStringLiteral("select sheetno from zb_outbox where 1=0"))) return -1;
    const db::Result r = db::query(QStringLiteral("select count(*) from zb_outbox"));
    return r.ok() ? r.value(0, 0).toInt() : -1;
}

QString pendingText(int n) { return QStringLiteral("未上传销售：%1张").arg(n); }

}  // namespace outbox
