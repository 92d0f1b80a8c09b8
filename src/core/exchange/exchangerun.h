#pragma once
// One run of the front-end exchange: the till's front-end store (an SQLite
// file of its own, posdata/database.db in the data directory, made afresh from
// its template posdata/database_back.db) is brought in step with the head
// office. In order:
//   1. every sale of the store goes to the head office with its member-points
//      update, one sale at a time, and only then leaves the store;
//   2. the store is replaced by a copy of its template;
//   3. the master data, the till settings and empty sale tables are copied
//      from the head office, each table in one transaction;
//   4. the head office's categories are read for the cashier screen's strip.
// The run works on its own connections, opened and closed in the thread that
// calls run(); it reports progress through signals, so a window can show them
// while the run works in another thread.
#include "exchange/headoffice.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

namespace exchange {

// The system's words of the exchange.
inline QString uploadingText() { return QStringLiteral("正在上传销售数据！"); }
inline QString finishedText() { return QStringLiteral("信息下载完毕，敲回车进入收银系统！"); }
inline QString uploadFailedText() { return QStringLiteral("上传销售数据失败！"); }
inline QString downloadFailedText() { return QStringLiteral("下载失败！"); }

struct StorePaths {
    QString store;          // posdata/database.db
    QString storeTemplate;  // posdata/database_back.db
    // The two files in a data directory (the current directory by default).
    static StorePaths inDataDir(const QString& dataDir = QString());
};

// (lbno, lbmc) of each category, as the cashier screen's strip shows them.
using CategoryRows = QList<QPair<QString, QString>>;

enum class Result { Done, UploadFailed, DownloadFailed, Stopped };

struct Outcome {
    Result result = Result::Done;
    QString message;  // what the user is shown for a failure
    QString detail;   // why (the database's or the file system's words)
    CategoryRows categories;
};

// Where a test can stop a run as though the program had been killed there:
// a sale committed on the head office and not yet deleted from the store, or
// a sale wholly moved. The hook returns false to stop.
enum class StopPoint { SaleOnHeadOffice, SaleMoved };
using StopHook = std::function<bool(StopPoint point, const QString& sheetno)>;

class ExchangeRun : public QObject {
    Q_OBJECT
public:
    ExchangeRun(const HeadOffice& headOffice, const StorePaths& paths, QObject* parent = nullptr);

    void setStopHook(StopHook hook) { stopHook_ = std::move(hook); }

    // Runs the exchange in the calling thread and returns how it ended.
    Outcome run();

    // The tables copied from the head office, in order, with their status texts.
    struct TableCopy {
        const char* status;   // nullptr: the status of the row before
        const char* table;
        const char* columns;  // "*": every column of the server's table
        bool structureOnly;   // no rows: an empty sale table
        int progress;         // added to the bar after the table
    };
    static const QList<TableCopy>& tableCopies();

signals:
    // Shows the group with the bar at 0 of maximum.
    void barReset(int maximum);
    void progressed(int position);
    void statusChanged(const QString& text);

private:
    StopHook stopHook_;
    HeadOffice headOffice_;
    StorePaths paths_;
};

// Writes an empty database as the store's template when none exists.
bool ensureTemplate(const QString& templatePath, QString* error);

}  // namespace exchange
