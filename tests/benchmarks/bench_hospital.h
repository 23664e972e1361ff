#pragma once
// The hospital a benchmark runs on, signed in as ADMIN: the demo hospital made afresh, or a
// generated one, the file KAVDELL_BENCH_DATABASE names or else one made at `scale` in `dir`.
#include <QTemporaryDir>

#include "generator/hospital_generator.h"
#include "platform/components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/registry.h"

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
