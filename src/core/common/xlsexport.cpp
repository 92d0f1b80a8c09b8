#include "common/xlsexport.h"

#include "common/databasefiles.h"
#include "common/gbk.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace xlsexport {

namespace {

// Record types used here.
enum : quint16 {
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kColInfo = 0x007D,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

constexpr int kMaxRecordData = 8224;  // longest record body; longer data goes on in CONTINUE records
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxCellChars = 32767;
constexpr int kMaxSheetNameChars = 31;
constexpr quint16 kXfCell = 15;      // the default cell format
constexpr quint16 kXfCellBold = 16;  // titles and footer

void u8(QByteArray& b, int v) { b.append(char(v & 0xFF)); }
void u16(QByteArray& b, int v) {
    u8(b, v);
    u8(b, v >> 8);
}
void u32(QByteArray& b, quint32 v) {
    u16(b, int(v & 0xFFFF));
    u16(b, int(v >> 16));
}
void f64(QByteArray& b, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(b, quint32(bits & 0xFFFFFFFFu));
    u32(b, quint32(bits >> 32));
}
void utf16(QByteArray& b, QStringView s) {
    for (QChar c : s) u16(b, c.unicode());
}
void patch32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void record(QByteArray& out, quint16 type, const QByteArray& data) {
    Q_ASSERT(data.size() <= kMaxRecordData);
    u16(out, type);
    u16(out, int(data.size()));
    out.append(data);
}

// A short string as FONT and BOUNDSHEET carry it: 8-bit length, then the
// characters as UTF-16.
QByteArray shortString(const QString& s) {
    QByteArray b;
    u8(b, int(s.size()));
    u8(b, 0x01);
    utf16(b, s);
    return b;
}

QByteArray bof(int substreamType) {
    QByteArray d;
    u16(d, 0x0600);  // BIFF8
    u16(d, substreamType);
    u16(d, 0x0DBB);  // build
    u16(d, 0x07CC);  // year
    u32(d, 0);       // file history
    u32(d, 0x06);    // lowest version that can read it
    return d;
}

QByteArray font(bool bold) {
    QByteArray d;
    u16(d, 220);     // 11 pt in twips
    u16(d, bold ? 0x0001 : 0);  // the old bold flag, which some readers still go by
    u16(d, 0x7FFF);  // automatic colour
    u16(d, bold ? 700 : 400);
    u16(d, 0);  // no super/subscript
    u8(d, 0);   // no underline
    u8(d, 0);   // family
    u8(d, 134); // GB2312 character set
    u8(d, 0);
    d.append(shortString(QStringLiteral("宋体")));
    return d;
}

QByteArray xf(int fontIndex, bool style, int usedAttributes) {
    QByteArray d;
    u16(d, fontIndex);
    u16(d, 0);                          // "General"
    u16(d, style ? 0xFFF5 : 0x0001);    // locked; a style has no parent (0xFFF), a cell's parent is style 0
    u8(d, 0x20);                        // bottom-aligned, general horizontal
    u8(d, 0);                           // no rotation
    u8(d, 0);                           // no indent
    u8(d, usedAttributes);
    u32(d, 0);                          // no borders
    u32(d, 0);
    u16(d, 0x20C0);                     // pattern colours: automatic
    return d;
}

// A text as it goes into the workbook: a cell holds at most 32767 characters,
// cut without splitting a surrogate pair.
QString cellText(const QString& s) {
    if (s.size() <= kMaxCellChars) return s;
    qsizetype n = kMaxCellChars;
    if (s.at(n - 1).isHighSurrogate()) --n;
    return s.left(n);
}

QString sheetNameFrom(const QString& wanted) {
    QString s;
    for (QChar c : wanted) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20) s += QLatin1Char('_');
        else s += c;
    }
    s = s.trimmed();
    while (s.startsWith(QLatin1Char('\''))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\''))) s.chop(1);
    if (s.isEmpty()) s = QStringLiteral("Sheet1");
    return s;
}

