#pragma once
// The program started on the demo database with the request screen's state at load (the stock
// cards' revenue codes read), and what the posting tests share: a request of a demo admission,
// its lines, and a fingerprint of every table and counter a save writes.
#include <gtest/gtest.h>

#include <QStringList>

#include "charge_records/frmCancel.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"

// Texts and lists of texts print as themselves in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "\n  " << l.join(QStringLiteral("\n  ")).toStdString(); }

namespace postingtest {

inline posting::Line line(int row, const QString& dept, const QString& code, const QString& description, const QString& quantity,
                          const QString& amount, const QString& type = QStringLiteral("ROUTINE")) {
  posting::Line l;
  l.row = row;
  l.dept = dept;
  l.code = code;
  l.description = description;
  l.type = type;
  l.quantity = quantity;
  l.amount = amount;
  return l;
}

// The work list's hand-over to the cancellation form: the three numbers, then the modal showing
// (loaded here).
inline frmCancel& OpenCancellation(const QString& hospNum, const QString& idNum, const QString& requestNum) {
  auto& f = ui::form<frmCancel>();
  f.PatHospNum = hospNum;
  f.PatIdNum = idNum;
  f.PatRequestNum = requestNum;
  f.Unload();
  f.Load();
  return f;
}

// The request screen opened for DELA CRUZ, JUAN (admission 240101, room 305).
inline posting::Request AdmittedPatient() {
  posting::Request r;
  r.patIdNum = QStringLiteral("240101");
  r.hospNum = QStringLiteral("100231");
  r.idNum = QStringLiteral("240101");
  r.lastName = QStringLiteral("DELA CRUZ");
  r.firstName = QStringLiteral("JUAN");
  r.room = QStringLiteral("305");
  r.doctorId = QStringLiteral("D0101");
  r.doctorName = QStringLiteral("DR. RAMIREZ, JOSE M.");
  r.attendingDoctorCode = QStringLiteral("D0101");
  return r;
}

class PostingTest : public testsupport::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The request screen reads the stock cards' codes when it loads.
    modMain::Load_StockCardRevenueIDs();
    clk::setServerNow(db::WallClock(QDate(2031, 5, 6), QTime(14, 5, 30)));
  }
  void TearDown() override {
    gIsForBIR = false;
    gIsAllowValidate = false;
    AppTest::TearDown();
  }

  // The request screen opened for DELA CRUZ, JUAN (admission 240101, room 305).
  static posting::Request request() { return AdmittedPatient(); }

  // A medicine before any department line, an exam, a doctor's fee, an empty row, oxygen and a
  // supply: every kind of line, as the revenue check leaves them.
  static std::vector<posting::Line> everyKind() {
    std::vector<posting::Line> lines = {
        line(1, "PH", "10001", "VENTOLIN 2.5MG/2.5ML NEBULE", "2", "77.00"),
        line(2, "PA", "1001", "ARTERIAL BLOOD GAS (ABG)", "1", "1560.00", "STAT"),
        line(3, "MD", "D0101", "RAMIREZ,JOSE M.", "1", "3000.00"),
        line(4, "", "", "", "", ""),
        line(5, "OX", "OX02", "OXYGEN PER TANK (FULL)", "1", "1380.00"),
        line(6, "CS", "20001", "NEBULIZER KIT, ADULT", "1", "185.00"),
    };
    return lines;
  }

  // Posts after the revenue check, as the screen does; the success message is expected.
  posting::Outcome save(const posting::Request& r, std::vector<posting::Line>& lines, const QString& slip) {
    posting::CheckRevenues(lines);
    ui::script().expectMsgBox(QStringLiteral("Data Successfully Saved! ChargesLip No.:  ") + slip, QStringLiteral("Message"), ui::vbOK);
    return posting::Post(r, lines, QStringLiteral("1001"));
  }

  QString text(const QString& sql) const { return scalar(sql).toString(); }
  int count(const QString& sql) const { return scalar(sql).toInt(); }

  // Every table and counter a save writes: row counts, the counters, the stock on hand and the
  // stations' order states.
  QStringList fingerprint() const {
    QStringList out;
    for (const char* sql : {
             "SELECT count(*) FROM CLINICAL_AREA..tbPulmoMaster",
             "SELECT count(*) FROM BILLING..tbBillDailyBill",
             "SELECT count(*) FROM STATION..tbNurseLogBook",
             "SELECT count(*) FROM INVENTORY..tbInvStockCard",
             "SELECT count(*) FROM Clinical_Area..tbUserLogs",
             "SELECT count(*) FROM BUILD_FILE..tbBuild_UserUpdateLog",
             "SELECT sum(OnHand) FROM INVENTORY..tbinvent",
             "SELECT count(*) FROM INVENTORY..tbinvent",
             "SELECT ChargeSlip FROM CLINICAL_AREA..tbPulmoSlip",
             "SELECT RequestNum FROM CLINICAL_AREA..tbPulmoRequestNum",
             "SELECT IPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'",
             "SELECT OPDSlip FROM CLINICAL_AREA..tbChargeSlipSetUp WHERE DepartmentCode = 'PA'",
             "SELECT count(*) FROM STATION..tbNurseCommunicationFile WHERE isnull(RecordStatus, '') = ''",
             "SELECT count(*) FROM STATION..tbNurseLogBook WHERE isnull(RecordStatus, '') = ''",
         })
      out << QString::fromLatin1(sql) + QStringLiteral(" = ") + scalar(QString::fromLatin1(sql)).toString();
    return out;
  }

  // The rows of a statement, each as its columns' texts joined by '|'.
  QStringList rows(const QString& sql) const {
    QStringList out;
    db::Recordset rs = gConn->Execute(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (int c = 0; c < rs.FieldCount(); ++c) cells << rs.Fields(c).Text();
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }
};

}  // namespace postingtest
