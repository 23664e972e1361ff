// The stored results: the result save (header and values), the searches of the result work list
// and of the result inquiry, the canned interpretations and the result log book.
//
// tbPulmoResult (requests.cpp) holds one row per request. sp_pulmosaveresult writes its header,
// sp_PulmoSaveEntry (or the peak flow's own procedure) its values in the shape of the form that
// sends them (see saveEntry). Either procedure makes the row when it is not there yet, so that
// their order within a save does not matter.
#include <QDateTime>

#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

// A saved result's request, as the result list reopens it.
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoLogBook (
    RequestNum varchar(20) NOT NULL, HospNum varchar(10), IDNum varchar(10), ItemID varchar(20),
    ResultDate datetime, UserID varchar(20)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoLogBook_RequestNum ON CLINICAL_AREA..tbPulmoLogBook (RequestNum)");

// The department's canned interpretations, by a short code.
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoInterpretation (
    Code varchar(10) NOT NULL, Interpretation varchar(4000)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoInterpretation_Code ON CLINICAL_AREA..tbPulmoInterpretation (Code)");

// Results taken back so that their requests could be given new ones: who, when and why.
KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoCancelledResults (
    Hospnum varchar(10), Idnum varchar(10), PatientName varchar(150), RequestNum varchar(20), RevenueID varchar(5),
    ItemCode varchar(20), Itemname varchar(100), CancelledBy varchar(20), CancelledDate datetime,
    ReasonOfCancellation varchar(500)))");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoCancelledResults_RequestNum ON CLINICAL_AREA..tbPulmoCancelledResults (RequestNum)");

KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_HospNumStatus ON CLINICAL_AREA..tbPulmoMaster (HospNum, RequestStatus)");
// Whether any request can still be cancelled is asked of the few open ones, not of every request.
KAVDELL_SCHEMA("CREATE INDEX ixPulmoMaster_Status ON CLINICAL_AREA..tbPulmoMaster (RequestStatus)");
KAVDELL_SCHEMA("CREATE INDEX ixPulmoResult_HospNum ON CLINICAL_AREA..tbPulmoResult (HospNum)");

namespace {


// A date the forms send ("mm/dd/yyyy hh:mm:ss AM"); Null when empty, an error when not a date.
db::SqlValue dateOrNull(const QString& text, const char* what) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return db::Null;
  const auto at = db::ParseDateText(t);
  if (!at) throw db::DbError(QStringLiteral("%1: '%2' is not a date").arg(QLatin1String(what), t));
  return *at;
}

QString requestNumber(const db::Args& a, int index, const char* procedure) {
  const QString n = a.text(index).trimmed();
  if (n.isEmpty()) throw db::DbError(QStringLiteral("%1: a result needs its request number").arg(QLatin1String(procedure)));
  return n;
}

void ensureRow(db::Connection& conn, const QString& requestNum) {
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = %1"),
        requestNum));
  if (rs.Eof())
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoResult (RequestNum) VALUES (%1)"),
        requestNum));
}

// Arguments (11): mode ('0' new, '1' stored), hospital number, IdNum, request number, item, trans.
// date, result date, patient type, user, requesting doctor, interpretation. The result's header,
// and the request's row in the result log book. Sent without the interpretation (10), the stored
// one is left as it is: that form sends it with its values.
db::Recordset saveResult(db::Connection& conn, const db::Args& a) {
  const QString requestNum = requestNumber(a, 3, "sp_pulmosaveresult");
  ensureRow(conn, requestNum);
  const db::SqlText interpretation = a.size() > 10 ? db::Sql(u", Interpretation = %1", a.text(10)) : db::SqlText();
  conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET HospNum = %1, IdNum = %2, ItemID = %3, TransDate = %4, "
                              "ResultDate = %5, PatientType = %6, UserID = %7, DoctorID = %8%9 WHERE RequestNum = %10"),
        a.text(1).trimmed(), a.text(2).trimmed(), a.text(4).trimmed(), dateOrNull(a.text(5), "sp_pulmosaveresult"), dateOrNull(a.text(6), "sp_pulmosaveresult"), a.text(7).trimmed(), a.text(8), db::TextOrNull(a.text(9).trimmed()), interpretation, requestNum));
  db::Recordset log = conn.Execute(db::Sql(QStringLiteral("SELECT RequestNum FROM CLINICAL_AREA..tbPulmoLogBook WHERE RequestNum = %1"),
        requestNum));
  if (log.Eof())
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoLogBook (RequestNum, HospNum, IDNum, ItemID, ResultDate, UserID) "
                                "VALUES (%1, %2, %3, %4, %5, %6)"),
        requestNum, a.text(1).trimmed(), a.text(2).trimmed(), a.text(4).trimmed(), dateOrNull(a.text(6), "sp_pulmosaveresult"), a.text(8)));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_pulmosaveresult", saveResult);