QString cut(const QString& s, int chars) {
    if (s.size() <= chars) return s;
    qsizetype n = chars;
    if (s.at(n - 1).isHighSurrogate()) --n;
    return s.left(n);
}

// The shared string table: each distinct text once, numbered in order of
// first use; written as SST with CONTINUE records and indexed by EXTSST.
class StringTable {
public:
    quint32 add(const QString& s) {
        ++references_;
        auto it = index_.constFind(s);
        if (it != index_.constEnd()) return *it;
        const quint32 i = quint32(strings_.size());
        index_.insert(s, i);
        strings_.append(s);
        return i;
    }

    // Appends SST, its CONTINUE records and EXTSST to out; out's size is the
    // stream position (the globals start the stream).
    void write(QByteArray& out) const {
        const int perBucket = std::max<int>(8, int((strings_.size() + 127) / 128));
        struct Bucket {
            quint32 streamPos;
            quint16 recordOffset;
        };
        QVector<Bucket> buckets;

        QByteArray cur;
        quint16 curType = kSst;
        u32(cur, references_);
        u32(cur, quint32(strings_.size()));
        auto flush = [&] {
            record(out, curType, cur);
            cur.clear();
            curType = kContinue;
        };
        for (qsizetype i = 0; i < strings_.size(); ++i) {
            const QString& s = strings_.at(i);
            // The string's header (length, flags) and its first character
            // stay in one record.
            if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData) flush();
            if (i % perBucket == 0)
                buckets.append({quint32(out.size() + 4 + cur.size()), quint16(4 + cur.size())});
            u16(cur, int(s.size()));
            u8(cur, 0x01);  // UTF-16, no rich text, no phonetics
            qsizetype done = 0;
            while (done < s.size()) {
                qsizetype room = (kMaxRecordData - cur.size()) / 2;
                if (room == 0) {
                    // A string going on in the next record starts it with its flags again.
                    flush();
                    u8(cur, 0x01);
                    continue;
                }
                qsizetype take = std::min(room, s.size() - done);
                // Keep a surrogate pair in one record.
                if (take < s.size() - done && s.at(done + take - 1).isHighSurrogate()) --take;
                if (take == 0) {
                    flush();
                    u8(cur, 0x01);
                    continue;
                }
                utf16(cur, QStringView(s).mid(done, take));
                done += take;
            }
        }
        flush();

        QByteArray ext;
        u16(ext, perBucket);
        for (const Bucket& b : buckets) {
            u32(ext, b.streamPos);
            u16(ext, b.recordOffset);
            u16(ext, 0);
        }
        record(out, kExtSst, ext);
    }

private:
    QVector<QString> strings_;
    QHash<QString, quint32> index_;
    quint32 references_ = 0;
};

struct Line {
    const QStringList* cells;
    bool bold;
};

bool numericColumn(const Table& t, int col) {
    return col >= t.numericColumns.size() || t.numericColumns.at(col);
}

