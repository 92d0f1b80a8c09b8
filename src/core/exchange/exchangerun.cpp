/*
 * Carries out one exchange run. The store's sales are read in sheet-number order and handed to
 * Uploader, which puts each on the head office and only then deletes it from the store. resetStore
 * then swaps the store file for a fresh copy of its template, copyTable rebuilds each listed table
 * from the head office, and the head office's categories are returned. Values cross between the
 * databases as texts: numbers as decimal text through Decimal and db::valueText, missing values as
 * null strings. Any failure returns at once with its reason, and a stop from the hook ends the run
 * before the store is reset.
 */
#include "exchange/exchangerun.h"

#include "common/decimal.h"
#include "db/db.h"
#include "exchange/sqllink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <cstdio>

namespace exchange {

namespace {

// The header and line columns a sale carries to the head office.
const char* const kHeaderColumns = "sheetno,zje,yh,qk,lkje,zq,dq,xj,ys,ml,bcjf,hykno,ywyno,zh,operid,operdate,fs";
// Header indexes 1 to 10 (zje through bcjf) travel as numbers; indexes 11 to 16 travel as text.
constexpr int kHeaderNumbers = 10;  // zje … bcjf, after sheetno
const char* const kLineColumns = "sheetno,spno,idno,spsl,sptj,spsj,hyj,yhj,spjj,jfz";

// Decides whether a column's value is turned into text as a number by db::valueText and made
// NUMERIC in a copied table.
bool isNumeric(QMetaType t) {
    switch (t.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// One "?" per bound value, e.g. n = 3 gives "?,?,?".
QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QLatin1Char(','));
}

// A number as it travels: its exact text, or null when there is none.
QVariant numberValue(const QString& text) {
    // Blank text such as "  " becomes a null string, so the column gets NULL rather than a zero or
    // an empty number.
    if (text.trimmed().isEmpty()) return QVariant(QMetaType::fromType<QString>());
    return Decimal::fromText(text).toString();
}

QVariant textValue(const QString& text) {
    // Only a null string becomes NULL; an empty but non-null string is sent as an empty string.
    if (text.isNull()) return QVariant(QMetaType::fromType<QString>());
    return text;
}

// One row of a statement as texts.
QStringList rowTexts(const QSqlQuery& q) {
    // Each column is turned into text by its own declared type, so numeric columns keep their
    // digits as db::valueText writes them.
    const QSqlRecord rec = q.record();
    QStringList out;
    for (int i = 0; i < rec.count(); ++i) out << db::valueText(q.value(i), isNumeric(rec.field(i).metaType()));
    return out;
}

// The header columns in kHeaderColumns order: sheetno 0, zje 1, bcjf 10, hykno 11, operdate 15, fs
// 16.
struct Sale {
    QStringList header;  // kHeaderColumns, trimmed
    QString sheetno() const { return header.at(0); }
    QString zje() const { return header.at(1); }
    QString bcjf() const { return header.at(10); }
    QString hykno() const { return header.at(11); }
    QString operdate() const { return header.at(15); }
    QString fs() const { return header.at(16); }
};

// Both sides of a sheet number agree on what the sale was.
bool sameSale(const Sale& s, const QStringList& office) {
    // office: zje, bcjf, hykno, fs, operdate
    return Decimal::fromText(s.zje()) == Decimal::fromText(office.value(0)) &&
           Decimal::fromText(s.bcjf()) == Decimal::fromText(office.value(1)) &&
           s.hykno() == office.value(2).trimmed() && s.fs() == office.value(3).trimmed() &&
           s.operdate().left(10) == office.value(4).left(10);
}

// Moves sales one at a time between two open links. Its statements are prepared once and reused
// for every sale, so prepareAll must succeed before any moveOne.
class Uploader {
public:
    Uploader(Link& store, Link& office, ExchangeRun& run, const StopHook& hook)
        : store_(store), office_(office), run_(run), hook_(hook) {}

