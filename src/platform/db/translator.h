#pragma once
// Turns the statement texts the program sends (written for the hospital's server) into what the
// embedded engine runs: either an SQL text for SQLite, or a call of a registered procedure.
// Names of the form DB..name / DB.dbo.name map to the engine's table and function names here and
// nowhere else.
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace db {

// Every failure of the database layer: the message names the statement that failed.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, const QString& statement = QString());
  QString message;
  QString statement;
};

struct ProcedureCall {
  QString database;  // canonical database name, e.g. "CLINICAL_AREA"
  QString name;      // as written (lookup ignores case)
  std::vector<QVariant> args;  // texts, numbers, or null QVariant for NULL
};

struct TranslatedStatement {
  bool isProcedure = false;
  ProcedureCall call;
  QString sql;  // the SQLite text when !isProcedure
};

// The twelve databases of the hospital system; the canonical spelling of a database name given
// in any case, or an empty string when it is not one of them.
QString CanonicalDatabase(const QString& name);
// The engine's name of object `name` in `database` (any case).
QString EngineName(const QString& database, const QString& name);

// Splits the text at top-level semicolons and translates each statement. Throws DbError naming
// the statement when a construct is not supported.
std::vector<TranslatedStatement> Translate(const QString& text, const QString& defaultDatabase);

}  // namespace db
