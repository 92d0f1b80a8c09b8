#pragma once
// The queue of this till's sales for the head office of a chain. With the
// option [headoffice] sendsales=true each sale or refund the till records is
// put in the queue (table zb_outbox of the store database: the sheet number)
// in the same transaction that records it, so a recorded sale is always
// queued and a sale rolled back never is. The sender (chainsend.h) takes it
// out only after the head office committed the sale. With the option off
// (the default) nothing is queued and no table is made.
#include <QString>

namespace outbox {

// [headoffice] sendsales: whether this till sends its own sales.
bool enabled();
void setEnabled(bool on);
// [headoffice] sendminutes: the background sending interval; 0 = only with
// the exchange key.
int intervalMinutes();
void setIntervalMinutes(int minutes);

// With the option on: makes the queue table when the store database lacks
// it. Runs outside any transaction. True with the option off.
bool ready(QString* error = nullptr);
// With the option on: queues a sheet; called inside the recording
// transaction. True with the option off.
bool enqueue(const QString& sheetNo, QString* error = nullptr);
// Sales waiting in the queue of the store database; -1 when there is no
// queue (option off, or the table is not made).
int pending();
// The cashier's status-line text for n unsent sales.
QString pendingText(int n);

}  // namespace outbox
