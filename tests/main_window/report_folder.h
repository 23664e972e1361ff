#pragma once
// Report definitions of the test's own for the reports the dispatcher runs: each declares five
// parameters and no data, so a test sees exactly the values handed over. The census procedures
// are stood in for where the database has none, recording their arguments.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/report_runner.h"
#include "platform/db/recordset.h"
#include "platform/db/registry.h"
#include "platform/reports/report.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"

namespace mwtest {

class ReportFolder {
 public:
  ReportFolder() {
    for (const char* name : {"CensusByStation.RPT", "GrandCensus.RPT", "PulmoMonthlyReport.RPT",
                             "PulmoMonthlyReport_PerExam.RPT", "PulmoStatisticalReport.RPT"}) {
      QFile f(dir_.filePath(QString::fromLatin1(name)));
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("title \"Test report\"\nparameter P1\nparameter P2\nparameter P3\nparameter P4\nparameter P5\n");
    }
    previous_ = qgetenv("KAVDELL_REPORTS_DIR");
    qputenv("KAVDELL_REPORTS_DIR", dir_.path().toUtf8());
    censusCalls().clear();
    for (const char* proc : {"sp_adm_censusbystation", "sp_adm_censusallpatient"}) {
      const QString name = QString::fromLatin1(proc);
      if (db::Registry::procedure("PATIENT_DATA", name)) continue;
      db::Registry::addProcedure("PATIENT_DATA", name, [name](db::Connection&, const db::Args& a) {
        censusCalls() << name + "(" + a.text(0) + "," + a.text(1) + ")";
        return db::Recordset();
      });
      standIns().insert(name);
    }
  }
  ~ReportFolder() { qputenv("KAVDELL_REPORTS_DIR", previous_); }

  // Calls of the stand-in census procedures, as name(date,second argument).
  static QStringList& censusCalls() {
    static QStringList calls;
    return calls;
  }
  // Whether the census procedures are the stand-ins (the database has none of its own).
  static bool censusStoodIn() { return standIns().size() == 2; }

  // The viewer of the next report: its caption, the values its parameter fields received and, when
  // given, the report file's name.
  static void expectViewer(const QString& caption, const QStringList& values, const QString& file = QString()) {
    ui::script().expectModal("frmReportViewer", [caption, values, file](ui::Form& viewer) {
      EXPECT_EQ(viewer.windowTitle(), caption);
      if (!file.isEmpty()) {
        EXPECT_EQ(gReport ? gReport->Name() : QString(), file);
      }
      QStringList got;
      if (gReport)
        for (auto& field : gReport->ParameterFields())
          if (field.HasCurrentValue()) got << field.CurrentValue().toString();
      EXPECT_EQ(got, values);
      viewer.Unload();
    });
  }

 private:
  static QSet<QString>& standIns() {
    static QSet<QString> names;
    return names;
  }
  QTemporaryDir dir_;
  QByteArray previous_;
};

}  // namespace mwtest
