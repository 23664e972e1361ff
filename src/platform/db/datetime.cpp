#include "platform/db/datetime.h"

#include <QRegularExpression>

namespace db {

QString StorageText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

bool IsStorageText(QStringView text) {
  static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
  return text.size() == 23 && re.match(text.toString()).hasMatch();
}

namespace {

std::optional<QTime> parseTime(const QString& hh, const QString& mm, const QString& ss, const QString& ms,
                               const QString& ampm) {
  int h = hh.isEmpty() ? 0 : hh.toInt();
  const int m = mm.isEmpty() ? 0 : mm.toInt();
  const int s = ss.isEmpty() ? 0 : ss.toInt();
  int z = 0;
  if (!ms.isEmpty()) z = QString(ms + QStringLiteral("00")).left(3).toInt();
  if (!ampm.isEmpty()) {
    if (h < 1 || h > 12) return std::nullopt;
    const bool pm = ampm.startsWith(QLatin1Char('P'), Qt::CaseInsensitive);
    if (h == 12) h = 0;
    if (pm) h += 12;
  }
  QTime t(h, m, s, z);
  if (!t.isValid()) return std::nullopt;
  return t;
}

}  // namespace

std::optional<QDateTime> ParseDateText(QStringView raw) {
  const QString text = raw.trimmed().toString();
  if (text.isEmpty() || !text.front().isDigit()) return std::nullopt;
  static const QString time =
      QStringLiteral("(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?\\s*([AaPp][Mm])?)?$");
  static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})") + time);
  static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})") + time);
  int y = 0, mo = 0, d = 0;
  QRegularExpressionMatch m = iso.match(text);
  if (m.hasMatch()) {
    y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
  } else {
    m = us.match(text);
    if (!m.hasMatch()) return std::nullopt;
    mo = m.captured(1).toInt(); d = m.captured(2).toInt(); y = m.captured(3).toInt();
  }
  const QDate day(y, mo, d);
  if (!day.isValid()) return std::nullopt;
  const auto t = parseTime(m.captured(4), m.captured(5), m.captured(6), m.captured(7), m.captured(8));
  if (!t) return std::nullopt;
  return QDateTime(day, *t);
}

QString RegionalText(const QDateTime& at) {
  const QString day = at.date().toString(QStringLiteral("M/d/yyyy"));
  if (at.time() == QTime(0, 0)) return day;
  return day + QLatin1Char(' ') + QLocale::c().toString(at.time(), QStringLiteral("h:mm:ss AP"));
}

QString UsDateTimeText(const QDateTime& at) {
  return QLocale::c().toString(at, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
}

QString UsDateText(const QDate& day) { return day.toString(QStringLiteral("MM/dd/yyyy")); }

}  // namespace db
