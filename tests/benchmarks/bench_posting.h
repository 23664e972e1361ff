#pragma once
// A request of 20 lines (12 exams, 2 doctors' fees, oxygen, 3 medicines, 2 supplies) for an admitted
// patient, posted as the in-patient screen posts it: the posting benchmarks' one save.
#include <QApplication>
#include <QString>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "platform/ui/script.h"

struct BenchPostingRequest {
  posting::Request request;
  std::vector<posting::Line> lines;

  // The `nth` admitted patient (from 0; the last one when there are fewer) on `conn`.
  explicit BenchPostingRequest(db::Connection& conn, int nth = 0) {
    db::Recordset rs = conn.Execute(QStringLiteral(
        "SELECT top 16 P.IdNum, P.HospNum, P.RoomID, M.LastName, M.FirstName FROM PATIENT_DATA..tbPatient P "
        "JOIN PATIENT_DATA..tbMaster M ON M.HospNum = P.HospNum WHERE P.DcrDate IS NULL ORDER BY P.IdNum"));
    for (int i = 0; i < nth && rs.RecordCount() > i + 1; ++i) rs.MoveNext();
    request.patIdNum = request.idNum = rs["IdNum"].Text();
    request.hospNum = rs["HospNum"].Text();
    request.room = rs["RoomID"].Text();
    request.lastName = rs["LastName"].Text();
    request.firstName = rs["FirstName"].Text();
    request.doctorId = request.attendingDoctorCode = QStringLiteral("D0101");
    request.doctorName = QStringLiteral("DR. RAMIREZ, JOSE M.");

    auto add = [this](const QString& dept, const QString& code, double amount) {
      posting::Line l;
      l.row = int(lines.size()) + 1;
      l.dept = dept;
      l.code = code;
      l.description = code;
      l.type = QStringLiteral("ROUTINE");
      l.quantity = QStringLiteral("1");
      l.amount = QString::number(amount, 'f', 2);
      lines.push_back(l);
    };
    for (rs = conn.Execute(QStringLiteral("SELECT top 12 KVDExamID FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID")); !rs.Eof(); rs.MoveNext())
      add(QStringLiteral("PA"), rs["KVDExamID"].Text(), 1200);
    for (const char* doctor : {"D0101", "D0102"}) add(QStringLiteral("MD"), QString::fromLatin1(doctor), 3000);
    add(QStringLiteral("OX"), QStringLiteral("OX02"), 1380);
    for (const char* item : {"10001", "10002", "10004"}) add(QStringLiteral("PH"), QString::fromLatin1(item), 38.5);
    for (const char* item : {"20001", "20003"}) add(QStringLiteral("CS"), QString::fromLatin1(item), 185);
  }
};

// What a signed-in user's posting needs of the program's globals, on `user`'s connection.
inline void BenchPostingSession(const std::shared_ptr<clsCurrentUser>& user) {
  gCurrentUser = user;
  gConn = user->sqlconnection();
  gDeptCode = QStringLiteral("PA");
  gDrug = std::make_shared<clsDrug>();
  gDrug->InitConnect(gConn);
  modMain::Load_StockCardRevenueIDs();
  // The success message is acknowledged at once: the user's time is not measured.
  ui::script().install([](const QString&) {});
}

// One save of the request, revenue check included.
inline posting::Outcome BenchPost(const posting::Request& request, const std::vector<posting::Line>& requestLines) {
  std::vector<posting::Line> lines = requestLines;
  posting::CheckRevenues(lines);
  const posting::Outcome out = posting::Post(request, lines, QStringLiteral("1001"));
  ui::script().clear();
  return out;
}
