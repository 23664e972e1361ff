#include "platform/db/engine.h"

#include <QSysInfo>

#include "platform/db/datetime.h"

namespace db {

QVariant TextCellValue(const char* text, int n, ColKind kind) {
  if (kind == ColKind::Date || kind == ColKind::Auto) {
    if (auto d = ParseStorageText(text, n)) return *d;
  }
  const QString s = QString::fromUtf8(text, n);
  if (kind == ColKind::Bit)
    return s.trimmed() == QLatin1String("1") || s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return s;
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
ConflictError::ConflictError(const QString& stmt) : DbError(Text()) { statement = stmt; }
QString ConflictError::Text() {
  return QStringLiteral("The save met another workstation's save and was undone; nothing of it was written. Try again.");
}

QString MachineWorkstationName() {
  const QString host = QSysInfo::machineHostName().trimmed().toUpper();
  return host.isEmpty() ? QStringLiteral("LOCALHOST") : host.left(64);
}

}  // namespace db
