// Reads back what the spreadsheet export writes: the compound file's Workbook stream, its shared
// strings (across CONTINUE records) and the text and number cells of each sheet. Written from the
// file formats' own rules, so that a writer that breaks them fails here.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace xlsread {

struct Sheet {
  QString name;
  std::map<std::pair<int, int>, QVariant> cells;  // (row, column) -> QString or double
  std::map<std::pair<int, int>, int> xf;          // (row, column) -> cell format index
  // One past the last used index: a cell in row 4 needs rows to be at least 5.
  int rows = 0, cols = 0;                         // from DIMENSIONS
  // An absent cell gives an invalid QVariant, which differs from a cell holding an empty string.
  QVariant at(int row, int col) const {
    const auto it = cells.find({row, col});
    return it == cells.end() ? QVariant() : it->second;
  }
};

struct Workbook {
  std::vector<Sheet> sheets;
  std::vector<QString> strings;
  int fonts = 0, xfs = 0;
  bool hasExtSst = false;
};

class Reader {
 public:
  explicit Reader(QByteArray file) : f_(std::move(file)) {}

  Workbook read() {
    const QByteArray stream = workbookStream();
    return parse(stream);
  }

 private:
  // Being noreturn, it lets workbookStream end on a failure without a return value.
  [[noreturn]] static void fail(const std::string& what) { throw std::runtime_error(what); }

