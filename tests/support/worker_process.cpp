/*
 * Runs single disabled tests in child copies of the current test executable and collects what they
 * print. StartWorker launches a child and hands over its ownership; WaitForLine can then consume
 * output up to a marker line, and WorkerFailure waits for the end and reads the rest. Both readers
 * drain the same QProcess buffer, so lines taken by WaitForLine are missing from WorkerFailure's
 * text.
 */
#include "support/worker_process.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace testsupport {

std::unique_ptr<QProcess> StartWorker(const QString& test, const QMap<QString, QString>& settings) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A worker the test kills never removes its own temporary folders; under this one they go
  // when the test program ends.
  static QTemporaryDir workersTemp;
  if (workersTemp.isValid()) env.insert(QStringLiteral("TMPDIR"), workersTemp.path());
  // Inserted last, so a setting replaces an inherited variable of the same name, TMPDIR included.
  for (auto it = settings.begin(); it != settings.end(); ++it) env.insert(it.key(), it.value());
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
  return p;
}

QString WorkerFailure(QProcess& worker, QByteArray* output, int msecs) {
  const bool finished = worker.waitForFinished(msecs);
  if (!finished) {
    worker.kill();
    worker.waitForFinished();
  }
  const QByteArray printed = worker.readAll();
  if (output) *output = printed;
  if (!finished) return QStringLiteral("the worker did not finish in time:\n") + QString::fromUtf8(printed);
  if (worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0) return QString();
  return QStringLiteral("the worker failed (exit %1):\n").arg(worker.exitCode()) + QString::fromUtf8(printed);
}

QString WaitForLine(QProcess& worker, const QString& prefix, int msecs) {
  for (;;) {
    while (worker.canReadLine()) {
      const QString line = QString::fromUtf8(worker.readLine()).trimmed();
      if (line.startsWith(prefix)) return line;
    }
    if (worker.state() == QProcess::NotRunning || !worker.waitForReadyRead(msecs)) {
      // The last output can arrive together with the process's end, so complete lines still
      // buffered are searched before giving up.
      if (worker.canReadLine()) continue;
      return QString();
    }
  }
}

}  // namespace testsupport
