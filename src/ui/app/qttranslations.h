#pragma once
// Qt's own texts (file dialogs, standard buttons, context menus) in the
// user's language: Qt's translations for the locale, and Chinese, the
// program's own language, when Qt has none for it.
#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace qttranslations {

// Installs Qt's translation for `locale` (or Chinese) on the application.
// Returns the translator installed (owned by the application), nullptr when
// no translation file could be loaded.
QTranslator* install(QCoreApplication* app, const QLocale& locale = QLocale());

}  // namespace qttranslations
