#include "platform/db/engine_functions.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <cmath>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/registry.h"

namespace db {

namespace {

int trimmedLength(const char* s, int n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

bool storageForm(const char* s, int n) {
  if (n != 23) return false;
  for (int i = 0; i < 23; ++i) {
    const char c = s[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16 || i == 19;
    if (sep) continue;
    if (c < '0' || c > '9') return false;
  }
  return s[4] == '-' && s[10] == ' ' && s[19] == '.';
}

bool dateLooking(const char* s, int n) {
  if (n < 8 || s[0] < '0' || s[0] > '9') return false;
  for (int i = 1; i < 5 && i < n; ++i)
    if (s[i] == '/' || s[i] == '-') return true;
  return false;
}

std::optional<QDateTime> asDate(const char* s, int n) {
  if (!dateLooking(s, n)) return std::nullopt;
  return ParseDateText(QString::fromUtf8(s, n));
}

int collate(void*, int na, const void* pa, int nb, const void* pb) {
  return CompareServerText(static_cast<const char*>(pa), na, static_cast<const char*>(pb), nb);
}

QVariant fromValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL: return QVariant();
    default:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  }
}

void setResult(sqlite3_context* ctx, const QVariant& v) {
  if (v.isNull() || !v.isValid()) { sqlite3_result_null(ctx); return; }
  switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
      sqlite3_result_int64(ctx, v.toLongLong()); return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_result_double(ctx, v.toDouble()); return;
    case QMetaType::QDateTime: {
      const QByteArray b = StorageText(v.toDateTime()).toUtf8();
      sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QDate: {
      const QByteArray b = StorageText(v.toDate().startOfDay()).toUtf8();
      sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
    default: {
      const QByteArray b = v.toString().toUtf8();
      sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
  }
}

std::optional<double> numeric(const QVariant& v) {
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) return v.toDouble();
  static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
  const QString s = v.toString();
  if (!re.match(s).hasMatch()) return std::nullopt;
  return s.trimmed().toDouble();
}

QVariant numberValue(double d) {
  if (std::floor(d) == d && std::fabs(d) < 9e15) return qlonglong(d);
  return d;
}

std::optional<QDateTime> dateArg(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  return ParseDateText(v.toString());
}

[[noreturn]] void fail(const char* msg) { throw std::runtime_error(msg); }

QString canonicalPart(const QString& p) {
  const QString s = p.toLower();
  if (s == "year" || s == "yy" || s == "yyyy") return "year";
  if (s == "quarter" || s == "qq" || s == "q") return "quarter";
  if (s == "month" || s == "mm" || s == "m") return "month";
  if (s == "dayofyear" || s == "dy" || s == "y") return "dayofyear";
  if (s == "day" || s == "dd" || s == "d") return "day";
  if (s == "week" || s == "wk" || s == "ww") return "week";
  if (s == "weekday" || s == "dw" || s == "w") return "weekday";
  if (s == "hour" || s == "hh") return "hour";
  if (s == "minute" || s == "mi" || s == "n") return "minute";
  if (s == "second" || s == "ss" || s == "s") return "second";
  if (s == "millisecond" || s == "ms") return "millisecond";
  fail("Unsupported date part");
}

using Builtin = QVariant (*)(const std::vector<QVariant>&);

QVariant fnGetdate(const std::vector<QVariant>&) { return StorageText(clk::serverNow()); }

QVariant fnIsnumeric(const std::vector<QVariant>& a) {
  if (a[0].isNull()) return 0;
  return numeric(a[0]).has_value() ? 1 : 0;
}

QVariant fnDatepart(const std::vector<QVariant>& a) {
  const auto d = dateArg(a[1]);
  if (!d) { if (a[1].isNull()) return QVariant(); fail("Conversion failed when converting date and/or time from character string."); }
  const QString p = canonicalPart(a[0].toString());
  const QDate day = d->date();
  if (p == "year") return day.year();
  if (p == "quarter") return (day.month() - 1) / 3 + 1;
  if (p == "month") return day.month();
  if (p == "dayofyear") return day.dayOfYear();
  if (p == "day") return day.day();
  if (p == "week") return (day.dayOfYear() + QDate(day.year(), 1, 1).dayOfWeek() % 7 - 1) / 7 + 1;
  if (p == "weekday") return day.dayOfWeek() % 7 + 1;  // Sunday = 1
  if (p == "hour") return d->time().hour();
  if (p == "minute") return d->time().minute();
  if (p == "second") return d->time().second();
  return d->time().msec();
}

QVariant fnDatediff(const std::vector<QVariant>& a) {
  const auto x = dateArg(a[1]), y = dateArg(a[2]);
  if (!x || !y) return QVariant();
  const QString p = canonicalPart(a[0].toString());
  if (p == "year") return y->date().year() - x->date().year();
  if (p == "quarter") return (y->date().year() - x->date().year()) * 4 + ((y->date().month() - 1) / 3 - (x->date().month() - 1) / 3);
  if (p == "month") return (y->date().year() - x->date().year()) * 12 + y->date().month() - x->date().month();
  if (p == "day" || p == "dayofyear" || p == "weekday") return qlonglong(x->date().daysTo(y->date()));
  if (p == "week") return qlonglong(x->date().addDays(-(x->date().dayOfWeek() % 7)).daysTo(y->date().addDays(-(y->date().dayOfWeek() % 7))) / 7);
  const qint64 xs = QDateTime(x->date(), QTime(x->time().hour(), p == "hour" ? 0 : x->time().minute(), p == "second" || p == "millisecond" ? x->time().second() : 0)).toSecsSinceEpoch();
  const qint64 ys = QDateTime(y->date(), QTime(y->time().hour(), p == "hour" ? 0 : y->time().minute(), p == "second" || p == "millisecond" ? y->time().second() : 0)).toSecsSinceEpoch();
  if (p == "hour") return (ys - xs) / 3600;
  if (p == "minute") return (ys - xs) / 60;
  if (p == "second") return ys - xs;
  return x->msecsTo(*y);
}

QVariant fnDateadd(const std::vector<QVariant>& a) {
  const auto d = dateArg(a[2]);
  if (!d || a[1].isNull()) return QVariant();
  const QString p = canonicalPart(a[0].toString());
  const qint64 n = qint64(a[1].toDouble());
  QDateTime r = *d;
  if (p == "year") r = r.addYears(int(n));
  else if (p == "quarter") r = r.addMonths(int(n) * 3);
  else if (p == "month") r = r.addMonths(int(n));
  else if (p == "week") r = r.addDays(n * 7);
  else if (p == "hour") r = r.addSecs(n * 3600);
  else if (p == "minute") r = r.addSecs(n * 60);
  else if (p == "second") r = r.addSecs(n);
  else if (p == "millisecond") r = r.addMSecs(n);
  else r = r.addDays(n);
  return StorageText(r);
}

QVariant fnConvert(const std::vector<QVariant>& a) {
  const QString type = a[0].toString();
  const QVariant& v = a[1];
  if (v.isNull()) return QVariant();
  static const QRegularExpression lenRe(QStringLiteral("\\((\\d+)\\)"));
  if (type.contains("char") || type.contains("text")) {
    QString s;
    const auto d = (v.typeId() == QMetaType::QString && IsStorageText(v.toString())) ? ParseDateText(v.toString()) : std::nullopt;
    const int style = a.size() > 2 && !a[2].isNull() ? a[2].toInt() : -1;
    if (d && style >= 0) {
      switch (style) {
        case 101: s = d->toString("MM/dd/yyyy"); break;
        case 103: s = d->toString("dd/MM/yyyy"); break;
        case 111: s = d->toString("yyyy/MM/dd"); break;
        case 112: s = d->toString("yyyyMMdd"); break;
        case 108: s = d->toString("HH:mm:ss"); break;
        case 120: s = d->toString("yyyy-MM-dd HH:mm:ss"); break;
        case 100: s = QLocale::c().toString(*d, "MMM dd yyyy h:mmAP"); break;
        default: s = StorageText(*d);
      }
    } else if (v.typeId() == QMetaType::Double) {
      s = QString::number(v.toDouble(), 'f', 2);
    } else {
      s = v.toString();
    }
    const auto m = lenRe.match(type);
    if (m.hasMatch()) s = s.left(m.captured(1).toInt());
    return s;
  }
  if (type.startsWith("int") || type == "bigint" || type == "smallint" || type == "tinyint" || type == "bit") {
    const auto n = numeric(v);
    if (!n) fail("Conversion failed when converting a value to int.");
    return qlonglong(std::trunc(*n));
  }
  if (type.contains("date")) {
    const auto d = dateArg(v);
    if (!d) fail("Conversion failed when converting date and/or time from character string.");
    return StorageText(*d);
  }
  const auto n = numeric(v);
  if (!n) fail("Error converting data type to numeric.");
  return *n;
}

QString rtrimmed(QString s) { while (s.endsWith(' ')) s.chop(1); return s; }

QVariant fnLen(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(qlonglong(rtrimmed(a[0].toString()).size())); }
QVariant fnLeft(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().left(a[1].toInt())); }
QVariant fnRight(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().right(a[1].toInt())); }
QVariant fnYear(const std::vector<QVariant>& a) { auto d = dateArg(a[0]); return d ? QVariant(d->date().year()) : QVariant(); }
QVariant fnMonth(const std::vector<QVariant>& a) { auto d = dateArg(a[0]); return d ? QVariant(d->date().month()) : QVariant(); }
QVariant fnDay(const std::vector<QVariant>& a) { auto d = dateArg(a[0]); return d ? QVariant(d->date().day()) : QVariant(); }
QVariant fnSpace(const std::vector<QVariant>& a) { return QString(qMax(0, a[0].toInt()), ' '); }
QVariant fnReplicate(const std::vector<QVariant>& a) { return a[0].isNull() ? QVariant() : QVariant(a[0].toString().repeated(qMax(0, a[1].toInt()))); }
QVariant fnCharindex(const std::vector<QVariant>& a) {
  if (a[0].isNull() || a[1].isNull()) return QVariant();
  const int from = a.size() > 2 && !a[2].isNull() ? qMax(0, a[2].toInt() - 1) : 0;
  return a[1].toString().indexOf(a[0].toString(), from, Qt::CaseInsensitive) + 1;
}
QVariant fnStr(const std::vector<QVariant>& a) {
  if (a[0].isNull()) return QVariant();
  const int len = a.size() > 1 && !a[1].isNull() ? a[1].toInt() : 10;
  const int dec = a.size() > 2 && !a[2].isNull() ? a[2].toInt() : 0;
  return QString::number(a[0].toDouble(), 'f', dec).rightJustified(len, ' ');
}

QVariant fnPlus(const std::vector<QVariant>& a) {
  const QVariant& x = a[0];
  const QVariant& y = a[1];
  if (x.isNull() || y.isNull()) return QVariant();
  const bool xt = x.typeId() == QMetaType::QString, yt = y.typeId() == QMetaType::QString;
  if (xt && yt) return x.toString() + y.toString();
  if (xt && IsStorageText(x.toString()) && !yt) return StorageText(ParseDateText(x.toString())->addMSecs(qint64(std::llround(y.toDouble() * 86400000.0))));
  const auto nx = numeric(x), ny = numeric(y);
  if (!nx || !ny) fail("Conversion failed when converting a text value to a number.");
  if (x.typeId() == QMetaType::LongLong && y.typeId() == QMetaType::LongLong) return x.toLongLong() + y.toLongLong();
  return numberValue(*nx + *ny);
}

QVariant fnDatenorm(const std::vector<QVariant>& a) {
  const QVariant& v = a[0];
  if (v.isNull() || v.typeId() != QMetaType::QString) return v;
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return StorageText(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
  const auto d = ParseDateText(s);
  if (!d) fail("Conversion failed when converting date and/or time from character string.");
  return StorageText(*d);
}

struct BuiltinDef { const char* name; int argc; Builtin fn; };
const BuiltinDef kBuiltins[] = {
    {"getdate", 0, fnGetdate},         {"isnumeric", 1, fnIsnumeric},   {"tsql_datepart", 2, fnDatepart},
    {"tsql_datediff", 3, fnDatediff},  {"tsql_dateadd", 3, fnDateadd},  {"tsql_convert", 2, fnConvert},
    {"tsql_convert", 3, fnConvert},    {"tsql_len", 1, fnLen},          {"tsql_left", 2, fnLeft},
    {"tsql_right", 2, fnRight},        {"tsql_year", 1, fnYear},        {"tsql_month", 1, fnMonth},
    {"tsql_day", 1, fnDay},            {"tsql_space", 1, fnSpace},      {"tsql_replicate", 2, fnReplicate},
    {"tsql_charindex", 2, fnCharindex}, {"tsql_charindex", 3, fnCharindex}, {"tsql_str", 1, fnStr},
    {"tsql_str", 2, fnStr},            {"tsql_str", 3, fnStr},          {"tsql_plus", 2, fnPlus},
    {"tsql_datenorm", 1, fnDatenorm},
};

void callBuiltin(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto fn = reinterpret_cast<Builtin>(sqlite3_user_data(ctx));
  std::vector<QVariant> args;
  args.reserve(size_t(argc));
  for (int i = 0; i < argc; ++i) args.push_back(fromValue(argv[i]));
  try {
    setResult(ctx, fn(args));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

struct UserFn {
  Connection* conn;
  const Registry::Function* def;
};

void callUser(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* uf = static_cast<UserFn*>(sqlite3_user_data(ctx));
  std::vector<QVariant> args;
  for (int i = 0; i < argc; ++i) args.push_back(fromValue(argv[i]));
  try {
    setResult(ctx, uf->def->fn(*uf->conn, Args(std::move(args))));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

int CompareServerText(const char* a, int na, const char* b, int nb) {
  na = trimmedLength(a, na);
  nb = trimmedLength(b, nb);
  if (!(storageForm(a, na) && storageForm(b, nb)) && dateLooking(a, na) && dateLooking(b, nb)) {
    const auto da = asDate(a, na), dbt = asDate(b, nb);
    if (da && dbt) return *da < *dbt ? -1 : (*dbt < *da ? 1 : 0);
    if (da) return -1;
    if (dbt) return 1;
  }
  const int n = na < nb ? na : nb;
  bool ascii = true;
  for (int i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) { ascii = false; break; }
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return x < y ? -1 : 1;
  }
  if (!ascii) {
    return QString::fromUtf8(a, na).compare(QString::fromUtf8(b, nb), Qt::CaseInsensitive);
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

void InstallEngineFunctions(sqlite3* handle, Connection* conn) {
  sqlite3_create_collation(handle, "TSQL", SQLITE_UTF8, nullptr, collate);
  for (const BuiltinDef& b : kBuiltins) {
    const bool volatileFn = QByteArray(b.name) == "getdate";
    sqlite3_create_function_v2(handle, b.name, b.argc, SQLITE_UTF8 | (volatileFn ? 0 : SQLITE_DETERMINISTIC),
                               reinterpret_cast<void*>(b.fn), callBuiltin, nullptr, nullptr, nullptr);
  }
  for (const Registry::Function& f : Registry::functions()) {
    auto* uf = new UserFn{conn, &f};
    const QByteArray name = EngineName(f.database, f.name).toUtf8();
    sqlite3_create_function_v2(handle, name.constData(), f.argCount, SQLITE_UTF8, uf, callUser, nullptr, nullptr,
                               [](void* p) { delete static_cast<UserFn*>(p); });
  }
}

}  // namespace db