    // Moves every sale; false with the reason when one could not be moved,
    // stopped_ when the hook stopped the run.
    bool moveAll(const QList<Sale>& sales, QString* error) {
        // On a hook stop it returns true with stopped_ set and no progress for that sale; on a
        // failure the sales after it are not tried.
        if (!prepareAll(error)) return false;
        int done = 0;
        for (const Sale& s : sales) {
            if (!moveOne(s, error)) return false;
            if (stopped_) return true;
            emit run_.progressed(++done);
        }
        return true;
    }
    bool stopped() const { return stopped_; }

private:
    bool prepareAll(QString* error) {
        bool ok = true;
        // Once one statement fails to prepare, the rest are skipped, so error keeps the first
        // failure's reason.
        auto prep = [&](Link& l, QSqlQuery& q, const QString& sql) {
            if (ok) q = l.prepare(sql, error, &ok);
        };
        prep(store_, readLines_, QStringLiteral("select %1 from pos_saleflow where sheetno=? order by idno")
                                     .arg(QLatin1String(kLineColumns)));
        prep(store_, deleteLines_, QStringLiteral("delete from pos_saleflow where sheetno=?"));
        prep(store_, deleteHeader_, QStringLiteral("delete from pos_payflow where sheetno=?"));
        prep(office_, find_, QStringLiteral("select zje,bcjf,hykno,fs,operdate from pos_payflow where sheetno=?"));
        prep(office_, insertLine_, QStringLiteral("insert into pos_saleflow(%1) values(%2)")
                                       .arg(QLatin1String(kLineColumns), placeholders(10)));
        prep(office_, insertHeader_, QStringLiteral("insert into pos_payflow(%1) values(%2)")
                                         .arg(QLatin1String(kHeaderColumns), placeholders(17)));
        // Rounded by the statement like every balance: a head office whose
        // money columns are not exact decimals still keeps four decimals.
        prep(office_, points_,
             QStringLiteral("update hyk_fen set dqjf=round(coalesce(dqjf,0)+CAST(? AS NUMERIC),4),"
                            "je=round(coalesce(je,0)+CAST(? AS NUMERIC),4) where hykno=?"));
        return ok;
    }