// The columns of the detailed form's eighteen check boxes, at the sites that keep them apart.
const char* const kCheckColumns[18] = {"isNormalAcid", "isFullCompensate", "isPartialCompensate", "isUnCompensate", "isMixed",
                                       "isRespiratory", "isMetabolic", "isAllenTest", "isCombined", "isAcidosis",
                                       "isAlkalosis", "isAdequate", "isMoreAdequate", "isInAdequate", "isMild",
                                       "isModerate", "isSevere", "isVerySevere"};

// Result0, Result1, ... from the arguments starting at `first`.
void positional(db::SqlAssignments& sets, const db::Args& a, int first, int count) {
  for (int i = 0; i < count; ++i) sets.add(QStringLiteral("Result%1").arg(i), a.text(first + i));
}

QString hospitalSite(db::Connection& conn) {
  db::Recordset rs = conn.Execute(QStringLiteral("SELECT ClientName FROM PATIENT_DATA..tbHospitalInfo"));
  return rs.Eof() ? QString() : rs["ClientName"].Text().trimmed();
}

// The values of the detailed form at the sites that keep its check boxes in columns of their own:
// interpretation, `values` value boxes, eighteen check boxes, case number, pulmonologist, user.
void namedCheckShape(db::SqlAssignments& sets, const db::Args& a, int values) {
  sets.add(QStringLiteral("Interpretation"), a.text(2));
  positional(sets, a, 3, values);
  for (int i = 0; i < 18; ++i) {
    const QString v = a.text(3 + values + i).trimmed();
    if (v != QLatin1String("0") && v != QLatin1String("1") && v != QLatin1String("2"))
      throw db::DbError(QStringLiteral("sp_PulmoSaveEntry: check box %1 is '%2'").arg(QString::number(i), v));
    sets.add(QLatin1String(kCheckColumns[i]), v == QLatin1String("0") ? 0 : 1);
  }
  sets.add(QStringLiteral("CaseNum"), a.text(21 + values));
  sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(22 + values).trimmed()));
  sets.add(QStringLiteral("RT"), a.text(23 + values));
}

