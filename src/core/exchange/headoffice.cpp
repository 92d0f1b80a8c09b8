/*
 * Loads and stores the head-office connection fields in this machine's settings, trimming the
 * texts both ways and falling back to port 5432 when the stored port is missing, not a number or
 * not above 0.
 */
#include "exchange/headoffice.h"

#include "app/machinesettings.h"

namespace exchange {

HeadOffice headOfficeFromSettings() {
    HeadOffice h;
    h.host = machine::value(QStringLiteral("headoffice/host")).toString().trimmed();
    bool ok = false;
    const int port = machine::value(QStringLiteral("headoffice/port"), 5432).toInt(&ok);
    // A stored port of "abc" or -1 both give 5432.
    h.port = ok && port > 0 ? port : 5432;
    h.name = machine::value(QStringLiteral("headoffice/name")).toString().trimmed();
    h.user = machine::value(QStringLiteral("headoffice/user")).toString().trimmed();
    return h;
}

void saveHeadOffice(const HeadOffice& h) {
    machine::setValue(QStringLiteral("headoffice/host"), h.host.trimmed());
    machine::setValue(QStringLiteral("headoffice/port"), h.port);
    machine::setValue(QStringLiteral("headoffice/name"), h.name.trimmed());
    machine::setValue(QStringLiteral("headoffice/user"), h.user.trimmed());
}

}  // namespace exchange