QByteArray worksheet(const Table& t, const QVector<Line>& lines, int columns, bool first,
                     StringTable& sst) {
    QByteArray out;
    record(out, kBof, bof(0x0010));

    // Column widths after the widest text (in GBK bytes, about the width of a
    // Chinese character as two digits), within reason.
    for (int c = 0; c < columns; ++c) {
        int width = 6;
        for (const Line& l : lines)
            if (c < l.cells->size()) width = std::max(width, std::min(gbk::length(l.cells->at(c)), 60));
        QByteArray d;
        u16(d, c);
        u16(d, c);
        u16(d, (width + 2) * 256);
        u16(d, kXfCell);
        u16(d, 0);
        u16(d, 0);
        record(out, kColInfo, d);
    }

    QByteArray dim;
    u32(dim, 0);
    u32(dim, quint32(lines.size()));
    u16(dim, 0);
    u16(dim, columns);
    u16(dim, 0);
    record(out, kDimensions, dim);

    for (qsizetype r = 0; r < lines.size(); ++r) {
        const Line& l = lines.at(r);
        const quint16 xfIndex = l.bold ? kXfCellBold : kXfCell;
        for (int c = 0; c < std::min<int>(columns, int(l.cells->size())); ++c) {
            const QString& text = l.cells->at(c);
            if (text.isEmpty()) continue;  // an empty cell is simply absent
            QByteArray d;
            u16(d, int(r));
            u16(d, c);
            u16(d, xfIndex);
            if (numericColumn(t, c) && isPlainNumber(text)) {
                f64(d, text.toDouble());
                record(out, kNumber, d);
            } else {
                u32(d, sst.add(cellText(text)));
                record(out, kLabelSst, d);
            }
        }
    }

    QByteArray w2;
    u16(w2, first ? 0x06B6 : 0x00B6);  // grid, headers, zeros, outline; the first sheet selected and shown
    u16(w2, 0);                        // top row
    u16(w2, 0);                        // left column
    u16(w2, 0x40);                     // grid colour: automatic
    u16(w2, 0);
    u16(w2, 0);
    u16(w2, 0);
    u32(w2, 0);
    record(out, kWindow2, w2);
    record(out, kEof, {});
    return out;
}

QByteArray compoundDocument(const QByteArray& workbook, QString* error) {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    QByteArray result;
    bool ok = ole != nullptr;
    if (ok) {
        GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = stream != nullptr &&
             gsf_output_write(stream, gsize(workbook.size()),
                              reinterpret_cast<const guint8*>(workbook.constData()));
        if (stream) {
            ok = gsf_output_close(stream) && ok;
            g_object_unref(stream);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    if (ok) {
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        const gsf_off_t size = gsf_output_size(sink);
        if (bytes && size > 0) result = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        else ok = false;
    }
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    if (!ok && error) *error = QStringLiteral("无法生成表格文件");
    return ok ? result : QByteArray();
}

}  // namespace

bool isPlainNumber(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && text.at(i) == QLatin1Char('-')) ++i;
    const qsizetype intStart = i;
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++i;
    const qsizetype intLen = i - intStart;
    if (intLen == 0) return false;
    if (intLen > 1 && text.at(intStart) == QLatin1Char('0')) return false;  // "00012" is a code
    qsizetype fracLen = 0;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++i;
        fracLen = i - fracStart;
        if (fracLen == 0) return false;
    }
    if (i != n) return false;
    // Significant digits: from the first non-zero digit, trailing zeros of
    // the fraction aside.
    QString digits = text.mid(intStart, intLen);
    if (fracLen > 0) {
        QString frac = text.mid(intStart + intLen + 1, fracLen);
        while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
        digits += frac;
    }
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == QLatin1Char('0')) ++lead;
    return digits.size() - lead <= 15;
}

