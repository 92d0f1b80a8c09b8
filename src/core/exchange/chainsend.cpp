/*
 * Uploads the sales queued in the store's zb_outbox table to the head office, in batches ordered
 * by sheet number. Sender first prepares every statement on both links. Each batch is then read
 * from the store and, inside one head-office transaction, each sale is handled in one of three
 * ways. A sale missing from the store is dropped. A sale the office already holds is either
 * counted as already there or, if its rows differ, recorded as colliding. Any other sale is
 * inserted, with its card's points adjusted. Only after the commit are the handled sheets deleted
 * from the outbox, in a separate store transaction. A colliding sheet stays queued, and the cursor
 * moves past it. SendOutcome gathers the counts across batches.
 */
#include "exchange/chainsend.h"

#include "common/decimal.h"
#include "exchange/sqllink.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>

namespace exchange {

namespace {

// Every column of a sale, as the store's schema has them; numbers are the
// money columns (and the line number), the date is operdate.
const char* const kHeader =
    "sheetno,zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,moneycard,cardje,fs,hykno,ywyno,operid,zh,operdate";
// Header columns 1 to 11 (zje up to qk) are numbers; the others stay text.
constexpr int kHeaderFirstNumber = 1, kHeaderLastNumber = 11;
// The positions in kHeader of zje, bcjf, fs, hykno and operdate.
constexpr int kZje = 1, kBcjf = 6, kFs = 14, kHykno = 15, kOperdate = 19;
const char* const kLines = "sheetno,spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz";
// Line columns 2 to 9 (spsl up to idno) are numbers.
constexpr int kLineFirstNumber = 2, kLineLastNumber = 9;

// Any fixed number: one sender at a time checks and writes sheet numbers on
// the head office, so two tills of one shop sending the same queue wait for
// each other instead of failing on the key.
constexpr const char* kSendLock = "select pg_advisory_xact_lock(7365428102)";

// placeholders(3) gives "?,?,?".
QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QLatin1Char(','));
}

// One row as texts: numbers in their shortest exact form, null as empty.
QStringList rowTexts(const QSqlQuery& q, int count, int firstNumber, int lastNumber) {
    // Store and office rows are both turned into texts this way. operator== therefore compares
    // number values, not the way each database spells them.
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const bool number = i >= firstNumber && i <= lastNumber;
        QString t = db::valueText(q.value(i), number);
        // An empty text (a null number) stays empty and is not parsed.
        if (number && !t.isEmpty()) t = Decimal::fromText(t).toString();
        out << t;
    }
    return out;
}

// Values to bind: numbers as exact texts, empty numbers and dates as null.
QVariantList bindValues(const QStringList& row, int firstNumber, int lastNumber, int dateColumn) {
    // For sale lines the caller passes -1 as dateColumn, so no line column is treated as a date.
    QVariantList v;
    for (int i = 0; i < row.size(); ++i) {
        const bool number = i >= firstNumber && i <= lastNumber;
        // Empty numbers and dates are bound as a typed null. An empty text would not do as a
        // number or a date.
        if ((number || i == dateColumn) && row.at(i).isEmpty()) v << QVariant(QMetaType::fromType<QString>());
        else v << row.at(i);
    }
    return v;
}

struct QueuedSale {
    QString sheetno;
    bool inStore = false;
    QStringList header;
    QList<QStringList> lines;
    // Equality looks only at header and lines, not at sheetno or inStore.
    bool operator==(const QueuedSale& o) const { return header == o.header && lines == o.lines; }
};

class Sender {
public:
    Sender(Link& store, Link& office, SendOutcome& out) : store_(store), office_(office), out_(out) {}

    bool prepare(QString* error) {
        // After the first failing prepare the lambda skips the rest, so *error keeps the first
        // reason.
        bool ok = true;
        auto prep = [&](Link& l, QSqlQuery& q, const QString& sql) {
            if (ok) q = l.prepare(sql, error, &ok);
        };
        prep(store_, nextQueued_, QStringLiteral("select sheetno from zb_outbox where sheetno>? order by sheetno limit ?"));
        prep(store_, storeHeader_, QStringLiteral("select %1 from pos_payflow where sheetno=?").arg(QLatin1String(kHeader)));
        prep(store_, storeLines_,
             QStringLiteral("select %1 from pos_saleflow where sheetno=? order by idno").arg(QLatin1String(kLines)));
        prep(store_, unqueue_, QStringLiteral("delete from zb_outbox where sheetno=?"));
        prep(office_, officeHeader_, QStringLiteral("select %1 from pos_payflow where sheetno=?").arg(QLatin1String(kHeader)));
        prep(office_, officeLines_,
             QStringLiteral("select %1 from pos_saleflow where sheetno=? order by idno").arg(QLatin1String(kLines)));
        prep(office_, insertHeader_,
             QStringLiteral("insert into pos_payflow(%1) values(%2)").arg(QLatin1String(kHeader), placeholders(20)));
        prep(office_, insertLine_,
             QStringLiteral("insert into pos_saleflow(%1) values(%2)").arg(QLatin1String(kLines), placeholders(11)));
        prep(office_, points_, QStringLiteral("update hyk_fen set dqjf=coalesce(dqjf,0)+CAST(? AS NUMERIC),"
                                              "je=coalesce(je,0)+CAST(? AS NUMERIC) where hykno=?"));
        return ok;
    }