// The values of one result, in the shape its form sends. The site decides first: the detailed
// form at VEB (40 arguments) and TROX (42), and BRIK's form (42, the same places), send their
// check boxes one by one; KOV's fifteen-value form (20) sends the site frame's nineteen values and
// the time of collection; TUPIR's eight-value form (25) sends mode, request number,
// interpretation, its values (kept as Result1 to Result8), twelve empty places, pulmonologist and
// user. Elsewhere the count tells the form:
//   16 the generic form: mode, request number, interpretation, eleven values, pulmonologist, user;
//   18 the oxygen-device form: ... interpretation, eleven values, device string, diagnosis,
//      pulmonologist, user;
//   20 the electrolyte form: ... interpretation, fifteen values, pulmonologist, user;
//   19 the site frame's fifteen-value forms: mode, request number, fifteen values, pulmonologist,
//      user (their interpretation goes with the header);
//   24 VUQ's blood-gas forms: ... interpretation, eighteen values, case number, pulmonologist,
//      user (their check boxes are saved on their own);
//   25 the detailed form: ... interpretation, eighteen values, check-box string, case number,
//      pulmonologist, user (the technician);
//   28 the blood-gas form: mode, request number, sample number, accession number, time of
//      analysis, time drawn, sample type, temperature, Result1 to Result18, interpretation,
//      Result19.
db::Recordset saveEntry(db::Connection& conn, const db::Args& a) {
  const QString requestNum = requestNumber(a, 1, "sp_PulmoSaveEntry");
  const QString site = hospitalSite(conn);
  ensureRow(conn, requestNum);
  db::SqlAssignments sets;
  if (site == QLatin1String("VEB") && a.size() == 40) {
    namedCheckShape(sets, a, 16);
  } else if ((site == QLatin1String("TROX") || site == QLatin1String("BRIK")) && a.size() == 42) {
    namedCheckShape(sets, a, 18);
  } else if (site == QLatin1String("TUPIR") && a.size() == 25) {
    sets.add(QStringLiteral("Interpretation"), a.text(2));
    for (int i = 1; i <= 8; ++i) sets.add(QStringLiteral("Result%1").arg(i), a.text(2 + i));
    sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(23).trimmed()));
    sets.add(QStringLiteral("RT"), a.text(24));
  } else if (site == QLatin1String("KOV") && a.size() == 20) {
    positional(sets, a, 2, 15);
    sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(17).trimmed()));
    sets.add(QStringLiteral("TimeCollect"), dateOrNull(a.text(19), "sp_PulmoSaveEntry"));
  } else if (a.size() == 16 || a.size() == 18 || a.size() == 20) {
    const int values = a.size() == 20 ? 15 : 11;
    sets.add(QStringLiteral("Interpretation"), a.text(2));
    positional(sets, a, 3, values);
    if (a.size() == 18) {
      sets.add(QStringLiteral("ABG"), a.text(14));
      sets.add(QStringLiteral("Diagnosis"), a.text(15));
    }
    sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(a.size() - 2).trimmed()));
  } else if (a.size() == 19) {
    positional(sets, a, 2, 15);
    sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(17).trimmed()));
  } else if (a.size() == 24) {
    sets.add(QStringLiteral("Interpretation"), a.text(2));
    positional(sets, a, 3, 18);
    sets.add(QStringLiteral("CaseNum"), a.text(21));
    sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(22).trimmed()));
    sets.add(QStringLiteral("RT"), a.text(23));
  } else if (a.size() == 25) {
    sets.add(QStringLiteral("Interpretation"), a.text(2));
    positional(sets, a, 3, 18);
    sets.add(QStringLiteral("Interpret"), a.text(21));
    sets.add(QStringLiteral("CaseNum"), a.text(22));
    sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(23).trimmed()));
    sets.add(QStringLiteral("RT"), a.text(24));
  } else if (a.size() == 28) {
    const char* named[] = {"SampleNum", "AccessionNum", "TimeAnalysis", "TimeDrawn", "SampleType", "Temperature"};
    for (int i = 0; i < 6; ++i) {
      sets.add(QLatin1String(named[i]), (i == 2 || i == 3) ? dateOrNull(a.text(2 + i), "sp_PulmoSaveEntry") : db::SqlValue(a.text(2 + i)));
    }
    for (int i = 1; i <= 18; ++i) sets.add(QStringLiteral("Result%1").arg(i), a.text(7 + i));
    sets.add(QStringLiteral("Interpretation"), a.text(26));
    sets.add(QStringLiteral("Result19"), a.text(27));
  } else {
    throw db::DbError(QStringLiteral("sp_PulmoSaveEntry: %1 arguments at site %2, none of its shapes").arg(QString::number(a.size()), site));
  }
  conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET %1 WHERE RequestNum = %2"),
        sets.text(), requestNum));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_PulmoSaveEntry", saveEntry);

// Argument: request number. The stored result's header, with its interpretation as result; no
// row when none is stored.
db::Recordset searchResult(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT RequestNum, HospNum, IdNum, TransDate AS transdate, ResultDate AS resultdate, ItemID, "
                                     "PatientType, DoctorID, Interpretation AS result FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = %1"),
        a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmosearchresult", searchResult);