QByteArray build(const Table& t, QString* error) {
    int columns = int(t.titles.size());
    for (const QStringList& r : t.rows) columns = std::max(columns, int(r.size()));
    columns = std::max(columns, int(t.footer.size()));
    if (columns > kMaxColumns) {
        if (error) *error = QStringLiteral("表格超过 %1 列，无法写入").arg(kMaxColumns);
        return {};
    }

    // The lines of the table, split over as many sheets as needed.
    QVector<Line> body;
    body.reserve(t.rows.size() + 1);
    for (const QStringList& r : t.rows) body.append({&r, false});
    if (!t.footer.isEmpty()) body.append({&t.footer, true});
    const bool hasTitles = !t.titles.isEmpty();
    const qsizetype perSheet = kMaxRows - (hasTitles ? 1 : 0);
    QVector<QVector<Line>> sheets;
    qsizetype next = 0;
    do {
        QVector<Line> lines;
        if (hasTitles) lines.append({&t.titles, true});
        const qsizetype end = std::min(body.size(), next + perSheet);
        for (; next < end; ++next) lines.append(body.at(next));
        sheets.append(lines);
    } while (next < body.size());

    const QString base = sheetNameFrom(t.sheetName);
    QStringList names;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (i == 0) {
            names << cut(base, kMaxSheetNameChars);
        } else {
            const QString suffix = QStringLiteral(" (%1)").arg(i + 1);
            names << cut(base, kMaxSheetNameChars - int(suffix.size())) + suffix;
        }
    }

    // The sheets first: their cells fill the string table that the globals carry.
    StringTable sst;
    QVector<QByteArray> sheetStreams;
    for (qsizetype i = 0; i < sheets.size(); ++i)
        sheetStreams.append(worksheet(t, sheets.at(i), columns, i == 0, sst));

    QByteArray g;
    record(g, kBof, bof(0x0005));
    {
        QByteArray d;
        u16(d, 1200);  // texts are UTF-16
        record(g, kCodePage, d);
    }
    {
        QByteArray d;
        u16(d, 0x0168);  // window position and size (twips)
        u16(d, 0x001E);
        u16(d, 0x4000);
        u16(d, 0x2500);
        u16(d, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
        u16(d, 0);       // active sheet
        u16(d, 0);       // first visible tab
        u16(d, 1);       // selected sheets
        u16(d, 0x0258);  // tab bar width ratio
        record(g, kWindow1, d);
    }
    {
        QByteArray d;
        u16(d, 0);  // dates count from 1900
        record(g, kDateMode, d);
    }
    // Fonts 0-3 are the default font (index 4 does not exist); the fifth
    // record is font 5, bold.
    for (int i = 0; i < 4; ++i) record(g, kFont, font(false));
    record(g, kFont, font(true));
    // Fifteen style formats (0 is "Normal"), then the cell formats.
    record(g, kXf, xf(0, true, 0x00));
    for (int i = 1; i <= 14; ++i) record(g, kXf, xf(i <= 2 ? 1 : i <= 4 ? 2 : 0, true, 0xF4));
    record(g, kXf, xf(0, false, 0x00));
    record(g, kXf, xf(5, false, 0x08));  // differs from its style by the font
    {
        QByteArray d;
        u16(d, 0x8000);  // built-in style on XF 0
        u8(d, 0);        // "Normal"
        u8(d, 0xFF);
        record(g, kStyle, d);
    }
    QVector<qsizetype> sheetPositions;
    for (const QString& name : names) {
        QByteArray d;
        u32(d, 0);  // stream position of the sheet, set below
        u8(d, 0);   // visible
        u8(d, 0);   // worksheet
        d.append(shortString(name));
        sheetPositions.append(g.size() + 4);
        record(g, kBoundSheet, d);
    }
    sst.write(g);
    record(g, kEof, {});

    quint32 pos = quint32(g.size());
    for (qsizetype i = 0; i < sheetStreams.size(); ++i) {
        patch32(g, sheetPositions.at(i), pos);
        pos += quint32(sheetStreams.at(i).size());
    }
    QByteArray workbook = g;
    for (const QByteArray& s : sheetStreams) workbook.append(s);
    // A stream under 4096 bytes would go to the compound document's mini
    // stream, which some older readers of workbooks do not expect; zeros after
    // the last EOF record are never read.
    if (workbook.size() < 4096) workbook.append(QByteArray(4096 - workbook.size(), '\0'));
    return compoundDocument(workbook, error);
}

bool write(const QString& path, const Table& table, QString* error) {
    const QByteArray bytes = build(table, error);
    if (bytes.isEmpty()) return false;
    if (dbfiles::isDatabaseFile(path)) {
        // Written over, the database would be replaced and its locks dropped.
        if (error) *error = dbfiles::refusedText(path);
        return false;
    }
    if (QFileInfo(path).isDir()) {
        if (error) *error = QStringLiteral("%1 是一个文件夹").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace xlsexport
