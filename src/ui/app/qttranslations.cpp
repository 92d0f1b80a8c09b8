// Loading Qt's own translations at start-up (see qttranslations.h).
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qttranslations {

// The translator is parented to app, so once installed it lives as long as the application.
QTranslator* install(QCoreApplication* app, const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* t = new QTranslator(app);
    // The requested locale is tried first, and Chinese (China) is tried only when that load fails,
    // because || stops at the first success.
    const bool loaded = t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
                        t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                QStringLiteral("_"), folder);
    // If either step fails, the translator is deleted here and nullptr is returned, so no unloaded
    // translator stays attached to app.
    if (!loaded || !QCoreApplication::installTranslator(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

}  // namespace qttranslations