// Argument: request number. The stored values: the value boxes by position (columns 2 to 19
// are Result0 to Result17), then the named columns of every form. At BRIK its form reads the
// eighteen check boxes back as Result18 to Result35.
db::Recordset retrieveResults(db::Connection& conn, const db::Args& a) {
  const bool checksAsResults = hospitalSite(conn) == QLatin1String("BRIK");
  QStringList columns{"RequestNum", "Interpretation"};
  for (int i = 0; i <= 17; ++i) columns << QStringLiteral("Result%1").arg(i);
  columns << "Pulmonologist AS pulmonologist" << "Interpret" << "RT" << "CaseNum" << "Diagnosis" << "ABG" << "SampleNum"
          << "AccessionNum" << "TimeAnalysis" << "TimeDrawn" << "SampleType" << "Temperature" << "TimeCollect";
  if (!checksAsResults) columns << "Result18" << "Result19";
  for (int i = 0; i < 18; ++i)
    columns << (checksAsResults ? QStringLiteral("CAST(%1 AS int) AS Result%2").arg(QLatin1String(kCheckColumns[i]), QString::number(18 + i))
                                : QString(QLatin1String(kCheckColumns[i])));
  return conn.Execute(db::Sql(QStringLiteral("SELECT %1 FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = %2"),
        db::SqlText::Trusted(columns.join(QStringLiteral(", "))), a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_PulmoRetrieveResults", retrieveResults);

// Arguments (9): mode, request number, result date, three trials, pulmonologist, user, height.
// A peak flow result lives in the request's one result row like every other (Result0 the height,
// Result1 to Result3 the trials), so that the cancellation removes it too.
db::Recordset saveResultPeak(db::Connection& conn, const db::Args& a) {
  if (a.size() != 9) throw db::DbError(QStringLiteral("sp_PulmoSaveResultPeak: %1 arguments, 9 expected").arg(a.size()));
  const QString requestNum = requestNumber(a, 1, "sp_PulmoSaveResultPeak");
  ensureRow(conn, requestNum);
  conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET ResultDate = %1, Result1 = %2, Result2 = %3, Result3 = %4, "
                              "Pulmonologist = %5, UserID = %6, Result0 = %7 WHERE RequestNum = %8"),
        dateOrNull(a.text(2), "sp_PulmoSaveResultPeak"), a.text(3), a.text(4), a.text(5), db::TextOrNull(a.text(6).trimmed()), a.text(7), a.text(8), requestNum));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_area", "sp_PulmoSaveResultPeak", saveResultPeak);

// Argument: request number. The stored peak flow result.
db::Recordset getResultPeak(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT ResultDate AS resultdate, Pulmonologist AS pulmonologist, Result0 AS Height, Result1 AS trial1, "
                                     "Result2 AS trial2, Result3 AS trial3 FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = %1"),
        a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_PulmoGetResultPeak", getResultPeak);

// NOZAV's grid form keeps its values in the request's one result row like every other form, so
// that the cancellation removes them too. Arguments (37): '0', request number, case number,
// interpretation, the fifteen grid values, sixteen NULLs, pulmonologist, user. Every save adds
// the row or replaces its values.
db::Recordset saveEntryNozav(db::Connection& conn, const db::Args& a) {
  if (a.size() != 37) throw db::DbError(QStringLiteral("sp_PulmoSaveEntry_NOZAV: %1 arguments, 37 expected").arg(QString::number(a.size())));
  const QString requestNum = requestNumber(a, 1, "sp_PulmoSaveEntry_NOZAV");
  ensureRow(conn, requestNum);
  db::SqlAssignments sets;
  sets.add(QStringLiteral("CaseNum"), a.text(2).trimmed());
  sets.add(QStringLiteral("Interpretation"), a.text(3));
  positional(sets, a, 4, 15);
  sets.add(QStringLiteral("Pulmonologist"), db::TextOrNull(a.text(35).trimmed()));
  sets.add(QStringLiteral("RT"), a.text(36));
  conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET %1 WHERE RequestNum = %2"),
        sets.text(), requestNum));
  return db::Recordset();
}
KAVDELL_PROCEDURE("Clinical_Area", "sp_PulmoSaveEntry_NOZAV", saveEntryNozav);

