// The age the department's screens show beside a birth date.
#include <QDate>

#include "platform/db/datetime.h"
#include "platform/db/registry.h"

namespace {

// Arguments: birth date, as of. Whole years ("45"); under a year the months ("7 MOS"), under a
// month the days ("12 DAYS"), so a newborn does not read as 0. Null when either is not a date.
QVariant computeAge(db::Connection&, const db::Args& a) {
  const std::optional<QDateTime> born = db::ParseDateText(a.text(0).trimmed());
  const std::optional<QDateTime> asOf = db::ParseDateText(a.text(1).trimmed());
  if (!born || !asOf) return QVariant();
  const QDate b = born->date(), t = asOf->date();
  int months = (t.year() - b.year()) * 12 + (t.month() - b.month());
  if (t.day() < b.day()) --months;
  if (months >= 12) return QString::number(months / 12);
  if (months >= 1) return QStringLiteral("%1 MOS").arg(months);
  return QStringLiteral("%1 DAYS").arg(std::max<qint64>(0, b.daysTo(t)));
}
KAVDELL_FUNCTION("Clinical_Area", "fn_ComputeAge", 2, computeAge);

}  // namespace