    // The next batch after `after`; false with the reason on failure.
    bool readBatch(const QString& after, int size, QList<QueuedSale>* batch, QString* error) {
        // All sheet numbers are read, and the query finished, before any sale is read. Only one
        // store result set is open at a time.
        batch->clear();
        // sheetno > after with limit size. With after = "" and size 50, the first call gets the 50
        // lowest sheet numbers.
        if (!Link::run(nextQueued_, {after, size}, error)) return false;
        QStringList sheets;
        while (nextQueued_.next()) sheets << nextQueued_.value(0).toString();
        nextQueued_.finish();
        for (const QString& s : sheets) {
            QueuedSale sale;
            sale.sheetno = s;
            if (!read(store_, storeHeader_, storeLines_, &sale, error)) return false;
            *batch << sale;
        }
        return true;
    }

    // Puts the batch on the head office in one transaction; the sheets it
    // has afterwards (committed) go to done.
    bool sendBatch(const QList<QueuedSale>& batch, QStringList* done, QString* error) {
        done->clear();
        // These counts reach out_ only after the commit, so a failed batch adds nothing to them.
        int sent = 0, there = 0, dropped = 0;
        QStringList collidingSheets;
        LinkTransaction tx(office_, error);
        if (!tx.active()) return false;
        // pg_advisory_xact_lock is held until this transaction ends. A second sender waits here
        // until the first commits or rolls back.
        if (!office_.exec(QString::fromLatin1(kSendLock), {}, error)) return false;
        for (const QueuedSale& s : batch) {
            // The outbox named a sheet the store no longer has. It is unqueued without sending.
            if (!s.inStore) {
                // Purged from the store before it could be sent: nothing to send.
                ++dropped;
                *done << s.sheetno;
                continue;
            }
            QueuedSale office;
            office.sheetno = s.sheetno;
            if (!read(office_, officeHeader_, officeLines_, &office, error)) return false;
            // The office already has this sheet number. If its rows match, the sheet is unqueued.
            // If they differ, it is noted as colliding and left in the outbox.
            if (office.inStore) {
                if (office == s) {
                    ++there;
                    *done << s.sheetno;
                } else {
                    collidingSheets << s.sheetno;
                }
                continue;
            }
            // Lines are inserted before the header.
            for (const QStringList& l : s.lines)
                if (!Link::run(insertLine_, bindValues(l, kLineFirstNumber, kLineLastNumber, -1), error)) return false;
            if (!Link::run(insertHeader_, bindValues(s.header, kHeaderFirstNumber, kHeaderLastNumber, kOperdate), error))
                return false;
            const QString card = s.header.at(kHykno).trimmed();
            if (!card.isEmpty()) {
                Decimal points = Decimal::fromText(s.header.at(kBcjf));
                Decimal amount = Decimal::fromText(s.header.at(kZje));
                // A sale whose fs reads 退货 takes points and amount off the card. With bcjf 12.5
                // and zje 100, dqjf changes by -12.5 and je by -100.
                if (s.header.at(kFs).trimmed() == QStringLiteral("退货")) {
                    points = -points;
                    amount = -amount;
                }
                // A card number with no row in hyk_fen matches nothing here, and the sale is still
                // sent.
                if (!Link::run(points_, {points.toString(), amount.toString(), card}, error)) return false;
            }
            ++sent;
            *done << s.sheetno;
        }
        // Any early return above skips this commit. The caller then does not unqueue, even though
        // done may already list sheets.
        if (!tx.commit(error)) return false;
        out_.sent += sent;
        out_.alreadyThere += there;
        out_.dropped += dropped;
        for (const QString& s : collidingSheets) {
            out_.collidingSheets << s;
            // The first two characters of each colliding sheet number are kept once each;
            // message() reports them as till numbers.
            if (!out_.collidingTills.contains(s.left(2))) out_.collidingTills << s.left(2);
        }
        return true;
    }

