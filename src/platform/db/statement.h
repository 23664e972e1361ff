#pragma once
// The one way a value enters a statement text. db::Sql fills %1…%99 of a statement text in a
// single pass, each value written the way the statement layer reads it back: a text between
// apostrophes (every apostrophe doubled), a number as a number, a date in the stored form, NULL.
// A value put in is never read again, so a user's "%1", "'" or "--" stays part of the value.
// (QString::arg chained twice re-reads the first values as placeholders: never build a
// statement that way, and never paste a QString into a statement by hand.)
//
// How a screen uses it:
//   conn.Execute(db::Sql(u"UPDATE CLINICAL_AREA..tbPulmoMaster SET Remarks = %1, Quantity = %2 "
//                        u"WHERE RequestNum = %3", txtRemarks->text(), quantity, requestNum));
// A QString or const char* is a text; int/qint64 a whole number; double a number (a nan or
// infinity is refused with a DbError before any statement exists); db::Currency its exact
// decimal; QDateTime/QDate the stored date, NULL when invalid; db::Null NULL; db::TextOrNull("")
// NULL. A condition assembled at run time is itself a db::SqlText (made by db::Sql, or from a
// constant text) and goes in verbatim:
//   db::SqlText where = db::SqlText(u"RecordStatus = 'X'");
//   if (!ward.isEmpty()) where += db::Sql(u" AND StationID = %1", ward);
//   conn.Execute(db::Sql(u"SELECT * FROM STATION..tbNurseLogBook WHERE %1", where));
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/db/values.h"

namespace db {

// Statement text that is already built: a constant text, or what db::Sql made. Converts to the
// QString the connection takes.
class SqlText {
 public:
  SqlText() = default;
  // Constant texts only (a literal in the program's code), never a value typed by a user.
  template <std::size_t N>
  SqlText(const char16_t (&text)[N]) : text_(QString::fromUtf16(text, N - 1)) {}
  template <std::size_t N>
  SqlText(const char (&text)[N]) : text_(QString::fromUtf8(text, N - 1)) {}
  // A text the program made from statement texts alone (names from its own tables of names).
  static SqlText Trusted(const QString& text) { SqlText s; s.text_ = text; return s; }
  operator const QString&() const { return text_; }
  const QString& text() const { return text_; }
  bool isEmpty() const { return text_.isEmpty(); }
  SqlText& operator+=(const SqlText& o) { text_ += o.text_; return *this; }
  friend SqlText operator+(SqlText a, const SqlText& b) { a += b; return a; }

 private:
  QString text_;
};

struct SqlNull {};
inline constexpr SqlNull Null{};

// One value as it is written into a statement.
class SqlValue {
 public:
  SqlValue(const QString& text);
  SqlValue(QStringView text) : SqlValue(text.toString()) {}
  SqlValue(QLatin1StringView text) : SqlValue(QString(text)) {}
  // A null pointer is NULL (optional values of fixed rows).
  SqlValue(const char* text) : text_(text ? SqlValue(QString::fromUtf8(text)).text_ : QStringLiteral("NULL")) {}
  SqlValue(const char16_t* text) : SqlValue(QString::fromUtf16(text)) {}
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>, int> = 0>
  SqlValue(I n) : text_(QString::number(n)) {}
  SqlValue(bool) = delete;  // say 1/0 or 'Y'/'N' as the column wants
  SqlValue(double number);
  // A number written with exactly `decimals` places, rounded as money rounds (refused when not
  // finite, as above).
  static SqlValue Fixed(double number, int decimals);
  SqlValue(Currency money) : text_(money.toString(4)) {}
  SqlValue(const QDateTime& at);
  SqlValue(const QDate& day);
  SqlValue(SqlNull) : text_(QStringLiteral("NULL")) {}
  SqlValue(const SqlText& text) : text_(text.text()) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// A text, or NULL when it is empty (optional columns).
inline SqlValue TextOrNull(const QString& text) { return text.isEmpty() ? SqlValue(Null) : SqlValue(text); }

// A text that a LIKE reads as "starting with": the text and '%'.
inline SqlValue StartsWith(const QString& text) { return SqlValue(text + QLatin1Char('%')); }

// Fills %1…%99 of `pattern` with the values, in one pass. A placeholder without a value is a
// DbError (a fault of the statement, found before anything runs).
SqlText SqlFill(QStringView pattern, std::initializer_list<SqlValue> values);

template <class... V>
SqlText Sql(QStringView pattern, const V&... values) {
  return SqlFill(pattern, {SqlValue(values)...});
}

// The "column = value, ..." of an UPDATE assembled at run time; the columns are the program's own.
class SqlAssignments {
 public:
  void add(const QString& column, const SqlValue& value) {
    if (!text_.isEmpty()) text_ += QStringLiteral(", ");
    text_ += column + QStringLiteral(" = ") + value.text();
  }
  SqlText text() const { return SqlText::Trusted(text_); }
  bool isEmpty() const { return text_.isEmpty(); }

 private:
  QString text_;
};

// The texts as a list of values, `separator` between them: IN (…), VALUES (…), a procedure's
// arguments.
SqlText SqlList(const QStringList& texts, QStringView separator = u",");

// The values with `separator` between them (an INSERT's VALUES assembled at run time).
SqlText SqlJoin(const std::vector<SqlValue>& values, QStringView separator = u", ");

// A procedure call as the program sends it: `Database..name 'value1','value2'`, every value a text.
SqlText CallText(const QString& procedure, const QStringList& values);

}  // namespace db
