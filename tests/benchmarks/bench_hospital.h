#pragma once
// The hospitals benchmarks run on.
//
// BenchHospital: the file KAVDELL_BENCH_DATABASE names (made by kavdell_generate, brought up to
// the program's tables), or one generated at KAVDELL_BENCH_SCALE (else `defaultScale`) in a
// temporary folder that lives as long as this; a bare connection.
//
// OpenBenchHospital: signed in as ADMIN, the demo hospital made afresh, or a generated one, the
// file KAVDELL_BENCH_DATABASE names or else one made at `scale` in `dir`.
#include <QTemporaryDir>

#include "generator/hospital_generator.h"
#include "platform/components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"
struct BenchHospital {
  QTemporaryDir dir;
  db::ConnectionPtr conn;
  explicit BenchHospital(double defaultScale) {
    const QString path = QString::fromLocal8Bit(qgetenv("KAVDELL_BENCH_DATABASE"));
    if (!path.isEmpty()) {
      conn = db::Connection::OpenFile(path, QStringLiteral("CLINICAL_AREA"), db::IfMissing::Fail);
      db::ApplySchema(*conn);
    } else {
      bool ok = false;
      double scale = qEnvironmentVariable("KAVDELL_BENCH_SCALE").toDouble(&ok);
      if (!ok || scale <= 0) scale = defaultScale;
      conn = generator::GenerateHospital(dir.filePath(QStringLiteral("hospital.db")), scale);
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
