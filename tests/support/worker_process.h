#pragma once
// Workstations as separate processes: a copy of the running test program that runs one of its
// disabled tests (the workstation's part), with its settings handed down in the environment.
//
//   auto w = testsupport::StartWorker("CounterWorker.DISABLED_DrawEveryCounter", {{"KAVDELL_X", "1"}});
//   ...
//   EXPECT_EQ(testsupport::WorkerFailure(*w), "");
#include <QMap>
#include <QProcess>
#include <QString>
#include <memory>

namespace testsupport {

// Starts the test `test` ("Suite.DISABLED_Name") in a new process of this program. Its standard
// output and error come back merged.
std::unique_ptr<QProcess> StartWorker(const QString& test, const QMap<QString, QString>& settings);

// Waits for the worker to end: "" when it ended well, else why not with what it printed.
// `output`, when given, gets what it printed (read here).
QString WorkerFailure(QProcess& worker, QByteArray* output = nullptr, int msecs = 120000);

// Reads the worker's output up to the next line that starts with `prefix`; that line, or "" when
// the worker ended first.
QString WaitForLine(QProcess& worker, const QString& prefix, int msecs = 60000);

}  // namespace testsupport
