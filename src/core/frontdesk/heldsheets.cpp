#include "frontdesk/heldsheets.h"

#include "common/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include <unistd.h>

using namespace orderline;

namespace heldsheets {

namespace {

const QString kTablePrefix = QStringLiteral("桌号：");
const QString kNumberPrefix = QStringLiteral("-单号：");
const QByteArray kLineEnd("\r\n");

// How many times the next second is tried when a name is taken.
constexpr int kNameAttempts = 3600;

// The hidden work file a sheet is written to before it gets its name.
const QString kWorkPrefix = QStringLiteral(".~hold-");
const QString kWorkSuffix = QStringLiteral(".tmp");

}  // namespace

QString folderPath() { return QDir::current().filePath(kFolder); }

QString fileName(const QString& table, const QDateTime& moment) {
    QString t = table.trimmed();
    if (gbk::length(t) < 5) t += QLatin1Char(' ');
    return kTablePrefix + t + kNumberPrefix + moment.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".txt");
}

QString tableOf(const QString& name) {
    const int at = name.indexOf(kTablePrefix);
    if (at < 0) return QString();
    const int from = at + int(kTablePrefix.size());
    const int dash = name.indexOf(QLatin1Char('-'), from);
    return (dash < 0 ? name.mid(from) : name.mid(from, dash - from)).trimmed();
}

QByteArray fileBytes(const HeldSheet& sheet) {
    QByteArray out;
    auto line = [&out](const QString& text) {
        out += text.toUtf8();
        out += kLineEnd;
    };
    line(sheet.state.trimmed());
    line(sheet.memberCard.trimmed());
    line(sheet.table.trimmed());
    line(sheet.memberText.trimmed());
    line(sheet.waiter.trimmed());
    line(QString::number(sheet.lines.size()));
    for (const Line& l : sheet.lines)
        for (int c = 0; c < ColumnCount; ++c) line(l.value(c));
    return out;
}

HeldSheet parse(const QByteArray& bytes, bool* complete) {
    HeldSheet sheet;
    if (complete) *complete = false;
    QStringList lines;
    if (!bytes.isEmpty()) {
        const QString text = QString::fromUtf8(bytes);
        lines = text.split(QLatin1Char('\n'));
        // A file ends with a line end: nothing follows the last one.
        if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
        for (QString& l : lines)
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    }
    QString* header[] = {&sheet.state, &sheet.memberCard, &sheet.table, &sheet.memberText, &sheet.waiter};
    for (int i = 0; i < 5; ++i) {
        if (i >= lines.size()) return sheet;
        *header[i] = lines.at(i).trimmed();
    }
    if (lines.size() < 6) return sheet;
    bool ok = false;
    const int n = lines.at(5).trimmed().toInt(&ok);
    if (!ok || n < 0) return sheet;
    // Rows of which no cell is left in the file carry nothing: a damaged
    // count never makes more rows than the cells that follow it could fill.
    const qsizetype cells = lines.size() - 6;
    const qsizetype rows = std::min<qsizetype>(n, (cells + ColumnCount - 1) / ColumnCount);
    sheet.lines.reserve(rows);
    for (qsizetype r = 0; r < rows; ++r) {
        Line l = emptyLine();
        for (int c = 0; c < ColumnCount; ++c) {
            const qsizetype at = 6 + r * ColumnCount + c;
            if (at < lines.size()) l[c] = lines.at(at).trimmed();
        }
        sheet.lines.append(l);
    }
    if (complete) *complete = cells >= qsizetype(n) * ColumnCount;
    return sheet;
}

bool write(const QString& folder, const HeldSheet& sheet, const QDateTime& moment, QString* path, QString* error) {
    const QDir dir(folder);
    // The whole sheet goes into a hidden work file first, is flushed to the
    // disk and only then gets its name: a held file is complete or absent.
    const QString work =
        dir.filePath(kWorkPrefix + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                            QLatin1Char('0')) +
                     kWorkSuffix);
    QFile f(work);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray bytes = fileBytes(sheet);
    const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    const QString why = f.errorString();
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
        if (error) *error = why.isEmpty() ? f.errorString() : why;
        QFile::remove(work);
        return false;
    }
    // Never over an existing held sheet: the next second keeps them apart.
    for (int i = 0; i < kNameAttempts; ++i) {
        const QString target = dir.filePath(fileName(sheet.table, moment.addSecs(i)));
        if (QFileInfo::exists(target)) continue;
        QFile done(work);
        if (done.rename(target)) {
            if (path) *path = target;
            return true;
        }
        if (QFileInfo::exists(target)) continue;  // taken meanwhile by another till
        if (error) *error = done.errorString();
        QFile::remove(work);
        return false;
    }
    if (error) *error = QStringLiteral("无法保存挂单");
    QFile::remove(work);
    return false;
}

int removeLeftoverWorkFiles(const QString& folder, const QDateTime& now) {
    const QDir dir(folder);
    const QStringList names = dir.entryList({kWorkPrefix + QLatin1Char('*') + kWorkSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int removed = 0;
    for (const QString& name : names) {
        const QFileInfo info(dir.filePath(name));
        // A work file being written right now (another program on this data
        // directory holding a table) lives for a moment only: leave it be.
        if (info.lastModified().secsTo(now) < kWorkFileAge) continue;
        if (QFile::remove(info.filePath())) ++removed;
    }
    return removed;
}

bool read(const QString& path, HeldSheet* sheet, bool* complete, QString* error) {
    *sheet = HeldSheet();
    if (complete) *complete = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    *sheet = parse(f.readAll(), complete);
    return true;
}

QStringList sheetEntries(const QStringList& names) {
    QStringList out;
    int dropped = 0;
    for (const QString& n : names) {
        if (dropped < 10 && !n.contains(kSheetMark)) {
            ++dropped;
            continue;
        }
        out << n;
    }
    return out;
}

QStringList list(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return sheetEntries(names);
}

int findTable(const QStringList& entries, const QString& table) {
    const QString wanted = table.trimmed();
    for (int i = 0; i < entries.size(); ++i)
        if (tableOf(entries.at(i)) == wanted) return i;
    return -1;
}

}  // namespace heldsheets