// Argument: request number. NOZAV's stored values: the request, the patient and the visit, the
// fifteen grid values (columns 3 to 17), then the named columns.
db::Recordset retrieveResultsNozav(db::Connection& conn, const db::Args& a) {
  QStringList columns{"RequestNum", "HospNum", "IdNum"};
  for (int i = 0; i < 15; ++i) columns << QStringLiteral("Result%1").arg(i);
  columns << "Interpretation" << "Pulmonologist AS pulmonologist" << "RT" << "CaseNum";
  return conn.Execute(db::Sql(QStringLiteral("SELECT %1 FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = %2"),
        db::SqlText::Trusted(columns.join(QStringLiteral(", "))), a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_PulmoRetrieveResults_NOZAV", retrieveResultsNozav);

// Argument: hospital number. A walk-in patient's header.
db::Recordset searchCashPatient(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName, isnull(%1, Age) AS Age, "
                                     "convert(varchar(10), BirthDate, 101) AS BirthDate, Sex "
                                     "FROM PATIENT_DATA..tbCashPatient WHERE HospNum = %2"),
        patientsql::Age(QStringLiteral("BirthDate")), a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmosearchcashpatient", searchCashPatient);

// The work list's rows: 0-2 the names, 3 the exam, 4 the request's date, 5 the request number,
// 6 the room, 7 the hospital number, 8 the admission or visit number. `patients` names the
// patients (HospNum and names) to look in, `condition` narrows the requests (alias R).
db::Recordset requestsOf(db::Connection& conn, const db::SqlText& patients, const db::SqlText& condition) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT P.LastName AS [Last Name], P.FirstName AS [First Name], P.MiddleName AS [Middle Name], "
                     "isnull(E.KVDExam, R.ItemID) AS [Exam], R.TransDate AS [Trans. Date], R.RequestNum AS [Trans. No.], "
                     "isnull(A.RoomID, 'OPD') AS [Room], R.HospNum AS [Hosp. No.], R.IdNum AS [Adm. No.] "
                     "FROM (%1) P JOIN CLINICAL_AREA..tbPulmoMaster R ON R.HospNum = P.HospNum "
                     "LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = R.ItemID "
                     "LEFT JOIN PATIENT_DATA..tbPatient A ON A.IdNum = R.IdNum "
                     "WHERE %2 ORDER BY P.LastName, P.FirstName, R.TransDate, R.RequestNum"),
        patients, condition));
}

// Patients by the start of the last name, or by the whole last name and the start of the first
// name (the comma typed after a last name ends it), in the master and walk-ins. A whole last name
// bounds the first names read to the ones that match, whatever the number of that family.
db::SqlText byName(const QString& last, const QString& first) {
  const db::SqlText where = first.isNull() ? db::Sql(u"LastName LIKE %1", db::StartsWith(last))
                                           : db::Sql(u"LastName = %1 AND FirstName LIKE %2", last, db::StartsWith(first));
  return db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbMaster WHERE %1 UNION ALL "
                        "SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbCashPatient WHERE %1"),
        where);
}
db::SqlText byHospNum(const QString& hospNum) {
  return db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbMaster WHERE HospNum = %1 UNION ALL "
                        "SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbCashPatient WHERE HospNum = %1"),
        hospNum);
}
// The patient of one visit or admission.
db::SqlText byIdNum(const QString& idNum) {
  return db::Sql(QStringLiteral("SELECT M.HospNum, M.LastName, M.FirstName, M.MiddleName FROM PATIENT_DATA..tbMaster M "
                        "WHERE M.HospNum IN (SELECT HospNum FROM PATIENT_DATA..tbPatient WHERE IdNum = %1 UNION "
                        "SELECT HospNum FROM PATIENT_DATA..tbOutPatient WHERE IdNum = %1) UNION ALL "
                        "SELECT C.HospNum, C.LastName, C.FirstName, C.MiddleName FROM PATIENT_DATA..tbCashPatient C WHERE C.HospNum = %1"),
        idNum);
}

// A family name as the work list sends it ("DELA CRUZ," before a given name): the comma is not
// part of the name, nor are blanks around it.
QString familyName(const QString& text) {
  QString t = text.trimmed();
  if (t.endsWith(QLatin1Char(','))) t.chop(1);
  return t.trimmed();
}

// The department's exams still waiting for their result.
const db::SqlText kWaiting(u"R.RequestStatus = 'X' AND R.RevenueID = 'PA'");
// Every line still open, whatever its department: a cancellation reverses any charge.
const db::SqlText kCancellable(u"R.RequestStatus = 'X'");

