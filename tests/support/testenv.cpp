#include "support/testenv.h"

#include "app/machinesettings.h"
#include "app/session.h"
#include "common/desktop.h"
#include "db/db.h"
#include "devices/printqueue.h"
#include "frontdesk/printing.h"

#include <QStandardPaths>
#include <QtTest>

msg::Answer MessageRecorder::ask(msg::Kind kind, const QString& title, const QString& text) {
    shown.append({kind, title, text, QString()});
    if (onShown) onShown(shown.last());
    if (kind == msg::Kind::Warning || kind == msg::Kind::Error) return msg::Answer::Ok;
    if (!answers.isEmpty()) return answers.takeFirst();
    return defaultAnswer;
}

bool MessageRecorder::input(msg::Kind kind, const QString& title, const QString& prompt, QString* value) {
    shown.append({kind, title, prompt, value ? *value : QString()});
    if (onShown) onShown(shown.last());
    if (inputs.isEmpty()) return false;
    if (value) *value = inputs.takeFirst();
    return true;
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const Shown& s : shown) out << s.text;
    return out;
}

TestEnv::TestEnv() {
    oldCwd_ = QDir::currentPath();
    QDir::setCurrent(data_.path());
    hadXdg_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    oldXdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    // The program's log (per-user data folder) goes to the same temporary place.
    hadXdgData_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    oldXdgData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (config_.path() + QStringLiteral("/data")).toLocal8Bit());
    oldHandler_ = msg::setHandler(&messages);
    desktop::setOpenFileHook([this](const QString& p) {
        openedFiles << p;
        return true;
    });
    desktop::setEndProgramHook([this] { ++endProgramCalls; });
    session() = Session();
    // A receipt left pending by an earlier test function is not this one's.
    printing::setReceiptPending(false);
}

TestEnv::~TestEnv() {
    // Printouts this test gave finish (and report) while it is still the one
    // running, so none lands in the next test; nor does its pending receipt.
    if (devices::PrintQueue::instance().pending() > 0 && printing::waitForPrinters(60000))
        QCoreApplication::sendPostedEvents();
    printing::setReceiptPending(false);
    db::close();
    msg::setHandler(oldHandler_);
    desktop::setOpenFileHook(nullptr);
    desktop::setEndProgramHook(nullptr);
    session() = Session();
    QDir::setCurrent(oldCwd_);
    if (hadXdg_) qputenv("XDG_CONFIG_HOME", oldXdg_);
    else qunsetenv("XDG_CONFIG_HOME");
    if (hadXdgData_) qputenv("XDG_DATA_HOME", oldXdgData_);
    else qunsetenv("XDG_DATA_HOME");
}

QString TestEnv::configDir() const { return machine::configDir(); }

namespace testenv {

bool dependenciesRequired() { return qEnvironmentVariable("TOLVANE_REQUIRE_ALL") == QLatin1String("1"); }

QString program(const QString& name) { return QStandardPaths::findExecutable(name); }

}  // namespace testenv
