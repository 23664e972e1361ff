#pragma once
// The site result forms' tests: the demo hospital at a chosen site, a spy on the values
// statement, the pulmonologist chosen through the look-up, and the rows a save marks.
#include <QStringList>

#include "platform/db/registry.h"
#include "results/result_form.h"
#include "results/results_fixture.h"
#include "support/test_database.h"

namespace siteresultstest {

class SiteResultsTest : public resultstest::ResultsTest {
 protected:
  // The site as the program and the database's settings both know it.
  static void setSite(const QString& site) {
    gClientName = site;
    testsupport::OwnerConnection(*gConn)->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = ") + db::Quote(site));
  }
  // The arguments of the last values statement, and how many were sent.
  struct Spy {
    QStringList args;
    int calls = 0;
    db::ProcedureOverride over{"Clinical_Area", "sp_PulmoSaveEntry", [this](db::Connection& c, const db::Args& a) {
                                 args.clear(), ++calls;
                                 for (int i = 0; i < a.size(); ++i) args << a.text(i);
                                 return over.original()(c, a);
                               }};
  };
  QString nurseLogStatus(const QString& requestNum = resultstest::kAbgRequest) const {
    return text(QStringLiteral("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = ") + db::Quote(requestNum));
  }
  int auditCount(const QString& like) const {
    return text(QStringLiteral("SELECT count(*) FROM Clinical_Area..tbUserLogs WHERE Remarks LIKE ") + db::Quote(like)).toInt();
  }
};

}  // namespace siteresultstest