// The four searches of each mode, told apart only by which requests they list.
template <bool Cancellation>
const db::SqlText& listed() {
  return Cancellation ? kCancellable : kWaiting;
}
template <bool Cancellation>
db::Recordset searchByLastName(db::Connection& c, const db::Args& a) {
  return requestsOf(c, byName(familyName(a.text(0)), QString()), listed<Cancellation>());
}
template <bool Cancellation>
db::Recordset searchByFirstName(db::Connection& c, const db::Args& a) {
  return requestsOf(c, byName(familyName(a.text(0)), a.text(1).trimmed()), listed<Cancellation>());
}
template <bool Cancellation>
db::Recordset searchByIdNum(db::Connection& c, const db::Args& a) {
  return requestsOf(c, byIdNum(a.text(0).trimmed()), listed<Cancellation>() + db::Sql(u" AND R.IdNum = %1", a.text(0).trimmed()));
}
template <bool Cancellation>
db::Recordset searchByHospNum(db::Connection& c, const db::Args& a) {
  return requestsOf(c, byHospNum(a.text(0).trimmed()), listed<Cancellation>());
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmoGetResultsEntry", searchByLastName<false>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetpatientbyfirstname", searchByFirstName<false>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetpatientbyidnum", searchByIdNum<false>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetpatientbyhospnum", searchByHospNum<false>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetcancelbylastname", searchByLastName<true>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetcancelbyfirstname", searchByFirstName<true>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetcancelbyidnum", searchByIdNum<true>);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_Pulmogetcancelbyhospnum", searchByHospNum<true>);

