#pragma once
// The program signed in on a fresh demo database, with what the administration tests read back:
// a column of a query, the signed-in user's activity log, and the calls a procedure received.
#include <QStringList>

#include <memory>
#include <vector>

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/registry.h"
#include "support/app_fixture.h"

namespace admintest {

class AdminTest : public testsupport::AppTest {
 protected:
  // The first column of every row, as text.
  static QStringList column(const QString& sql) {
    QStringList out;
    for (db::Recordset rs = gConn->Execute(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).Text();
    return out;
  }
  // The remarks of the signed-in user's open login row: the activity log.
  QString activityLog() const {
    return scalar(QStringLiteral("SELECT Remarks FROM Clinical_Area..tbKVD_UserLogin WHERE EmployeeID = '%1' AND LogOutDate IS NULL")
                      .arg(gEmployeeCode))
        .toString();
  }
};

// Records every call of a procedure (its arguments as texts) and lets it run.
class CallRecorder {
 public:
  CallRecorder(const QString& database, const QString& name)
      : calls_(std::make_shared<std::vector<QStringList>>()),
        override_(database, name, [calls = calls_, this](db::Connection& conn, const db::Args& a) {
          QStringList args;
          for (int i = 0; i < a.size(); ++i) args << a.text(i);
          calls->push_back(args);
          return override_.original()(conn, a);
        }) {}
  const std::vector<QStringList>& calls() const { return *calls_; }

 private:
  std::shared_ptr<std::vector<QStringList>> calls_;
  db::ProcedureOverride override_;
};

}  // namespace admintest
