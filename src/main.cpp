#include "app/mainwindow.h"
#include "app/qttranslations.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    qttranslations::install(&app);
    // The data directory is the current directory: the database, held sheets,
    // receipt and kitchen files and exports live there.
    Tform_main w;
    w.show();
    QTimer::singleShot(0, &w, [&w] { w.startUp(); });
    return app.exec();
}
