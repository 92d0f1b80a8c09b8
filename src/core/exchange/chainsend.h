#pragma once
// Sending a chain till's queued sales (outbox.h) to its head office, each
// exactly once. In batches, in sheet-number order:
//   1. the batch's sales (header with every column, lines, stored-value card
//      columns) are read from the store database;
//   2. in one head-office transaction each sheet number is looked up there:
//      missing, the sale is inserted with its member-points change; present
//      with the same content (sent before, the till stopped before it could
//      unqueue), nothing is written; present with other content (another
//      shop uses the same till number), nothing is written and the sale stays
//      queued;
//   3. only after the head office committed, the sales it has are removed
//      from the queue, in one store transaction.
// A stop anywhere leaves either the batch not on the head office (its
// transaction never committed) or on it and still queued, which the next run
// finds and only unqueues. It works on connections of its own, opened and
// closed in the calling thread, so it may run beside the cashier screen.
#include "db/db.h"
#include "exchange/headoffice.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

struct SendOutcome {
    bool ok = true;         // every queued sale was dealt with (collisions aside)
    bool reached = true;    // the head office could be reached
    int sent = 0;           // inserted on the head office by this run
    int alreadyThere = 0;   // found there with the same content, unqueued
    int dropped = 0;        // queued sheets no longer in the store (purged)
    int left = -1;          // still queued afterwards (-1 unknown)
    QStringList collidingTills;   // till numbers another shop uses too
    QStringList collidingSheets;  // the sheets kept queued for it
    QString error;          // the database's words for a failure

    // What the user is told, empty when all went well.
    QString message() const;
};

// Where a test can stop the sender as though it had been killed.
enum class SendPoint { BatchCommitted, BatchUnqueued };
using SendHook = std::function<void(SendPoint point, int batch)>;

// The store database of this machine as the sender opens it: SQLite through
// its file, PostgreSQL through host, port, name and user.
SendOutcome sendQueued(const db::Config& store, const HeadOffice& office, int batchSize = 50,
                       const SendHook& hook = {});

}  // namespace exchange