    bool unqueue(const QStringList& done, QString* error) {
        // Nothing to delete, so no store transaction is opened.
        if (done.isEmpty()) return true;
        LinkTransaction tx(store_, error);
        if (!tx.active()) return false;
        for (const QString& s : done)
            if (!Link::run(unqueue_, {s}, error)) return false;
        return tx.commit(error);
    }

private:
    // inStore is true only when the header row exists. Lines are read only then, in idno order.
    static bool read(Link&, QSqlQuery& header, QSqlQuery& lines, QueuedSale* sale, QString* error) {
        if (!Link::run(header, {sale->sheetno}, error)) return false;
        sale->inStore = header.next();
        if (sale->inStore) sale->header = rowTexts(header, 20, kHeaderFirstNumber, kHeaderLastNumber);
        header.finish();
        if (!sale->inStore) return true;
        if (!Link::run(lines, {sale->sheetno}, error)) return false;
        while (lines.next()) sale->lines << rowTexts(lines, 11, kLineFirstNumber, kLineLastNumber);
        lines.finish();
        return true;
    }

    Link& store_;
    Link& office_;
    SendOutcome& out_;
    QSqlQuery nextQueued_, storeHeader_, storeLines_, unqueue_, officeHeader_, officeLines_, insertHeader_,
        insertLine_, points_;
};

bool openStore(Link& link, const db::Config& c, QString* error) {
    if (c.engine == db::Engine::SQLite) {
        const QString path = QFileInfo(c.sqliteFile).absoluteFilePath();
        if (!QFileInfo::exists(path)) {
            if (error) *error = QStringLiteral("找不到数据库%1").arg(path);
            return false;
        }
        // An SQLite store must already exist; a missing file is never created here.
        return link.openFile(path, error);
    }
    // Any other engine is opened through the head-office connection path with the store's host,
    // port, name and user.
    HeadOffice h;
    h.host = c.host;
    h.port = c.port;
    h.name = c.name;
    h.user = c.user;
    return link.openHeadOffice(h, error);
}

int countQueued(Link& store) {
    QSqlQuery q = store.prepare(QStringLiteral("select count(*) from zb_outbox"));
    // A failed count gives -1. sendQueued then does not stop early, because only 0 ends it before
    // the upload.
    if (!q.exec() || !q.next()) return -1;
    return q.value(0).toInt();
}

}  // namespace

QString SendOutcome::message() const {
    // Both parts may appear, joined by a line break. A successful run without collisions gives an
    // empty text.
    QStringList parts;
    if (!collidingTills.isEmpty())
        parts << QStringLiteral("收款机号%1与其他门店重复：总部已有相同单号的另一张单据，%2张销售未上传，请更改本机收款机号。")
                     .arg(collidingTills.join(QLatin1Char(',')))
                     .arg(collidingSheets.size());
    // An unreachable office wins over the general failure text.
    if (!reached) parts << QStringLiteral("总部数据库无法连接，销售留待下次上传。");
    else if (!ok) parts << QStringLiteral("上传销售数据失败！");
    return parts.join(QLatin1Char('\n'));
}

SendOutcome sendQueued(const db::Config& storeConfig, const HeadOffice& headOffice, int batchSize,
                       const SendHook& hook) {
    SendOutcome out;
    auto fail = [&out](const QString& why) {
        out.ok = false;
        out.error = why;
    };
    QString error;
    Link store("chainstore");
    if (!openStore(store, storeConfig, &error)) {
        fail(error);
        return out;
    }
    // No queue: this till has never queued a sale.
    if (!store.hasTable(QStringLiteral("zb_outbox"))) {
        // left is 0: a store without the table has nothing to send, and that is no error.
        out.left = 0;
        return out;
    }
    out.left = countQueued(store);
    if (out.left == 0) return out;

    Link office("chainoffice");
    if (!office.openHeadOffice(headOffice, &error)) {
        // reached turns false only when the office could not be reached; other failures leave it
        // as it was.
        out.reached = false;
        fail(error);
        return out;
    }
    Sender sender(store, office, out);
    if (!sender.prepare(&error)) {
        fail(error);
        return out;
    }
    QString after = QStringLiteral("");  // before every sheet number (never null)
    QList<QueuedSale> batch;
    QStringList done;
    // n numbers the batches from 1 for the hook. qMax turns a batchSize of 0 or less into batches
    // of one sale.
    for (int n = 1;; ++n) {
        if (!sender.readBatch(after, qMax(1, batchSize), &batch, &error)) {
            fail(error);
            break;
        }
        if (batch.isEmpty()) break;
        if (!sender.sendBatch(batch, &done, &error)) {
            // A head office gone away leaves the batch wholly unsent.
            out.reached = office.exec(QStringLiteral("select 1"));
            fail(error);
            break;
        }
        if (hook) hook(SendPoint::BatchCommitted, n);
        // If unqueueing fails after the commit, the sheets stay in the outbox. The next run finds
        // them on the office, and equal rows are counted as already there.
        if (!sender.unqueue(done, &error)) {
            fail(error);
            break;
        }
        if (hook) hook(SendPoint::BatchUnqueued, n);
        // The cursor moves past the whole batch, including colliding sheets, so they are not read
        // again in this run.
        after = batch.last().sheetno;
    }
    // Counted again at the end: colliding sheets and those from a failed batch still remain.
    out.left = countQueued(store);
    return out;
}

}  // namespace exchange