    // Reads the lines first, then does the head-office work in one transaction, commits it, and
    // only then deletes the sale from the store in a second transaction. The sale therefore never
    // leaves the store before the head office has committed it.
    bool moveOne(const Sale& s, QString* error) {
        // The lines as the store holds them (not trimmed).
        QList<QStringList> lines;
        // hasLines_ is false when the store has no pos_saleflow table; the sale then goes up
        // without lines, and no line delete is run.
        if (hasLines_) {
            if (!Link::run(readLines_, {s.sheetno()}, error)) return false;
            while (readLines_.next()) lines << rowTexts(readLines_);
            readLines_.finish();
        }
        {
            LinkTransaction tx(office_, error);
            if (!tx.active()) return false;
            // The lookup runs inside the head-office transaction, so the check and the inserts
            // that follow see the same state.
            if (!Link::run(find_, {s.sheetno()}, error)) return false;
            const bool arrived = find_.next();
            const QStringList office = arrived ? rowTexts(find_) : QStringList();
            find_.finish();
            // Found and equal: nothing is written, the commit is empty and the store's copy is
            // deleted. Found but different: the run ends with this sale still in the store.
            if (arrived) {
                // Moved by an earlier run that ended before the store forgot
                // it: only the store's copy is left to delete. Another sale
                // under the same number stays in the store, never lost.
                if (!sameSale(s, office)) {
                    if (error) *error = QStringLiteral("总部已有单号%1的另一张单据").arg(s.sheetno());
                    return false;
                }
            } else {
                for (const QStringList& l : lines) {
                    // sheetno and spno go as text; idno through jfz go as numbers.
                    QVariantList v{textValue(l.at(0)), textValue(l.at(1))};
                    for (int i = 2; i < l.size(); ++i) v << numberValue(l.at(i));
                    if (!Link::run(insertLine_, v, error)) return false;
                }
                QVariantList h{s.sheetno()};
                for (int i = 1; i <= kHeaderNumbers; ++i) h << numberValue(s.header.at(i));
                // Indexes 11 to 16 go as text; only an empty operdate (index 15) is sent as NULL,
                // while other empty texts go as empty strings.
                for (int i = kHeaderNumbers + 1; i < s.header.size(); ++i)
                    h << (s.header.at(i).isEmpty() && i == 15 ? QVariant(QMetaType::fromType<QString>())
                                                              : QVariant(s.header.at(i)));
                if (!Link::run(insertHeader_, h, error)) return false;
                // Member points change only for a sale with a card number.
                if (!s.hykno().isEmpty()) {
                    // For example, bcjf "12.5" and zje "100" add 12.5 points and 100 to the card;
                    // for fs 退货 they add -12.5 and -100.
                    Decimal points = Decimal::fromText(s.bcjf()).rounded(Decimal::kStoredDecimals);
                    Decimal amount = Decimal::fromText(s.zje()).rounded(Decimal::kStoredDecimals);
                    if (s.fs() == QStringLiteral("退货")) {
                        points = -points;
                        amount = -amount;
                    }
                    if (!Link::run(points_, {points.toString(), amount.toString(), s.hykno()}, error)) return false;
                }
            }
            if (!tx.commit(error)) return false;
        }
        // A stop here leaves the sale both committed on the head office and still in the store;
        // the next run finds it with the same content and only deletes it.
        if (hook_ && !hook_(StopPoint::SaleOnHeadOffice, s.sheetno())) {
            stopped_ = true;
            return true;
        }
        {
            LinkTransaction tx(store_, error);
            if (!tx.active()) return false;
            // Lines are deleted before the header, in the same store transaction, so a failure
            // keeps both.
            if (hasLines_ && !Link::run(deleteLines_, {s.sheetno()}, error)) return false;
            if (!Link::run(deleteHeader_, {s.sheetno()}, error)) return false;
            if (!tx.commit(error)) return false;
        }
        if (hook_ && !hook_(StopPoint::SaleMoved, s.sheetno())) stopped_ = true;
        return true;
    }

public:
    // Set by run() from whether the store has a pos_saleflow table.
    bool hasLines_ = true;

private:
    Link& store_;
    Link& office_;
    ExchangeRun& run_;
    const StopHook& hook_;
    bool stopped_ = false;
    QSqlQuery readLines_, deleteLines_, deleteHeader_, find_, insertLine_, insertHeader_, points_;
};

// Copies one table of the head office into the store, in one transaction:
// the table is made anew with the server's columns and filled.
bool copyTable(Link& office, Link& store, const ExchangeRun::TableCopy& t, QString* error) {
    // The table name and column list are inserted straight into the SQL text, so "*" copies every
    // column the server returns.
    const QString table = QLatin1String(t.table);
    QSqlQuery src(office.database());
    src.setForwardOnly(true);
    QString sql = QStringLiteral("select %1 from %2").arg(QLatin1String(t.columns), table);
    // "where 1=0" returns no rows but still gives the column record, which is enough to create an
    // empty sale table.
    if (t.structureOnly) sql += QStringLiteral(" where 1=0");
    if (!src.exec(sql)) {
        if (error) *error = errorText(src.lastError());
        return false;
    }
    const QSqlRecord rec = src.record();
    QStringList defs, names;
    QVector<bool> numeric(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        numeric[i] = isNumeric(f.metaType());
        names << f.name();
        // Numeric server columns become NUMERIC and all others TEXT, e.g. a price column becomes
        // "jj NUMERIC".
        defs << f.name() + (numeric[i] ? QStringLiteral(" NUMERIC") : QStringLiteral(" TEXT"));
    }
    // Drop, create and every insert share one store transaction, so a failing copy leaves this
    // table as it was before.
    LinkTransaction tx(store, error);
    if (!tx.active()) return false;
    if (!store.exec(QStringLiteral("drop table if exists %1").arg(table), {}, error)) return false;
    if (!store.exec(QStringLiteral("create table %1 (%2)").arg(table, defs.join(QLatin1Char(','))), {}, error))
        return false;
    bool ok = true;
    QSqlQuery ins = store.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                                      .arg(table, names.join(QLatin1Char(',')), placeholders(names.size())),
                                  error, &ok);
    if (!ok) return false;
    QVariantList values;
    while (src.next()) {
        values.clear();
        for (int i = 0; i < rec.count(); ++i) {
            const QVariant v = src.value(i);
            // NULL stays NULL; every other value is stored as its text, numeric ones through
            // db::valueText.
            values << (v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(db::valueText(v, numeric[i])));
        }
        if (!Link::run(ins, values, error)) return false;
    }
    // next() returns false both at the end and on a read error, so the error is checked after the
    // loop.
    if (src.lastError().isValid()) {
        if (error) *error = errorText(src.lastError());
        return false;
    }
    // The insert statement is finished before the commit.
    ins.finish();
    return tx.commit(error);
}

bool removeIfThere(const QString& path, QString* error) {
    // A file that is absent counts as removed.
    if (!QFile::exists(path) || QFile::remove(path)) return true;
    if (error) *error = QStringLiteral("无法删除%1").arg(path);
    return false;
}

// The store made anew from its template: the copy is written beside it and
// renamed over it, so no half-copied store is ever left.
bool resetStore(const StorePaths& p, QString* error) {
    // A missing template is first written as an empty database.
    if (!ensureTemplate(p.storeTemplate, error)) return false;
    const QString fresh = p.store + QStringLiteral(".new");
    // A ".new" file left by an earlier run is removed first, because the copy needs a free name.
    if (!removeIfThere(fresh, error)) return false;
    if (!QFile::copy(p.storeTemplate, fresh)) {
        if (error) *error = QStringLiteral("无法复制%1").arg(p.storeTemplate);
        return false;
    }
    // Adds owner write permission so that the new store is writable even when its source file is
    // not.
    QFile(fresh).setPermissions(QFile(fresh).permissions() | QFileDevice::WriteOwner);
    // What journal files the old store left belong to it, never to the copy.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (!removeIfThere(p.store + QLatin1String(suffix), error)) return false;
    // encodeName gives the paths in the local file-system encoding that the C rename expects.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(p.store).constData()) != 0) {
        if (error) *error = QStringLiteral("无法替换%1").arg(p.store);
        return false;
    }
    return true;
}

}  // namespace

