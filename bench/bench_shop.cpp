// The speed of the program on the benchmark shop (three busy years), side by
// side with the bare engine on the same rows: the receipt history of a day and
// recording a sale on SQLite and PostgreSQL (when TOLVANE_TEST_PG names a
// server), opening the front-desk settings and ringing up a dish through the
// cashier screen on SQLite. Prints one table. Figures of a shared machine
// vary; the ratios are what to compare.
#include "app/session.h"
#include "sections.h"
#include "shopstore.h"
#include "support/testenv.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

using namespace benchshop;

namespace {
// The offscreen platform's complaint about size hints, once per window, says nothing here.
QtMessageHandler g_previous = nullptr;
void quieter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) g_previous(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 1);
    QApplication app(argc, argv);
    g_previous = qInstallMessageHandler(quieter);
    TestEnv env;
    session().operName = QStringLiteral("1001");
    std::vector<Figure> figures;
    int failed = 0;
    for (db::Engine e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const char* name = e == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
        if (e == db::Engine::PostgreSQL && postgresServer().isEmpty()) {
            std::printf("%s: skipped (TOLVANE_TEST_PG not set)\n", name);
            continue;
        }
        QString error, where;
        double seconds = 0;
        Sizes sizes;
        if (!ensure(e, &error, &seconds, &sizes)) {
            std::printf("%s: the benchmark shop cannot be made: %s\n", name, qPrintable(error));
            ++failed;
            continue;
        }
        if (seconds > 0) std::printf("%s: benchmark shop made in %.1f s: %s\n", name, seconds, sizes.text().c_str());
        if (!openCopy(e, &where, &error)) {
            std::printf("%s: the benchmark shop cannot be opened: %s\n", name, qPrintable(error));
            ++failed;
            continue;
        }
        std::string why;
        std::unique_ptr<Bare> bare =
            e == db::Engine::SQLite
                ? Bare::sqlite(where.toStdString(), &why)
                : Bare::postgres((postgresServer() + QStringLiteral(" dbname=") + where).toStdString(), &why);
        if (!bare) {
            std::printf("%s: bare connection failed: %s\n", name, why.c_str());
            ++failed;
        } else {
            std::printf("%s: measuring …\n", name);
            std::fflush(stdout);
            figures.push_back(historyOfDay(name, *bare));
            figures.push_back(recordSale(name, *bare));
            // At FULL the disk's flush hides what the program adds; NORMAL shows it.
            if (e == db::Engine::SQLite && synchronousSetting() != QLatin1String("NORMAL"))
                figures.push_back(recordSale(name, *bare, QStringLiteral("NORMAL")));
            bare.reset();
            if (e == db::Engine::SQLite)
                for (Figure& f : screens()) figures.push_back(f);
        }
        dropCopy(e, where);
    }
    printTable(figures);
    return failed;
}