  // Little-endian, with the range checked first: bytes 01 02 00 00 give 513. Each byte goes
  // through quint8 because a signed char of 0x80 or more would otherwise spread its sign into the
  // higher bytes.
  static quint32 u32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) fail("read past the end");
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
  }
  static quint16 u16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) fail("read past the end");
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
  }

  // Sectors are numbered from after the 512-byte header: sector 0 starts at byte 512 and sector 2
  // at 1536.
  QByteArray sector(quint32 n) const {
    const qsizetype at = 512 + qsizetype(n) * 512;
    if (at + 512 > f_.size()) fail("sector beyond the file");
    return f_.mid(at, 512);
  }

  // Joins the sectors of one stream by following the FAT, where the entry of each sector holds the
  // number of the next. The result is a whole number of sectors, so the caller must cut it to the
  // stream's real size.
  QByteArray chain(const std::vector<quint32>& fat, quint32 start) const {
    QByteArray out;
    std::set<quint32> seen;
    for (quint32 s = start; s != 0xFFFFFFFE;) {
      if (s >= fat.size()) fail("chain leaves the FAT");
      // A sector met twice would keep the walk going without end, so it is refused.
      if (!seen.insert(s).second) fail("chain loops");
      out += sector(s);
      s = fat[s];
    }
    return out;
  }

  // Works inwards from the header: the list of FAT sectors, the FAT built from them, the directory
  // chain found through the FAT, and last the chain of the entry named Workbook.
  QByteArray workbookStream() const {
    if (!f_.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) fail("not a compound file");
    if (u16(f_, 26) != 3 || u16(f_, 30) != 9) fail("expected version 3 with 512-byte sectors");
    const quint32 fatSectors = u32(f_, 44), dirStart = u32(f_, 48), cutoff = u32(f_, 56);
    quint32 difat = u32(f_, 68);
    const quint32 difatCount = u32(f_, 72);
    std::vector<quint32> fatIds;
    // The header has room for 109 FAT sector numbers; a larger file continues the list in the
    // DIFAT sectors read below.
    for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(f_, 76 + 4 * i));
    for (quint32 k = 0; k < difatCount; ++k) {
      const QByteArray d = sector(difat);
      // A DIFAT sector holds 127 numbers, and its last four bytes, at 508, lead to the next such
      // sector.
      for (int i = 0; i < 127 && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(d, 4 * i));
      difat = u32(d, 508);
    }
    if (fatIds.size() != fatSectors) fail("FAT sectors missing");
    std::vector<quint32> fat;
    for (quint32 id : fatIds) {
      const QByteArray s = sector(id);
      for (int i = 0; i < 128; ++i) fat.push_back(u32(s, 4 * i));
    }
    // FAT sectors take up space in the file too, so the table must mark its own sectors with the
    // reserved value. This can be checked only once the whole table is read.
    for (quint32 id : fatIds)
      if (id >= fat.size() || fat[id] != 0xFFFFFFFD) fail("a FAT sector is not marked as one");
    const QByteArray dir = chain(fat, dirStart);
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
      const int nameBytes = u16(dir, at + 64);
      QString name;
      // The stored length counts the two-byte terminator: "Workbook" has 18 bytes, and the loop
      // stops after offset 14, having read eight characters.
      for (int i = 0; i + 2 < nameBytes; i += 2) name += QChar(u16(dir, at + i));
      if (quint8(dir[at + 66]) != 2 || name != QLatin1String("Workbook")) continue;
      const quint32 start = u32(dir, at + 116), size = u32(dir, at + 120);
      // Streams below the cutoff are stored elsewhere, in small sectors this reader does not
      // follow, so their start number would be misread as a FAT sector.
      if (size < cutoff) fail("a small Workbook stream would live in the mini stream");
      QByteArray data = chain(fat, start);
      if (data.size() < qsizetype(size)) fail("Workbook stream shorter than its size");
      // Drops the filler after the stream's end in its last sector.
      data.truncate(size);
      return data;
    }
    fail("no Workbook stream");
  }

  struct Record {
    quint16 type;
    QByteArray data;
    qsizetype at;
  };
  // Splits the stream into records, each a two-byte type and a two-byte length followed by the
  // data. It stops after the first EOF record, so one call yields either the workbook globals or a
  // single sheet.
  static std::vector<Record> records(const QByteArray& s, qsizetype from) {
    std::vector<Record> out;
    for (qsizetype at = from; at + 4 <= s.size();) {
      const quint16 type = u16(s, at), len = u16(s, at + 2);
      if (len > 8224) fail("record longer than 8224 bytes");
      if (at + 4 + len > s.size()) fail("record beyond the stream");
      out.push_back({type, s.mid(at + 4, len), at});
      at += 4 + len;
      if (type == 0x000A) break;  // EOF
    }
    return out;
  }

  // Shared strings, read across the SST record and the CONTINUE records after it.
  static std::vector<QString> sst(const std::vector<Record>& rs, size_t i) {
    std::vector<QByteArray> parts{rs[i].data};
    for (size_t k = i + 1; k < rs.size() && rs[k].type == 0x003C; ++k) parts.push_back(rs[k].data);
    size_t part = 0;
    // Two four-byte counts come before the strings; the second, read below, is the number of
    // distinct strings.
    qsizetype pos = 8;
    const quint32 unique = u32(parts[0], 4);
    std::vector<QString> out;
    for (quint32 n = 0; n < unique; ++n) {
      // A string that starts exactly at a record boundary has its usual header there. The extra
      // option byte is present only when a string's characters are split, which the inner loop
      // handles.
      if (pos == parts[part].size()) {
        ++part;
        pos = 0;
      }
      if (part >= parts.size()) fail("shared strings end early");
      const QByteArray* p = &parts[part];
      const int cch = u16(*p, pos);
      quint8 flags = quint8((*p)[pos + 2]);
      if (flags & 0x0C) fail("rich or extended strings are not written by the export");
      pos += 3;
      QString s;
      while (s.size() < cch) {
        if (pos == p->size()) {  // the characters go on in the next record, after a new option byte
          ++part;
          if (part >= parts.size()) fail("a string runs past the shared strings");
          p = &parts[part];
          // The width may change at the split: one string can have one-byte characters before it
          // and two-byte ones after it.
          flags = quint8((*p)[0]);
          pos = 1;
        }
        if (flags & 1) {
          s += QChar(u16(*p, pos));
          pos += 2;
        } else {
          s += QChar(quint8((*p)[pos]));
          pos += 1;
        }
      }
      out.push_back(s);
    }
    return out;
  }

  // Reads the globals completely before any sheet, because text cells hold only an index into the
  // shared strings.
  static Workbook parse(const QByteArray& s) {
    Workbook wb;
    const auto globals = records(s, 0);
    if (globals.empty() || globals[0].type != 0x0809 || u16(globals[0].data, 0) != 0x0600 || u16(globals[0].data, 2) != 0x0005)
      fail("the stream does not start with a BIFF8 workbook BOF");
    std::vector<std::pair<quint32, QString>> bounds;
    for (size_t i = 0; i < globals.size(); ++i) {
      const Record& r = globals[i];
      if (r.type == 0x0031) ++wb.fonts;
      if (r.type == 0x00E0) ++wb.xfs;
      if (r.type == 0x00FF) wb.hasExtSst = true;
      // The position is passed and not the record alone, since sst must also look at the CONTINUE
      // records that follow.
      if (r.type == 0x00FC) wb.strings = sst(globals, i);
      if (r.type == 0x0085) {
        const int cch = quint8(r.data[6]);
        const bool wide = quint8(r.data[7]) & 1;
        QString name;
        for (int k = 0; k < cch; ++k) name += wide ? QChar(u16(r.data, 8 + 2 * k)) : QChar(quint8(r.data[8 + k]));
        // The offset counts from the start of the Workbook stream, so the sheet's records can be
        // read directly from it.
        bounds.emplace_back(u32(r.data, 0), name);
      }
    }
    for (const auto& [offset, name] : bounds) {
      Sheet sheet;
      sheet.name = name;
      const auto rs = records(s, offset);
      if (rs.empty() || rs[0].type != 0x0809 || u16(rs[0].data, 2) != 0x0010) fail("a sheet does not start with a worksheet BOF");
      for (const Record& r : rs) {
        if (r.type == 0x0200) {
          sheet.rows = int(u32(r.data, 4));
          sheet.cols = u16(r.data, 10);
        } else if (r.type == 0x00FD) {
          const quint32 k = u32(r.data, 6);
          if (k >= wb.strings.size()) fail("a cell names a missing shared string");
          sheet.cells[{u16(r.data, 0), u16(r.data, 2)}] = wb.strings[k];
          sheet.xf[{u16(r.data, 0), u16(r.data, 2)}] = u16(r.data, 4);
        } else if (r.type == 0x0203) {
          // The low four bytes come first: 1.0 is stored as 0 followed by 0x3FF00000. The bits are
          // copied with memcpy because reading them through a double pointer would break the
          // aliasing rules.
          quint64 bits = quint64(u32(r.data, 6)) | quint64(u32(r.data, 10)) << 32;
          double d;
          std::memcpy(&d, &bits, sizeof d);
          sheet.cells[{u16(r.data, 0), u16(r.data, 2)}] = d;
          sheet.xf[{u16(r.data, 0), u16(r.data, 2)}] = u16(r.data, 4);
        }
      }
      if (rs.back().type != 0x000A) fail("a sheet has no EOF");
      // Checked after the loop, so it holds wherever the DIMENSIONS record stands; without one,
      // rows and cols stay 0 and a sheet with cells fails.
      for (const auto& [rc, v] : sheet.cells)
        if (rc.first >= sheet.rows || rc.second >= sheet.cols) fail("a cell lies outside DIMENSIONS");
      wb.sheets.push_back(std::move(sheet));
    }
    return wb;
  }

  QByteArray f_;
};

// Throws std::runtime_error at the first broken rule, so a caller gets either a complete workbook
// or none.
inline Workbook ReadXls(const QByteArray& file) { return Reader(file).read(); }

}  // namespace xlsread
