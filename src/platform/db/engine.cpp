/*
 * Turns the raw cells of a result into QVariants by the kind of their column, and words the busy
 * and conflict errors. RawRows::value sends numbers to two small converters and text to a
 * TextCells, which past its first 4096 cells keeps recent values for each column, so that a
 * repeated text need not be converted again.
 */
#include "platform/db/engine.h"

#include <QSysInfo>
#include <cstring>

#include "platform/db/datetime.h"

namespace db {

QVariant TextCellValue(const char* text, int n, ColKind kind) {
  if (kind == ColKind::Date || kind == ColKind::Auto) {
    // Only the exact stored form becomes a date; other text, even in a Date column, comes back as
    // a string.
    if (auto d = ParseStorageText(text, n)) return *d;
  }
  const QString s = QString::fromUtf8(text, n);
  if (kind == ColKind::Bit)
    return s.trimmed() == QLatin1String("1") || s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return s;
}

QVariant TextCells::value(int column, const char* text, int n, ColKind kind) {
  // the first rows of every result are made as they come: most results are a row or a few
  constexpr int kShort = 4096;
  constexpr int kJudged = 2048;  // a column's tries before it is judged
  if (made_ < kShort) {
    ++made_;
    return TextCellValue(text, n, kind);
  }
  if (n > kLongest) return TextCellValue(text, n, kind);
  if (size_t(column) >= columns_.size()) columns_.resize(size_t(column) + 1);
  Column& c = columns_[size_t(column)];
  // At 2048 tries, 512 finds keep the column going and 511 end it. From then on its counts stand
  // still, so it stays out for good.
  if (c.tries >= kJudged && c.found * 4 < c.tries) return TextCellValue(text, n, kind);
  ++c.tries;
  quint32 h = 2166136261u;
  for (int i = 0; i < n; ++i) h = (h ^ quint8(text[i])) * 16777619u;
  // The hash only picks the slot; length and bytes decide, and a colliding text replaces the older
  // one. The kind is not compared, so a column must keep the same kind for as long as this object
  // is used.
  Slot& slot = c.recent[h % kSlots];
  if (slot.n == n && std::memcmp(slot.bytes, text, size_t(n)) == 0) {
    ++c.found;
    return slot.value;
  }
  slot.n = n;
  std::memcpy(slot.bytes, text, size_t(n));
  slot.value = TextCellValue(text, n, kind);
  return slot.value;
}

QVariant IntegerCellValue(qint64 v, ColKind kind) {
  if (kind == ColKind::Bit) return v != 0;
  // A whole number in a Number column becomes a double, so its integer and float cells come out as
  // one type.
  if (kind == ColKind::Number) return double(v);
  return qlonglong(v);
}

QVariant FloatCellValue(double v, ColKind kind) {
  if (kind == ColKind::Bit) return v != 0;
  return v;
}

QVariant RawRows::value(size_t i, ColKind kind, TextCells& texts, int column) const {
  const Cell& c = cells_[i];
  switch (c.type) {
    case Type::Null: return QVariant();
    case Type::Integer: return IntegerCellValue(c.integer, kind);
    case Type::Float: return FloatCellValue(c.number, kind);
    case Type::Text: break;
  }
  // For text, `integer` holds the offset of its first byte in bytes_.
  return texts.value(column, bytes_.data() + c.integer, c.length, kind);
}

qint64 RawRows::integer(size_t i) const {
  const Cell& c = cells_[i];
  switch (c.type) {
    case Type::Integer: return c.integer;
    // The conversion cuts toward zero: 2.9 gives 2. Null and text cells give 0 below.
    case Type::Float: return qint64(c.number);
    default: return 0;
  }
}

ColKind KindOf(const SqlType& t) {
  switch (t.kind) {
    case SqlType::Text: return ColKind::Text;
    case SqlType::Int: case SqlType::BigInt: return ColKind::Integer;
    case SqlType::Money: case SqlType::Decimal: case SqlType::Float: return ColKind::Number;
    case SqlType::Bit: return ColKind::Bit;
    case SqlType::Date: return ColKind::Date;
    default: return ColKind::Auto;
  }
}

BusyError::BusyError(const QString& stmt, const QString& heldBy, const QString& text)
    : DbError((text.isEmpty() ? Text() : text) + (heldBy.isEmpty() ? QString() : QLatin1Char(' ') + heldBy)), holder(heldBy) {
  statement = stmt;
}
QString BusyError::Text() { return QStringLiteral("The database is busy; another workstation is saving. Try again."); }
QString BusyError::Text(const QString& doing) {
  return doing.isEmpty() ? Text() : QStringLiteral("The database is busy: %1 could not be made. Try again.").arg(doing);
}
ConflictError::ConflictError(const QString& stmt) : DbError(Text()) { statement = stmt; }
QString ConflictError::Text() {
  return QStringLiteral("The save met another workstation's save and was undone; nothing of it was written. Try again.");
}

QString MachineWorkstationName() {
  const QString host = QSysInfo::machineHostName().trimmed().toUpper();
  return host.isEmpty() ? QStringLiteral("LOCALHOST") : host.left(64);
}

}  // namespace db
