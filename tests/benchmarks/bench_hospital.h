#pragma once
// The hospitals benchmarks run on.
//
// BenchHospital: the file KAVDELL_BENCH_DATABASE names (made by kavdell_generate, brought up to
// the program's tables), or one generated at KAVDELL_BENCH_SCALE (else `defaultScale`) in a
// temporary folder that lives as long as this; a bare connection.
//
// OpenBenchHospital: signed in as ADMIN, the demo hospital made afresh, or a generated one, the
// file KAVDELL_BENCH_DATABASE names or else one made at `scale` in `dir`.
//
// KAVDELL_BENCH_PG_URI (postgresql://…) puts the generated hospital on a department server
// instead: the database it names, generated there (COPY) at the scale when it holds no patients
// yet. The demo hospital stays a file.
#include <QTemporaryDir>

#include "generator/hospital_generator.h"
#include "platform/components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
// The server database KAVDELL_BENCH_PG_URI names, holding a generated hospital ("" when unset).
inline QString BenchServerHospital(double scale) {
  const QString uri = QString::fromLocal8Bit(qgetenv("KAVDELL_BENCH_PG_URI"));
  if (uri.isEmpty()) return uri;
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

inline double BenchScale(double defaultScale) {
  bool ok = false;
  const double scale = qEnvironmentVariable("KAVDELL_BENCH_SCALE").toDouble(&ok);
  return ok && scale > 0 ? scale : defaultScale;
}

struct BenchHospital {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  explicit BenchHospital(double defaultScale) {
    const QString path = QString::fromLocal8Bit(qgetenv("KAVDELL_BENCH_DATABASE"));
    if (const QString uri = BenchServerHospital(BenchScale(defaultScale)); !uri.isEmpty()) {
      conn = db::Connection::OpenServer(uri);
    } else if (!path.isEmpty()) {
      conn = db::Connection::OpenFile(path, QStringLiteral("CLINICAL_AREA"), db::IfMissing::Fail);
      db::ApplySchema(*conn);
    } else {
      conn = generator::GenerateHospital(dir.filePath(QStringLiteral("hospital.db")), BenchScale(defaultScale));
    }
  }
};

inline db::Connection& OpenBenchHospital(QTemporaryDir& dir, bool generated, double scale, clsCurrentUser& user) {
  QString path = QString::fromLocal8Bit(qgetenv("KAVDELL_BENCH_DATABASE"));
  if (!generated) {
    path = dir.filePath(QStringLiteral("demo.db"));
    db::ConnectionPtr conn = db::Connection::OpenFile(path);
    db::ApplySchema(*conn);
    db::RunSeeds(*conn);
  } else if (const QString uri = BenchServerHospital(scale); !uri.isEmpty()) {
    path = uri;
  } else if (path.isEmpty()) {
    path = dir.filePath(QStringLiteral("hospital.db"));
    generator::GenerateHospital(path, scale);
  }
  user.PasswordDeptcode = QStringLiteral("PA");
  const QString refused = user.SignIn(path, QStringLiteral("ADMIN"), QStringLiteral("admin"));
  if (!refused.isEmpty()) qFatal("sign-in refused: %s", qPrintable(refused));
  db::Connection& conn = *user.sqlconnection();
  db::ApplySchema(conn);
  return conn;
}
