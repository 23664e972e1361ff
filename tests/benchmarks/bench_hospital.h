#pragma once
// The hospital a benchmark reads: the file KAVDELL_BENCH_DATABASE names (made by kavdell_generate,
// brought up to the program's tables), or one generated at KAVDELL_BENCH_SCALE (else
// `defaultScale`) in a temporary folder that lives as long as this.
#include <QTemporaryDir>

#include "generator/hospital_generator.h"
#include "platform/db/connection.h"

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
