// The procedures behind the nurse-station request list and the request screen's pre-fills: the
// lines of a waiting nurse request, the department's lines paid on a receipt, the out-patient
// visit, and the printed and revoked marks.
#include <QStringList>

#include "core/globals.h"
#include "platform/db/quote.h"
#include "support/app_fixture.h"

namespace {

// Runs the stored procedures straight through gConn against the demo rows, plus whatever lines a
// test adds. rows() flattens a result into strings, so one comparison checks values, column order
// and row order together. addLine() plants nurse request lines, and status() reads back the two
// marks the procedures may change.
class PrefillProcedures : public testsupport::AppTest {
 protected:
  // Each row of the call as "col|col|...", numbers without trailing zeros and Null as "<null>".
  QStringList rows(const QString& call, const QStringList& columns) {
    QStringList out;
    db::Recordset rs = gConn->Execute(call);
    // A call that yields no open recordset, or one without rows, gives an empty list; the cases
    // expecting {} compare with that.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
      QStringList cells;
      for (const QString& c : columns) {
        const QVariant v = rs[c].Value();
        // Null is sorted out before the type checks; otherwise it would go through the text branch
        // and could no longer be told from an empty value. Numbers pass through double, so an
        // amount of 1800.00 compares as "1800".
        if (v.isNull()) cells << "<null>";
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
          cells << QString::number(v.toDouble());
        else cells << rs[c].Text();
      }
      out << cells.join('|');
    }
    return out;
  }
  // Joins both marks as "RecordStatus/Printed", with NULL shown as empty: "/P" is a waiting line
  // that was printed, "X/" a charged one that was not, "/" one with neither mark. The query sets
  // no order, so it suits request numbers that have a single line.
  QString status(const QString& table, const QString& requestNum) {
    return scalar("SELECT isnull(RecordStatus, '') + '/' + isnull(Printed, '') FROM " + table + " WHERE RequestNum = " +
                  db::Quote(requestNum))
        .toString();
  }
  void addLine(const QString& requestNum, const QString& idNum, const QString& revenue, const QString& item, const QString& doctor,
               const QString& remarks, const QString& recordStatus) {
    // All values go into one arg() call, which replaces the markers in a single pass; a percent
    // sign inside a remark is therefore not taken for a marker.
    gConn->Execute(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, "
                                  "ItemID, Description, Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID, Remarks, "
                                  "RecordStatus) VALUES (%1, '100231', %2, 'I', %3, %4, 'LINE ' + %4, 2, 500, %5, getdate(), "
                                  "'RN A', '3RD', %6, %7)")
                       .arg(db::Quote(requestNum), db::Quote(idNum), db::Quote(revenue), db::Quote(item),
                            doctor.isEmpty() ? QStringLiteral("NULL") : db::Quote(doctor), db::Quote(remarks),
                            recordStatus.isNull() ? QStringLiteral("NULL") : db::Quote(recordStatus)));
  }
};

// The order here is the order of the fields in the expected strings below; changing one means
// changing the other.
const QStringList kExamColumns = {"DoctorID", "DoctorName", "RevenueID", "ItemID", "Exam", "Type", "Quantity", "Amount", "Requestnum"};

