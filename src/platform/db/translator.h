#pragma once
// Turns the statement texts the program sends (written for the hospital's server) into what the
// embedded engine runs: either an SQL text for SQLite, or a call of a registered procedure.
// Names of the form DB..name / DB.dbo.name map to the engine's table and function names here and
// nowhere else.
//
// Literals become numbered parameters (?N is literal N-1 of the scanned text), so one translation
// serves every execution of the same statement with other values. The translator types each
// expression as the server would (from the tables' declared columns) and so decides where money is
// computed exactly, what a text or date literal must be converted to before it is bound, and what
// type each result column has.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/db/conversions.h"
#include "platform/db/literals.h"
#include "platform/db/sql_types.h"

namespace db {

// Every failure of the database layer: the message names the statement that failed.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, const QString& statement = QString());
  QString message;
  QString statement;
};

struct ColumnInfo {
  QString name;
  SqlType type;
};
struct TableInfo {
  QString name;  // engine name
  std::vector<ColumnInfo> columns;
  const ColumnInfo* column(QStringView name) const;
};
// What the translator may ask about the database's tables, by engine name.
class Catalog {
 public:
  virtual ~Catalog() = default;
  virtual const TableInfo* table(const QString& engineName) const = 0;
};

// Which engine's text a translation is for: the embedded file's, or the department server's.
enum class Dialect : std::uint8_t { Embedded, Server };

struct ProcedureCall {
  QString database;  // canonical database name, e.g. "CLINICAL_AREA"
  QString name;      // as written (lookup ignores case)
  std::vector<QVariant> args;  // texts, numbers, or null QVariant for NULL; literals filled in per run
  std::vector<int> argSlots;   // per argument, the literal it takes, or -1
  std::vector<bool> argNegated;
  // The arguments with this run's literal values.
  std::vector<QVariant> argsWith(const std::vector<Literal>& literals) const;
};

// How a literal is converted before it is bound.
struct ParamConversion {
  bool active = false;
  SqlType target;
  Fit fit = Fit::Cut;
  ColumnName where;  // for Fit::Store
};

struct TranslatedStatement {
  bool isProcedure = false;
  ProcedureCall call;
  QString sql;                   // the SQLite text when !isProcedure
  std::vector<int> bound;        // the literals it binds
  std::vector<SqlType> columns;  // result column types where the translator knows them (else empty)
  bool changesSchema = false;    // DDL: neither cached nor typed
};

struct Translation {
  std::vector<TranslatedStatement> statements;
  std::vector<int> inlined;                   // literals written into the text itself (TOP n, types)
  std::vector<ParamConversion> conversions;   // per literal
};

// The twelve databases of the hospital system; the canonical spelling of a database name given
// in any case, or an empty string when it is not one of them.
QString CanonicalDatabase(const QString& name);
// The engine's name of object `name` in `database` (any case).
QString EngineName(const QString& database, const QString& name);
// The department server's name of the object with engine name `engineName`: the database is a
// schema there, and both names are in lower case, as unquoted names reach the server.
QString ServerTableName(const QString& engineName);


// Every table made on the department server carries a key column of its own, last, by which an
// updatable recordset writes a row back (the embedded engine has its row numbers instead). The
// program never sees it: it is left out of every result and of the tables' declared columns.
inline constexpr char kRowKeyColumn[] = "kv_row";
inline constexpr char kRowKeyDefinition[] = "kv_row bigint GENERATED ALWAYS AS IDENTITY";
// The column that numbers a table's rows in the order they were written, on either engine: a last
// key for an order that must not tie where a table has no key of its own.
inline const char* RowOrderColumn(Dialect dialect) { return dialect == Dialect::Server ? kRowKeyColumn : "rowid"; }

// Splits the scanned text at top-level semicolons and translates each statement. Throws DbError
// naming the statement when a construct is not supported. `catalog` may be null (nothing typed).
Translation Translate(const ScannedText& scan, const QString& original, const QString& defaultDatabase,
                      const Catalog* catalog, Dialect dialect = Dialect::Embedded);
// The same with every literal written into the SQL text (the schema's own DDL). `catalog`, where
// given, names the tables' columns to what needs their types (the server's index on folded texts).
std::vector<TranslatedStatement> Translate(const QString& text, const QString& defaultDatabase,
                                           Dialect dialect = Dialect::Embedded, const Catalog* catalog = nullptr);

}  // namespace db