StorePaths StorePaths::inDataDir(const QString& dataDir) {
    // An empty data directory means the current directory.
    const QDir d(dataDir.isEmpty() ? QDir::currentPath() : dataDir);
    return {d.absoluteFilePath(QStringLiteral("posdata/database.db")),
            d.absoluteFilePath(QStringLiteral("posdata/database_back.db"))};
}

// An existing template is left untouched; otherwise its folder is created and a zero-length file
// is written, which SQLite opens as an empty database.
bool ensureTemplate(const QString& templatePath, QString* error) {
    if (QFile::exists(templatePath)) return true;
    if (!QDir().mkpath(QFileInfo(templatePath).absolutePath())) {
        if (error) *error = QStringLiteral("无法建立文件夹%1").arg(QFileInfo(templatePath).absolutePath());
        return false;
    }
    // An empty database: none of the copied tables, so each copy makes its own.
    QFile f(templatePath);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    f.close();
    return true;
}

// The progress values add up to 5+40+0+5+5+5+20+10+0+0+10 = 100, the maximum that run() gives the
// bar.
const QList<ExchangeRun::TableCopy>& ExchangeRun::tableCopies() {
    static const QList<TableCopy> copies{
        {"正在下载收银员信息..........", "syy_info", "syyno,syymc,mm,qx,bz", false, 5},
        {"正在下载商品信息..........", "spxx_info",
         "spno,spmc,lbno,zhsp,jj,sj,hyj,tiaoma,spgg,spdw,last_gys,zuno,tc", false, 40},
        {"正在下载类别信息..........", "splb_info", "lbno,lbmc,cd", false, 0},
        {"正在下载商品特价信息..........", "tjd_pos", "sheetno,spno,spsj,sptj,ksdate,jsdate", false, 5},
        {"正在下载收款机设置信息..........", "pos_set", "*", false, 5},
        {"正在下载类别积分信息..........", "lbjf", "lbno,jfbl", false, 5},
        {"正在下载会员卡信息..........", "hyk_info", "hykno,ksrq,jsrq", false, 20},
        {"正在下载会员卡积分信息..........", "hyk_fen", "hykno,dqjf,je", false, 10},
        {"下载套菜信息..........", "tccf", "*", false, 0},
        {"下载销售单结构信息..........", "pos_payflow", "*", true, 0},
        {nullptr, "pos_saleflow", "*", true, 10},
    };
    return copies;
}

