#pragma once
// The hospitals benchmarks run on.
//
// OpenGeneratedHospital: the file KAVDELL_BENCH_DATABASE names (made by kavdell_generate, brought
// up to the program's tables), or one generated at KAVDELL_BENCH_SCALE (else `defaultScale`) in
// `dir`; a bare connection. BenchHospital holds one with its folder.
// OpenDemoHospital: the demo hospital made afresh; a bare connection.
//
// OpenBenchHospital: signed in as ADMIN, the demo hospital made afresh, or a generated one as
// above, made at `scale`.
//
// KAVDELL_BENCH_PG_URI (postgresql://…) puts the hospitals on a department server instead: the
// generated one in the database it names, generated there (COPY) at the scale when it holds no
// patients yet; each demo hospital in a new database beside it on the same server (as
// `kavdell --init-server --demo` makes it), dropped when the program ends.
//
// KAVDELL_BENCH_DEMO=1: every hospital is the demo hospital, the generated ones too, and every
// benchmark runs once: a quick check that none of them has broken (the test suite runs it on both
// engines), not a measurement.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <vector>

#include "benchmarks/bench_main.h"
#include "generator/hospital_generator.h"
#include "hospital_db/init_server.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
#include "support/pg_support.h"

inline QString BenchServerUri() { return QString::fromLocal8Bit(qgetenv("KAVDELL_BENCH_PG_URI")); }

// The server databases the demo hospitals were made in, dropped as the program ends.
class BenchDemoDatabases {
 public:
  static BenchDemoDatabases& get() {
    static BenchDemoDatabases d;
    return d;
  }
  // A new database beside the one KAVDELL_BENCH_PG_URI names, holding the demo hospital: its URI.
  QString make() {
    const QString server = BenchServerUri();
    if (!admin_) admin_ = std::make_unique<pgtest::PgConnection>(server);
    if (!admin_->ok()) qFatal("bench: the server cannot be reached: %s", qPrintable(admin_->error()));
    admin_->run(QStringLiteral("SET client_min_messages = warning"));
    const QString name = QStringLiteral("kv_bench_demo_%1_%2").arg(QString::number(QCoreApplication::applicationPid()), QString::number(names_.size() + 1));
    pgtest::DropDatabase(*admin_, name);
    const pgtest::Outcome created =
        admin_->run(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(name));
    if (created.error) qFatal("bench: database %s cannot be made: %s", qPrintable(name), qPrintable(created.text));
    names_.push_back(name);
    const QString uri = pgtest::UriOfDatabase(server, name);
    QString said;
    QTextStream out(&said), err(&said);
    if (!hospital_db::InitServer(uri, true, out, err)) qFatal("bench: the demo hospital cannot be set up: %s", qPrintable(said));
    return uri;
  }
  ~BenchDemoDatabases() {
    for (const QString& name : names_)
      if (const QString failed = pgtest::DropDatabase(*admin_, name); !failed.isEmpty()) qWarning("bench: %s", qPrintable(failed));
  }

 private:
  std::unique_ptr<pgtest::PgConnection> admin_;
  std::vector<QString> names_;
};

// A new demo hospital: a file in `dir`, or a database on the server. What Connection::Open and
// sign-in take.
inline QString BenchDemoSource(QTemporaryDir& dir) {
  if (!BenchServerUri().isEmpty()) return BenchDemoDatabases::get().make();
  static int made = 0;
  const QString path = dir.filePath(QStringLiteral("demo%1.db").arg(++made));
  db::ConnectionPtr conn = db::Connection::OpenFile(path);
  db::ApplySchema(*conn);
  db::RunSeeds(*conn);
  return path;
}

inline double BenchScale(double defaultScale) {
  bool ok = false;
  const double scale = qEnvironmentVariable("KAVDELL_BENCH_SCALE").toDouble(&ok);
  return ok && scale > 0 ? scale : defaultScale;
}

// The generated hospital (the demo one in a quick check): the file or server database that holds
// it, generated at `scale` when there is none yet.
inline QString BenchGeneratedSource(QTemporaryDir& dir, double scale) {
  if (BenchDemoOnly()) return BenchDemoSource(dir);
  if (const QString uri = BenchServerUri(); !uri.isEmpty()) {
    bool empty = true;
    try {
      db::ConnectionPtr conn = db::Connection::OpenServer(uri);
      db::Recordset rs = conn->Execute("SELECT count(*) AS n FROM PATIENT_DATA..tbMaster");
      empty = rs["n"].Value().toLongLong() == 0;
    } catch (const db::DbError&) {
      // not set up yet: the generator sets it up
    }
    if (empty) generator::GenerateHospital(uri, scale);
    return uri;
  }
  if (const QString path = QString::fromLocal8Bit(qgetenv("KAVDELL_BENCH_DATABASE")); !path.isEmpty()) return path;
  const QString path = dir.filePath(QStringLiteral("hospital.db"));
  generator::GenerateHospital(path, scale);
  return path;
}

// A bare connection on a hospital's file or server database, brought up to the program's tables.
inline db::ConnectionPtr OpenBenchSource(const QString& source) {
  if (source.startsWith(QLatin1String("postgresql:"))) return db::Connection::OpenServer(source);
  db::ConnectionPtr conn = db::Connection::OpenFile(source, QStringLiteral("CLINICAL_AREA"), db::IfMissing::Fail);
  db::ApplySchema(*conn);
  return conn;
}

inline db::ConnectionPtr OpenDemoHospital(QTemporaryDir& dir) { return OpenBenchSource(BenchDemoSource(dir)); }

inline db::ConnectionPtr OpenGeneratedHospital(QTemporaryDir& dir, double defaultScale) {
  return OpenBenchSource(BenchGeneratedSource(dir, BenchScale(defaultScale)));
}

struct BenchHospital {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  explicit BenchHospital(double defaultScale) : conn(OpenGeneratedHospital(dir, defaultScale)) {}
};

inline db::Connection& OpenBenchHospital(QTemporaryDir& dir, bool generated, double scale, clsCurrentUser& user) {
  const QString source = generated ? BenchGeneratedSource(dir, scale) : BenchDemoSource(dir);
  user.PasswordDeptcode = QStringLiteral("PA");
  const QString refused = user.SignIn(source, QStringLiteral("ADMIN"), QStringLiteral("admin"));
  if (!refused.isEmpty()) qFatal("sign-in refused: %s", qPrintable(refused));
  db::Connection& conn = *user.sqlconnection();
  db::ApplySchema(conn);
  return conn;
}