TEST_F(PrefillProcedures, NurseRequestLinesAreTheWaitingLinesOfThatRequestOfThatPatient) {
  // These two lines differ in status (empty and NULL), and both must count as waiting. The remark
  // starting with STAT comes back as Type STAT, the empty one as ROUTINE.
  addLine("NC-000900", "240101", "PA", "1008", "D0104", "STAT, DESATURATING", "");
  addLine("NC-000900", "240101", "PA", "1009", "", "", QString());
  addLine("NC-000900", "240101", "LB", "L001", "D0104", "", "");    // another department's line
  addLine("NC-000900", "240101", "PA", "1010", "D0104", "", "X");   // already charged
  addLine("NC-000900", "240102", "PA", "1011", "D0104", "", "");    // the same number for another patient
  struct Case {
    const char *idNum, *ref;
    QStringList expected;
  };
  // The third case has stray blanks around both numbers and still finds its lines. The next two
  // pair a real request with a patient it does not belong to, and the last has a quote inside the
  // number, which must find nothing rather than break the call.
  const Case cases[] = {
      {"240101", "NC-000202",
       {"D0101|DR. JOSE MERCADO RAMIREZ|PA|1004|SPIROMETRY (PULMONARY FUNCTION TEST)|ROUTINE|1|1800|NC-000202"}},
      {"240103", "NC-000201", {"D0103|DR. MICHAEL TORRES O'BRIEN|PA|1001|ARTERIAL BLOOD GAS (ABG)|STAT|1|2280|NC-000201"}},
      {"240101 ", " NC-000900 ",
       {"D0104|DR. GRACE CHUA LIM|PA|1008|LINE 1008|STAT|2|500|NC-000900", "<null>|<null>|PA|1009|LINE 1009|ROUTINE|2|500|NC-000900"}},
      {"240101", "NC-000201", {}},
      {"240109", "NC-000202", {}},
      {"240101", "NC-'000202", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.idNum) + " " + c.ref);
    EXPECT_EQ(rows(QStringLiteral("Clinical_Area..sp_pulmocommsearchexam %1, %2").arg(db::Quote(c.idNum), db::Quote(c.ref)), kExamColumns),
              c.expected);
  }
  // Without a request number: the waiting lines of every request of the patient, the oldest request first.
  EXPECT_EQ(rows("Clinical_Area..sp_pulmocommsearchexam '240101'", kExamColumns),
            QStringList({"D0101|DR. JOSE MERCADO RAMIREZ|PA|1004|SPIROMETRY (PULMONARY FUNCTION TEST)|ROUTINE|1|1800|NC-000202",
                         "D0104|DR. GRACE CHUA LIM|PA|1008|LINE 1008|STAT|2|500|NC-000900",
                         "<null>|<null>|PA|1009|LINE 1009|ROUTINE|2|500|NC-000900"}));
}

TEST_F(PrefillProcedures, CashExamsAreTheDepartmentsLinesPaidOnTheReceipt) {
  // A laboratory line on the same receipt, and a line of the department not paid yet.
  gConn->Execute("INSERT INTO BILLING..tbCashAssessment (RefNum, IdNum, RevenueID, ItemID, Quantity, Amount, ORNumber) "
                 "VALUES ('A0003', '240111', 'LB', 'L001', 1, 99, 'OR-50212'), ('A0004', '240111', 'PA', '1001', 1, 1200, NULL)");
  struct Case {
    const char* orNumber;
    QStringList expected;
  };
  // Amount is the whole line's, not the unit price: pulse oximetry comes as 3 for 450 and 2 for
  // 300, both 150 apiece. Blanks after the receipt number do not matter.
  const Case cases[] = {
      {"OR-50212", {"1004|SPIROMETRY (PULMONARY FUNCTION TEST)|1|1800", "1008|PULSE OXIMETRY|3|450"}},
      {"OR-50212  ", {"1004|SPIROMETRY (PULMONARY FUNCTION TEST)|1|1800", "1008|PULSE OXIMETRY|3|450"}},
      {"OR-50211", {"1003|PEAK EXPIRATORY FLOW RATE (PEFR)|1|350", "1008|PULSE OXIMETRY|2|300"}},
      {"OR-99999", {}},
      {"", {}},
      {"OR'50212", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orNumber);
    EXPECT_EQ(rows("Clinical_Area..sp_pulmogetcashexam " + db::Quote(c.orNumber), {"ItemID", "Exam", "Quantity", "Amount"}), c.expected);
  }
}

TEST_F(PrefillProcedures, TheAdmittedCashPatientsReceiptIsListedWithHimAsCashBasis) {
  // The receipt of the demo is for a patient the cash in-patient list offers.
  const QStringList listed = rows("Clinical_Area..sp_pulmoget_cashinpatient", {"Adm. No."});
  EXPECT_TRUE(listed.contains("240111")) << listed.join(',').toStdString();
  // Counts the receipt's lines of every department, so the laboratory line that the test above
  // adds to OR-50212 must not survive into this one.
  EXPECT_EQ(scalar("SELECT count(*) FROM BILLING..tbCashAssessment WHERE ORNumber = 'OR-50212' AND IdNum = '240111'").toInt(), 2);
}