ExchangeRun::ExchangeRun(const HeadOffice& headOffice, const StorePaths& paths, QObject* parent)
    : QObject(parent), headOffice_(headOffice), paths_(paths) {}

// Each step returns at once on failure, so the store is reset only after every sale has been
// moved.
Outcome ExchangeRun::run() {
    Outcome out;
    // The message depends only on the result: UploadFailed gives the upload text, and every other
    // failure gives the download text.
    auto fail = [&out](Result r, const QString& detail) {
        out.result = r;
        out.message = r == Result::UploadFailed ? uploadFailedText() : downloadFailedText();
        out.detail = detail;
        return out;
    };
    Link office("headoffice");
    QString error;

    // 1. Upload.
    if (QFile::exists(paths_.store)) {
        Link store("store");
        if (!store.openFile(paths_.store, &error)) return fail(Result::UploadFailed, error);
        // A store whose download ended early holds no sale tables: no sales.
        QList<Sale> sales;
        // pos_payflow is read in sheet-number order, and each header text is trimmed before it is
        // compared or sent.
        if (store.hasTable(QStringLiteral("pos_payflow"))) {
            QSqlQuery q(store.database());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("select %1 from pos_payflow order by sheetno").arg(QLatin1String(kHeaderColumns))))
                return fail(Result::UploadFailed, errorText(q.lastError()));
            while (q.next()) {
                Sale s;
                for (const QString& t : rowTexts(q)) s.header << t.trimmed();
                sales << s;
            }
        }
        if (!sales.isEmpty()) {
            emit barReset(int(sales.size()));
            emit statusChanged(uploadingText());
            // The head office is opened for the upload only when there are sales to send.
            if (!office.openHeadOffice(headOffice_, &error)) return fail(Result::UploadFailed, error);
            Uploader up(store, office, *this, stopHook_);
            up.hasLines_ = store.hasTable(QStringLiteral("pos_saleflow"));
            if (!up.moveAll(sales, &error)) return fail(Result::UploadFailed, error);
            // A stop ends the run here, before the store is reset, so the store keeps the sales
            // that are still in it.
            if (up.stopped()) {
                out.result = Result::Stopped;
                return out;
            }
        }
    }

    // Without the head office the store keeps what it has.
    if (!office.isOpen() && !office.openHeadOffice(headOffice_, &error)) return fail(Result::DownloadFailed, error);

    // 2. Reset the store from its template (its connection is closed by now).
    if (!resetStore(paths_, &error)) return fail(Result::DownloadFailed, error);

    // 3. Download.
    Link store("store");
    // The fresh store is opened under a new link after the old one's scope has ended.
    if (!store.openFile(paths_.store, &error)) return fail(Result::DownloadFailed, error);
    emit barReset(100);
    int position = 0;
    for (const TableCopy& t : tableCopies()) {
        if (t.status) emit statusChanged(QString::fromUtf8(t.status));
        if (!copyTable(office, store, t, &error))
            return fail(Result::DownloadFailed, QStringLiteral("%1: %2").arg(QLatin1String(t.table), error));
        // The position adds up table by table; a table with progress 0 sends no update.
        if (t.progress) emit progressed(position += t.progress);
    }

    // 4. The categories for the cashier screen's strip.
    QSqlQuery q(office.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select lbno,lbmc from splb_info order by lbno")))
        return fail(Result::DownloadFailed, errorText(q.lastError()));
    while (q.next()) out.categories << qMakePair(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    // A full run keeps the default result Done, with an empty message and detail.
    return out;
}

}  // namespace exchange
