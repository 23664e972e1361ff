#pragma once
// The embedded hospital database's own code: stored procedures and scalar functions written in
// C++, the tables (as CREATE TABLE texts in the server's dialect) and the demo rows. Each file
// under src/hospital_db registers what it defines with the macros below.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <vector>

namespace db {

class Connection;
class Recordset;

// The arguments of a procedure call, in order. Missing arguments read as Null.
class Args {
 public:
  Args() = default;
  explicit Args(std::vector<QVariant> values) : v_(std::move(values)) {}
  int size() const { return int(v_.size()); }
  const QVariant& at(int i) const;
  bool isNull(int i) const { return at(i).isNull(); }
  // Text as the server would convert it (Null gives "").
  QString text(int i) const;
  // Text with trailing blanks removed, as the server's comparisons treat it.
  QString key(int i) const;
  double number(int i) const;
  qlonglong integer(int i) const;
 private:
  std::vector<QVariant> v_;
};

// A procedure runs on the caller's connection, inside the caller's transaction, and returns the
// rows of its (first) result set, or an empty Recordset when it returns none.
using ProcedureFn = std::function<Recordset(Connection&, const Args&)>;
// A scalar function: arguments in order, the value returned (a null QVariant is Null).
using ScalarFn = std::function<QVariant(Connection&, const Args&)>;
// Demo rows: run once into a newly created demo database.
using SeedFn = std::function<void(Connection&)>;

// A reading procedure that finds it must write after all (a work table it keeps no longer holds
// what it stands for) throws this while it runs reading (Connection::ReadsOnly): the connection
// undoes the reading and runs it again as a save. Where nothing is stale it writes nothing and
// takes no write lock.
class WritesNeeded : public std::exception {
 public:
  const char* what() const noexcept override { return "the procedure writes"; }
};

struct Registry {
  // A procedure that only reads runs without the write lock, so it never waits for another
  // workstation's save; the engine refuses any write it tries (WritesNeeded aside).
  static void addProcedure(const QString& database, const QString& name, ProcedureFn fn, bool readsOnly = false);
  static void addFunction(const QString& database, const QString& name, int argCount, ScalarFn fn);
  static void addSchema(const QString& ddl);
  static void addSeed(int order, const QString& label, SeedFn fn);

  struct Procedure { ProcedureFn fn; bool readsOnly; };
  static const Procedure* procedure(const QString& database, const QString& name);
  // "DATABASE..name" of every registered procedure.
  static QStringList procedureNames();
  struct Function { QString database, name; int argCount; ScalarFn fn; };
  static const std::vector<Function>& functions();
  static const std::vector<QString>& schema();
  struct Seed { int order; QString label; SeedFn fn; };
  static std::vector<Seed> seeds();  // in order
};

// Tests: `fn` answers for a registered procedure for as long as this lives; `original()` is the
// procedure it stands in for, so a replacement may run it and then fail.
class ProcedureOverride {
 public:
  ProcedureOverride(const QString& database, const QString& name, ProcedureFn fn);
  ~ProcedureOverride();
  ProcedureOverride(const ProcedureOverride&) = delete;
  ProcedureOverride& operator=(const ProcedureOverride&) = delete;
  const ProcedureFn& original() const { return saved_.fn; }

 private:
  QString database_, name_;
  Registry::Procedure saved_;
};

namespace detail {
struct Registrar {
  template <class F> explicit Registrar(F&& f) { f(); }
};
}  // namespace detail

}  // namespace db

#define KAVDELL_CONCAT2(a, b) a##b
#define KAVDELL_CONCAT(a, b) KAVDELL_CONCAT2(a, b)
#define KAVDELL_UNIQUE(prefix) KAVDELL_CONCAT(prefix, __LINE__)

// KAVDELL_PROCEDURE("Clinical_Area", "SP_KVD_UserLogin", fn) with fn(Connection&, const Args&) -> Recordset
#define KAVDELL_PROCEDURE(database, name, fn) \
  static ::db::detail::Registrar KAVDELL_UNIQUE(kavdell_proc_)([] { ::db::Registry::addProcedure(database, name, fn); })
// KAVDELL_READING_PROCEDURE: the same, for a procedure that only reads.
#define KAVDELL_READING_PROCEDURE(database, name, fn) \
  static ::db::detail::Registrar KAVDELL_UNIQUE(kavdell_proc_)([] { ::db::Registry::addProcedure(database, name, fn, true); })
// KAVDELL_FUNCTION("Clinical_Area", "fn_IsHMO", 1, fn) with fn(Connection&, const Args&) -> QVariant
#define KAVDELL_FUNCTION(database, name, argc, fn) \
  static ::db::detail::Registrar KAVDELL_UNIQUE(kavdell_fn_)([] { ::db::Registry::addFunction(database, name, argc, fn); })
// KAVDELL_SCHEMA("CREATE TABLE Clinical_Area..tbX (...)"); also CREATE INDEX texts.
#define KAVDELL_SCHEMA(ddl) \
  static ::db::detail::Registrar KAVDELL_UNIQUE(kavdell_schema_)([] { ::db::Registry::addSchema(ddl); })
// KAVDELL_SEED(order, "what", fn) with fn(Connection&): demo rows, lower orders first.
#define KAVDELL_SEED(order, label, fn) \
  static ::db::detail::Registrar KAVDELL_UNIQUE(kavdell_seed_)([] { ::db::Registry::addSeed(order, label, fn); })