TEST_F(PrefillProcedures, OutpatientVisitIsFoundByItsNumberOnly) {
  // The company name and the HMO flag are looked up instead of written out, so the test checks
  // that the procedure agrees with the company table and with fn_IsHMO, whatever they hold.
  EXPECT_EQ(rows("Clinical_Area..sp_pulmosearchoutpatient '56007B'", {"HospNum", "doctorid1", "Doctor", "Company", "IsHmo"}),
            QStringList({"100243|D0102|SANTIAGO, ELENA REYES|" + scalar("SELECT Company FROM BUILD_FILE..tbCoCompany WHERE AccountNum = 'C0202'").toString() +
                         "|" + scalar("SELECT Clinical_Area.dbo.fn_IsHMO('56007B')").toString()}));
  EXPECT_FALSE(scalar("SELECT AdmDate FROM PATIENT_DATA..tbOutPatient WHERE IdNum = '56007B'").isNull());
  EXPECT_EQ(rows("Clinical_Area..sp_pulmosearchoutpatient '56008B'", {"Company"}), QStringList({"PERSONAL"}));
  // 240101 is a real admission number, but of an in-patient, so the out-patient search must not
  // return it.
  for (const char* missing : {"99999B", "240101", "", "56007B'"}) {
    SCOPED_TRACE(missing);
    EXPECT_TRUE(rows("Clinical_Area..sp_pulmosearchoutpatient " + db::Quote(missing), {"HospNum"}).isEmpty());
  }
}

TEST_F(PrefillProcedures, PrintedMarkGoesOnThePatientsWaitingRequestsOnly) {
  addLine("NC-000901", "240101", "PA", "1008", "D0104", "", "X");
  addLine("NC-000902", "240101", "LB", "L001", "D0104", "", "");
  // Both procedures must leave the same marks, so they share one set of checks.
  for (const char* procedure : {"sp_PulmoSavePrinted", "sp_PulmoSavePrinted_Recognize"}) {
    SCOPED_TRACE(procedure);
    // Clears the mark left by the previous round; without this the second procedure would pass
    // even if it did nothing.
    gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET Printed = NULL");
    gConn->Execute(QStringLiteral("CLINICAL_AREA..%1 '240101 '").arg(procedure));
    EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000202"), "/P");
    EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000901"), "X/");
    EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000902"), "/");
    // This request is waiting too, but belongs to patient 240103.
    EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000201"), "/");
  }
}

TEST_F(PrefillProcedures, RevokeMarksTheWaitingRequestAndItsLogBookRowOnce) {
  // Two log book rows share the request number but not the patient, to show that the revoke
  // matches on both.
  gConn->Execute("INSERT INTO STATION..tbNurseLogBook (RequestNum, IdNum, RevenueID, ItemID, RecordStatus) "
                 "VALUES ('NC-000202', '240101', 'PA', '1004', NULL), ('NC-000202', '240102', 'PA', '1004', NULL)");
  // Revoked is read without a check for rows, so the procedure has to answer with a row even when
  // it revokes nothing.
  auto revoke = [&](const QString& ref, const QString& idNum) {
    return gConn->Execute(QStringLiteral("CLINICAL_AREA..spPulmo_RevokeNurseRequest %1, %2").arg(db::Quote(ref), db::Quote(idNum)))["Revoked"]
        .Value()
        .toInt();
  };
  EXPECT_EQ(revoke("NC-000202", "240103"), 0);  // another patient's number
  EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000202"), "/");
  EXPECT_EQ(revoke("NC-000202 ", "240101"), 1);
  EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000202"), "R/");
  EXPECT_EQ(scalar("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = 'NC-000202' AND IdNum = '240101'").toString(), "R");
  EXPECT_TRUE(scalar("SELECT RecordStatus FROM STATION..tbNurseLogBook WHERE RequestNum = 'NC-000202' AND IdNum = '240102'").isNull());
  // Already revoked, or taken up by another workstation: nothing to revoke.
  EXPECT_EQ(revoke("NC-000202", "240101"), 0);
  gConn->Execute("UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'X' WHERE RequestNum = 'NC-000201'");
  // The patient is the right one here, so only the X status can be what stops the revoke.
  EXPECT_EQ(revoke("NC-000201", "240103"), 0);
  EXPECT_EQ(status("STATION..tbNurseCommunicationFile", "NC-000201"), "X/");
}

}  // namespace