db::Recordset cancelByChargeSlip(db::Connection& c, const db::Args& a) {
  const db::SqlValue slip(a.text(0).trimmed());
  const db::SqlText holders = db::Sql(QStringLiteral("SELECT HospNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RefNum = %1"),
        slip);
  return requestsOf(c,
                    db::Sql(QStringLiteral("SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbMaster WHERE HospNum IN (%1) "
                                   "UNION ALL SELECT HospNum, LastName, FirstName, MiddleName FROM PATIENT_DATA..tbCashPatient "
                                   "WHERE HospNum IN (%1)"),
        holders),
                    kCancellable + db::Sql(u" AND R.RefNum = %1", slip));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_PulmogetcancelbyChargeSlip", cancelByChargeSlip);

// No arguments. One row when some request can still be cancelled.
db::Recordset anyCancellable(db::Connection& conn, const db::Args&) {
  return conn.Execute(QStringLiteral("SELECT TOP 1 RequestNum FROM CLINICAL_AREA..tbPulmoMaster WHERE RequestStatus = 'X'"));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_PulmoGetCancelRequest", anyCancellable);

// The inquiry's patient searches. Arguments: mode ('L' by name, 'H' by hospital number), last
// name, first name, hospital number. Columns: 0 the hospital number, 1 the name.
db::Recordset patientsIn(db::Connection& conn, const db::SqlText& table, const db::Args& a) {
  const QString mode = a.text(0).trimmed().toUpper();
  db::SqlText where;
  if (mode == QLatin1String("H")) {
    where = db::Sql(u"HospNum = %1", a.text(3).trimmed());
  } else {
    where = db::Sql(u"LastName LIKE %1", db::StartsWith(a.text(1).trimmed()));
    if (!a.text(2).trimmed().isEmpty()) where += db::Sql(u" AND FirstName LIKE %1", db::StartsWith(a.text(2).trimmed()));
  }
  return conn.Execute(db::Sql(QStringLiteral("SELECT TOP 500 HospNum AS [Hosp. No.], %1 AS [Patient Name] FROM %2 X WHERE %3 "
                                     "ORDER BY LastName, FirstName, HospNum"),
        patientsql::FullName(QStringLiteral("X")), table, where));
}
db::Recordset registeredPatients(db::Connection& c, const db::Args& a) { return patientsIn(c, u"PATIENT_DATA..tbMaster", a); }
db::Recordset cashPatients(db::Connection& c, const db::Args& a) { return patientsIn(c, u"PATIENT_DATA..tbCashPatient", a); }
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmogetpatient", registeredPatients);
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmocashgetpatient", cashPatients);

// Arguments: 'Y' for a walk-in patient, else a registered one; hospital number. The patient's
// stored results, newest first.
db::Recordset patientResults(db::Connection& conn, const db::Args& a) {
  const bool cash = a.text(0).trimmed().toUpper() == QLatin1String("Y");
  return conn.Execute(db::Sql(QStringLiteral("SELECT M.LastName AS [last name], M.FirstName AS [first name], M.MiddleName AS [middle name], "
                                     "T.RequestNum AS [Trans. No.], T.TransDate AS [trans. date], isnull(E.KVDExam, T.ItemID) AS [Exam], "
                                     "T.UserID AS [user id] FROM CLINICAL_AREA..tbPulmoResult T JOIN %1 M ON M.HospNum = T.HospNum "
                                     "LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = T.ItemID "
                                     "WHERE T.HospNum = %2 ORDER BY T.TransDate DESC, T.RequestNum DESC"),
        cash ? db::SqlText(u"PATIENT_DATA..tbCashPatient") : db::SqlText(u"PATIENT_DATA..tbMaster"), a.text(1).trimmed()));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmogetpatresult", patientResults);

// The canned interpretations: the code, then the text.
db::Recordset listInterpretations(db::Connection& conn, const db::Args&) {
  return conn.Execute(QStringLiteral("SELECT Code, Interpretation FROM CLINICAL_AREA..tbPulmoInterpretation ORDER BY Code"));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmolistinterpretation", listInterpretations);

// Argument: a code. Its interpretation.
db::Recordset searchInterpretation(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT Code, Interpretation FROM CLINICAL_AREA..tbPulmoInterpretation WHERE Code = %1"),
        a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "sp_pulmosearchinterpretation", searchInterpretation);

void seed(db::Connection& conn) {
  const char* const canned[][2] = {
      {"ABG01", "NORMAL ACID-BASE BALANCE, ADEQUATE OXYGENATION"},
      {"ABG02", "ACUTE RESPIRATORY ACIDOSIS WITH MODERATE HYPOXEMIA"},
      {"ABG03", "PARTIALLY COMPENSATED RESPIRATORY ACIDOSIS"},
      {"ABG04", "RESPIRATORY ALKALOSIS WITH MILD HYPOXEMIA"},
      {"ABG05", "COMPENSATED METABOLIC ACIDOSIS"},
      {"ABG06", "UNCOMPENSATED METABOLIC ALKALOSIS"},
      {"ABG07", "COMBINED RESPIRATORY AND METABOLIC ACIDOSIS"},
      {"PFT01", "NORMAL SPIROMETRY"},
      {"PFT02", "MILD RESTRICTIVE PATTERN"},
      {"PFT03", "MODERATE OBSTRUCTION WITH SIGNIFICANT BRONCHODILATOR RESPONSE"},
  };
  for (const auto& c : canned)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoInterpretation (Code, Interpretation) VALUES (%1, %2)"),
        QLatin1String(c[0]), QLatin1String(c[1])));
  // The demo's stored results were saved through the result forms: each has its log-book row.
  conn.Execute(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoLogBook (RequestNum, HospNum, IDNum, ItemID, ResultDate, UserID) "
                              "SELECT RequestNum, HospNum, IdNum, ItemID, ResultDate, UserID FROM CLINICAL_AREA..tbPulmoResult"));
}
KAVDELL_SEED(61, "canned interpretations and the result log book", seed);

// Argument: hospital number. The patient's name as "LAST, FIRST MIDDLE", registered or walk-in.
QVariant patientName(db::Connection& conn, const db::Args& a) {
  const db::SqlValue hospNum(a.text(0).trimmed());
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("SELECT LastName, FirstName, MiddleName FROM PATIENT_DATA..tbMaster WHERE HospNum = %1 "
                                                 "UNION ALL SELECT LastName, FirstName, MiddleName FROM PATIENT_DATA..tbCashPatient "
                                                 "WHERE HospNum = %1"),
        hospNum));
  if (rs.Eof()) return QVariant();
  return (rs["LastName"].Text() + QStringLiteral(", ") + rs["FirstName"].Text() + QLatin1Char(' ') + rs["MiddleName"].Text()).trimmed();
}
KAVDELL_FUNCTION("PATIENT_DATA", "fn_GetPatientName", 1, patientName);

}  // namespace
