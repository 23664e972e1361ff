/*
 * Collects what the program registers into one process-wide store and answers lookups from it.
 * Procedures are found by canonical database and upper-case name, while functions, table texts and
 * demo rows are lists in the order added. Args turns a call's values into text or numbers, with
 * Null and missing ones read as empty or zero.
 */
#include "platform/db/registry.h"

#include <QHash>
#include <algorithm>

#include "platform/db/translator.h"

namespace db {

namespace {
struct Store {
  QHash<QString, Registry::Procedure> procs;
  std::vector<Registry::Function> functions;
  std::vector<QString> schema;
  std::vector<Registry::Seed> seeds;
};
// Made on first use: the macros register from static objects, whose order across source files the
// language leaves open, so a plain global might not exist yet.
Store& store() {
  static Store s;
  return s;
}
QString procKey(const QString& database, const QString& name) {
  return CanonicalDatabase(database) + QStringLiteral("..") + name.toUpper();
}
}  // namespace

const QVariant& Args::at(int i) const {
  static const QVariant null;
  return (i >= 0 && i < size()) ? v_[size_t(i)] : null;
}
QString Args::text(int i) const { return at(i).isNull() ? QString() : at(i).toString(); }
QString Args::key(int i) const {
  QString s = text(i);
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}
double Args::number(int i) const { return at(i).isNull() ? 0.0 : text(i).trimmed().toDouble(); }
qlonglong Args::integer(int i) const { return at(i).isNull() ? 0 : qlonglong(text(i).trimmed().toDouble()); }

void Registry::addProcedure(const QString& database, const QString& name, ProcedureFn fn, bool readsOnly) {
  if (CanonicalDatabase(database).isEmpty()) qFatal("unknown database %s", qPrintable(database));
  // A second registration under the same key replaces the first.
  store().procs.insert(procKey(database, name), {std::move(fn), readsOnly});
}
void Registry::addFunction(const QString& database, const QString& name, int argCount, ScalarFn fn) {
  store().functions.push_back({database, name, argCount, std::move(fn)});
}
void Registry::addSchema(const QString& ddl) { store().schema.push_back(ddl); }
void Registry::addSeed(int order, const QString& label, SeedFn fn) {
  store().seeds.push_back({order, label, std::move(fn)});
}
const Registry::Procedure* Registry::procedure(const QString& database, const QString& name) {
  auto it = store().procs.constFind(procKey(database, name));
  return it == store().procs.constEnd() ? nullptr : &it.value();
}
QStringList Registry::procedureNames() { return store().procs.keys(); }
const std::vector<Registry::Function>& Registry::functions() { return store().functions; }
const std::vector<QString>& Registry::schema() { return store().schema; }
std::vector<Registry::Seed> Registry::seeds() {
  auto s = store().seeds;
  // Sorts a copy; seeds of equal order stay in the order they were added.
  std::stable_sort(s.begin(), s.end(), [](const Seed& a, const Seed& b) { return a.order < b.order; });
  return s;
}

ProcedureOverride::ProcedureOverride(const QString& database, const QString& name, ProcedureFn fn)
    : database_(database), name_(name) {
  auto it = store().procs.find(procKey(database, name));
  if (it == store().procs.end()) qFatal("no procedure %s..%s to override", qPrintable(database), qPrintable(name));
  saved_ = it.value();
  // Only the function changes; readsOnly stays as registered. Nested overrides of one procedure
  // must end in reverse order, as each puts back what it found.
  it.value().fn = std::move(fn);
}

ProcedureOverride::~ProcedureOverride() { store().procs[procKey(database_, name_)] = saved_; }

}  // namespace db
