#include "platform/reports/xls.h"

#include <QHash>
#include <algorithm>
#include <cstring>

#include "platform/reports/file_replacement.h"

namespace reports {

namespace {

constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
constexpr int kMaxRecordData = 8224;
constexpr int kMaxCellText = 32767;

void put8(QByteArray& b, quint8 v) { b.append(char(v)); }
void put16(QByteArray& b, quint16 v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
  put16(b, quint16(v & 0xFFFF));
  put16(b, quint16(v >> 16));
}
void putDouble(QByteArray& b, double d) {
  quint64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  put32(b, quint32(bits & 0xFFFFFFFFu));
  put32(b, quint32(bits >> 32));
}
void putUtf16(QByteArray& b, QStringView s) {
  for (QChar c : s) put16(b, c.unicode());
}
void set32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void record(QByteArray& stream, quint16 type, const QByteArray& data) {
  put16(stream, type);
  put16(stream, quint16(data.size()));
  stream.append(data);
}

// Cell formats: the built-in XFs 0-15, then ours.
enum Xf : quint16 { XfPlain = 15, XfBold = 16, XfMoney = 17, XfNumber = 18, XfBoldMoney = 19, XfBoldNumber = 20 };
constexpr quint16 kFormatMoney = 4;   // #,##0.00
constexpr quint16 kFormatNumber = 3;  // #,##0
constexpr quint16 kBoldFont = 5;      // font index 4 does not exist in BIFF

quint16 xfOf(SheetCell::Style s) {
  switch (s) {
    case SheetCell::Plain: return XfPlain;
    case SheetCell::Bold: return XfBold;
    case SheetCell::Money: return XfMoney;
    case SheetCell::Number: return XfNumber;
    case SheetCell::BoldMoney: return XfBoldMoney;
    case SheetCell::BoldNumber: return XfBoldNumber;
  }
  return XfPlain;
}

QByteArray font(bool bold) {
  QByteArray b;
  put16(b, 200);                // 10 points, in twentieths
  put16(b, 0);                  // no italic, strike-out
  put16(b, 0x7FFF);             // automatic colour
  put16(b, bold ? 700 : 400);   // weight
  put16(b, 0);                  // no super/subscript
  put8(b, 0);                   // no underline
  put8(b, 0);                   // family
  put8(b, 0);                   // character set
  put8(b, 0);
  const QByteArray name = "Arial";
  put8(b, quint8(name.size()));
  put8(b, 0);                   // 8-bit characters
  b.append(name);
  return b;
}

QByteArray xf(quint16 font, quint16 format, bool style, quint8 used) {
  QByteArray b;
  put16(b, font);
  put16(b, format);
  put16(b, style ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent, a cell XF has XF 0
  put8(b, 0x20);                      // bottom aligned
  put8(b, 0);                         // no rotation
  put8(b, 0);                         // no indent
  put8(b, used);                      // which attributes the XF sets itself
  put32(b, 0);                        // no borders
  put32(b, 0);
  put16(b, 0x20C0);                   // default pattern colours
  return b;
}

QByteArray shortName(const QString& name) {
  QByteArray b;
  put8(b, quint8(name.size()));
  put8(b, 1);  // UTF-16
  putUtf16(b, name);
  return b;
}

QString sheetNameOf(const QString& name) {
  QString s = name;
  for (QChar& c : s)
    if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
  s = s.left(31).trimmed();
  return s.isEmpty() ? QStringLiteral("Report") : s;
}

// The shared strings: one SST record followed by CONTINUE records, each at most 8,224 bytes of
// data. A string's character array may run on into the next record, which then starts with the
// string's option byte again. Returns the records and, per bucket of `perBucket` strings, where
// the first string of the bucket lies (record number, offset within the record's data).
struct SstPlace {
  int record;
  int offset;
};
std::vector<QByteArray> sharedStrings(const QStringList& strings, quint32 references, int perBucket, std::vector<SstPlace>& buckets) {
  std::vector<QByteArray> records;
  QByteArray rec;
  put32(rec, references);
  put32(rec, quint32(strings.size()));
  auto next = [&] {
    records.push_back(rec);
    rec.clear();
  };
  for (int i = 0; i < strings.size(); ++i) {
    const QString& s = strings[i];
    if (kMaxRecordData - rec.size() < 3 + (s.isEmpty() ? 0 : 2)) next();
    if (i % perBucket == 0) buckets.push_back({int(records.size()), int(rec.size())});
    put16(rec, quint16(s.size()));
    put8(rec, 1);
    int done = 0;
    while (done < s.size()) {
      const int room = (kMaxRecordData - rec.size()) / 2;
      const int n = std::min(room, int(s.size()) - done);
      putUtf16(rec, QStringView(s).mid(done, n));
      done += n;
      if (done < s.size()) {
        next();
        put8(rec, 1);
      }
    }
  }
  records.push_back(rec);
  return records;
}

// The compound file around the workbook stream: header, the stream's sectors, one directory
// sector, the FAT and, for large files, DIFAT sectors. Sectors of 512 bytes; the stream is padded
// to a multiple of 4,096 bytes so that it never belongs in the mini stream.
QByteArray compoundFile(QByteArray stream) {
  constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
  const int padded = std::max(4096, (int(stream.size()) + 4095) / 4096 * 4096);
  stream.append(QByteArray(padded - stream.size(), '\0'));
  const quint32 w = quint32(padded / 512);
  quint32 f = 1, d = 0;
  for (;;) {
    const quint32 total = w + 1 + f + d;
    const quint32 f2 = (total + 127) / 128;
    const quint32 d2 = f2 > 109 ? (f2 - 109 + 126) / 127 : 0;
    if (f2 == f && d2 == d) break;
    f = f2;
    d = d2;
  }
  const quint32 dirSector = w, firstFat = w + 1, firstDifat = w + 1 + f;

  std::vector<quint32> fat(size_t(f) * 128, kFree);
  for (quint32 i = 0; i < w; ++i) fat[i] = i + 1 < w ? i + 1 : kEnd;
  fat[dirSector] = kEnd;
  for (quint32 i = 0; i < f; ++i) fat[firstFat + i] = kFatSect;
  for (quint32 i = 0; i < d; ++i) fat[firstDifat + i] = kDifSect;

  QByteArray out;
  out.reserve(int(512 * (1 + w + 1 + f + d)));
  out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  out.append(QByteArray(16, '\0'));  // class id
  put16(out, 0x003E);                // minor version
  put16(out, 0x0003);                // major version 3: 512-byte sectors
  put16(out, 0xFFFE);                // little-endian
  put16(out, 9);                     // sector size 2^9
  put16(out, 6);                     // mini sector size 2^6
  out.append(QByteArray(6, '\0'));
  put32(out, 0);                     // directory sectors (0 in version 3)
  put32(out, f);
  put32(out, dirSector);
  put32(out, 0);                     // transaction signature
  put32(out, 4096);                  // mini stream cut-off
  put32(out, kEnd);                  // no mini FAT
  put32(out, 0);
  put32(out, d > 0 ? firstDifat : kEnd);
  put32(out, d);
  for (quint32 i = 0; i < 109; ++i) put32(out, i < f ? firstFat + i : kFree);

  out.append(stream);

  auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e;
    putUtf16(e, name);
    e.append(QByteArray(64 - e.size(), '\0'));
    put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    put8(e, type);
    put8(e, name.isEmpty() ? 0 : 1);  // black
    put32(e, kFree);                  // no left sibling
    put32(e, kFree);                  // no right sibling
    put32(e, child);
    e.append(QByteArray(16 + 4 + 8 + 8, '\0'));  // class id, state, times
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    out.append(e);
  };
  entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
  entry(QStringLiteral("Workbook"), 2, kFree, 0, quint32(stream.size()));
  entry(QString(), 0, kFree, 0, 0);
  entry(QString(), 0, kFree, 0, 0);

  for (quint32 v : fat) put32(out, v);
  for (quint32 s = 0; s < d; ++s) {
    for (quint32 i = 0; i < 127; ++i) {
      const quint32 k = 109 + s * 127 + i;
      put32(out, k < f ? firstFat + k : kFree);
    }
    put32(out, s + 1 < d ? firstDifat + s + 1 : kEnd);
  }
  return out;
}

}  // namespace

size_t XlsMaxRows() { return kMaxRows; }

void CheckXlsRows(size_t rows) {
  if (rows > size_t(kMaxRows))
    throw ReportError(QStringLiteral("The report has %1 rows; a spreadsheet sheet holds %2.").arg(QString::number(rows), QString::number(kMaxRows)));
}

QByteArray XlsWorkbook(const QString& sheetName, const std::vector<SheetRow>& rows, const std::vector<double>& columnWidths) {
  CheckXlsRows(rows.size());
  int cols = int(columnWidths.size());
  for (const SheetRow& r : rows) cols = std::max(cols, int(r.size()));
  if (cols > kMaxCols)
    throw ReportError(QStringLiteral("The report has %1 columns; a spreadsheet sheet holds %2.").arg(QString::number(cols), QString::number(kMaxCols)));

  // Shared strings, in order of first use.
  QStringList strings;
  QHash<QString, int> index;
  quint32 references = 0;
  for (const SheetRow& r : rows)
    for (const SheetCell& c : r)
      if (c.value.typeId() == QMetaType::QString) {
        const QString s = c.value.toString().left(kMaxCellText);
        if (!index.contains(s)) {
          index.insert(s, int(strings.size()));
          strings << s;
        }
        ++references;
      }

  QByteArray g;  // workbook globals
  {
    QByteArray b;
    put16(b, 0x0600);  // BIFF8
    put16(b, 0x0005);  // workbook globals
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    record(g, 0x0809, b);
  }
  {
    QByteArray b;
    put16(b, 0x04B0);  // UTF-16
    record(g, 0x0042, b);
  }
  {
    QByteArray b;
    for (quint16 v : {0, 0, 0x3000, 0x1E00, 0x0038, 0, 0, 1, 0x0258}) put16(b, v);
    record(g, 0x003D, b);  // WINDOW1
  }
  {
    QByteArray b;
    put16(b, 0);  // dates count from 1900
    record(g, 0x0022, b);
  }
  for (int i = 0; i < 4; ++i) record(g, 0x0031, font(false));
  record(g, 0x0031, font(true));  // index 5
  record(g, 0x00E0, xf(0, 0, true, 0));
  for (int i = 1; i < 15; ++i) record(g, 0x00E0, xf(0, 0, true, 0xF4));
  record(g, 0x00E0, xf(0, 0, false, 0));                                      // 15 plain
  record(g, 0x00E0, xf(kBoldFont, 0, false, 0x08));                           // 16 bold
  record(g, 0x00E0, xf(0, kFormatMoney, false, 0x04));                        // 17 money
  record(g, 0x00E0, xf(0, kFormatNumber, false, 0x04));                       // 18 number
  record(g, 0x00E0, xf(kBoldFont, kFormatMoney, false, 0x0C));                // 19 bold money
  record(g, 0x00E0, xf(kBoldFont, kFormatNumber, false, 0x0C));               // 20 bold number
  {
    QByteArray b;
    put16(b, 0x8000);  // built-in style on XF 0
    put8(b, 0);        // Normal
    put8(b, 0xFF);
    record(g, 0x0293, b);
  }
  int sheetOffsetAt = 0;
  {
    QByteArray b;
    put32(b, 0);  // the sheet's position, set below
    put8(b, 0);   // visible
    put8(b, 0);   // worksheet
    b.append(shortName(sheetNameOf(sheetName)));
    sheetOffsetAt = int(g.size()) + 4;
    record(g, 0x0085, b);
  }
  {
    const int perBucket = std::max(8, int((strings.size() + 127) / 128));
    std::vector<SstPlace> buckets;
    const std::vector<QByteArray> sst = sharedStrings(strings, references, perBucket, buckets);
    std::vector<int> recordStart;
    for (size_t i = 0; i < sst.size(); ++i) {
      recordStart.push_back(int(g.size()));
      record(g, i == 0 ? 0x00FC : 0x003C, sst[i]);
    }
    QByteArray ext;
    put16(ext, quint16(perBucket));
    for (const SstPlace& p : buckets) {
      put32(ext, quint32(recordStart[size_t(p.record)] + 4 + p.offset));
      put16(ext, quint16(4 + p.offset));
      put16(ext, 0);
    }
    record(g, 0x00FF, ext);  // EXTSST
  }
  record(g, 0x000A, {});
  set32(g, sheetOffsetAt, quint32(g.size()));

  QByteArray s = g;  // the sheet follows the globals in one stream
  {
    QByteArray b;
    put16(b, 0x0600);
    put16(b, 0x0010);  // worksheet
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    record(s, 0x0809, b);
  }
  for (size_t c = 0; c < columnWidths.size(); ++c) {
    QByteArray b;
    put16(b, quint16(c));
    put16(b, quint16(c));
    put16(b, quint16(std::clamp(columnWidths[c] + 1.0, 1.0, 255.0) * 256));
    put16(b, XfPlain);
    put16(b, 0);
    put16(b, 0);
    record(s, 0x007D, b);  // COLINFO
  }
  {
    QByteArray b;
    put32(b, 0);
    put32(b, quint32(rows.size()));
    put16(b, 0);
    put16(b, quint16(cols));
    put16(b, 0);
    record(s, 0x0200, b);  // DIMENSIONS
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const SheetCell& cell = rows[r][c];
      if (!cell.value.isValid()) continue;
      QByteArray b;
      put16(b, quint16(r));
      put16(b, quint16(c));
      put16(b, xfOf(cell.style));
      if (cell.value.typeId() == QMetaType::QString) {
        put32(b, quint32(index.value(cell.value.toString().left(kMaxCellText))));
        record(s, 0x00FD, b);  // LABELSST
      } else {
        putDouble(b, cell.value.toDouble());
        record(s, 0x0203, b);  // NUMBER
      }
    }
  }
  {
    QByteArray b;
    for (quint16 v : {0x06B6, 0, 0, 0x40, 0, 0, 0}) put16(b, v);
    put32(b, 0);
    record(s, 0x023E, b);  // WINDOW2
  }
  record(s, 0x000A, {});
  return compoundFile(s);
}

void WriteXls(const QString& path, const QString& sheetName, const std::vector<SheetRow>& rows,
              const std::vector<double>& columnWidths) {
  const QByteArray bytes = XlsWorkbook(sheetName, rows, columnWidths);
  FileReplacement file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace reports
