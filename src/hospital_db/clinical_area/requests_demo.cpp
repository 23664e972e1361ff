// Demo requests of the department over the last four months, with what their saves leave behind:
// earlier admissions and visits of the demo patients, the request rows, the bills and stock-card
// movements of the charged ones, the station log-book rows, the stored results and the stations'
// orders they answered.
#include <QDateTime>
#include <QHash>
#include <algorithm>

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Builds a linked demo history from constant tables whose rows refer to one another by text keys:
// a line names its encounter and perhaps a station's order, and a result names its line. The seed
// stores the encounters first, then passes each line through request entry and on to a bill or the
// stock card, and last adds results and station orders. The later passes depend on the encounter
// map and the save times gathered by the earlier ones. Dates are counted back from the server's
// present time, so the history keeps its age whenever it is seeded.
QString number(double v) { return QString::number(v, 'f', 2); }

// An admission or out-patient visit that lines are charged to. Its patient, doctor and room are
// copied into the rows of those lines, so a line carries only the idNum.
struct Encounter {
  // The type is "I" or "O" and decides which patient tables the row goes to. The room is null for
  // out-patients, and the account is null where the days are -1, since it is only used when the
  // encounter is inserted here.
  const char *idNum, *hospNum, *type, *doctor, *room, *account;
  int fromDaysAgo, toDaysAgo;  // -1: made by another seed
};

// Every idNum used in kLines needs a row here, because the seed follows the lookup without testing
// for a miss. A line's day must also fall within the stay: 231101 runs from 120 to 112 days ago,
// and its lines are at 119 and 116.
const Encounter kEncounters[] = {
    {"231101", "100233", "I", "D0103", "ICU-2", "VA", 120, 112},
    {"231201", "100232", "I", "D0102", "305", "C0101", 95, 90},
    {"240002", "100242", "I", "D0104", "103", "100242", 70, 64},
    {"240046", "100239", "I", "D0102", "402", "C0301", 45, 40},
    {"240088", "100234", "I", "D0105", "201", "100234", 20, 15},
    {"55001B", "100234", "O", "D0105", nullptr, "100234", 100, 100},
    {"55020B", "100240", "O", "D0105", nullptr, "C0102", 60, 60},
    {"55040B", "100235", "O", "D0101", nullptr, "100235", 30, 30},
    {"55060B", "100237", "O", "D0101", nullptr, "100237", 8, 8},
    {"240101", "100231", "I", "D0101", "305", nullptr, -1, -1},
    {"240102", "100232", "I", "D0102", "401", nullptr, -1, -1},
    {"240103", "100233", "I", "D0103", "ICU-1", nullptr, -1, -1},
    {"240105", "100238", "I", "D0104", "103", nullptr, -1, -1},
    {"240106", "100239", "I", "D0102", "402", nullptr, -1, -1},
    {"56001B", "100234", "O", "D0102", nullptr, nullptr, -1, -1},
    {"56002B", "100235", "O", "D0101", nullptr, nullptr, -1, -1},
    {"56004B", "100240", "O", "D0105", nullptr, nullptr, -1, -1},
};

// The typed name that goes with a doctor's code on request rows and department bills. A code with
// no entry gives an empty name, so a new doctor in kEncounters needs one here too.
const QHash<QString, QString>& doctorNames() {
  static const QHash<QString, QString> names = {
      {"D0101", "DR. RAMIREZ, JOSE M."},    {"D0102", "DR. SANTIAGO, ELENA R."}, {"D0103", "DR. O'BRIEN, MICHAEL T."},
      {"D0104", "DR. LIM, GRACE C."},       {"D0105", "DR. DE LEON, MARCO A."}};
  return names;
}

// One charged item of a request save. Lines of the same save repeat the encounter, time and slip,
// and differ in request number and item.
struct Line {
  // Unique over the table: the save times are kept by it, results are matched to it, and
  // tbPulmoResult has a unique index on it.
  const char* requestNum;
  int daysAgo, hour, minute;  // hour -1: `minute` minutes before now, on that day
  const char *idNum, *slip, *revenue, *item;
  double quantity, amount;
  // A null nurseRequest means that the department charged the line on its own, which gives it a
  // log-book row when the revenue code is "PA".
  const char *status, *stat, *nurseRequest;
};

// Cash-basis lines (slip "OR...") are neither billed nor moved on the stock card.
const Line kLines[] = {
    {"30001", 119, 8, 40, "231101", "C1001PA", "PA", "1001", 1, 2280, "W", "Y", "NC-000150"},
    {"30002", 119, 8, 40, "231101", "C1001PA", "PA", "1016", 5, 33250, "X", "N", nullptr},
    {"30003", 119, 8, 40, "231101", "C1001PA", "CS", "20005", 2, 240, "X", "N", nullptr},
    {"30004", 116, 14, 10, "231101", "C1004PA", "PA", "1001", 1, 2280, "W", "N", nullptr},
    {"30005", 116, 14, 10, "231101", "C1004PA", "MD", "D0103", 1, 1000, "X", "N", nullptr},
    {"30006", 100, 10, 5, "55001B", "OR-0010231", "PA", "1003", 1, 350, "W", "N", nullptr},
    {"30007", 100, 10, 5, "55001B", "OR-0010231", "PA", "1009", 1, 250, "X", "N", nullptr},
    {"30008", 100, 10, 5, "55001B", "OR-0010231", "PH", "10008", 2, 24, "X", "N", nullptr},
    {"30009", 94, 9, 20, "231201", "C1008PA", "PA", "1004", 1, 2340, "W", "N", "NC-000160"},
    {"30010", 94, 9, 20, "231201", "C1008PA", "PA", "1009", 3, 975, "X", "N", nullptr},
    {"30011", 94, 9, 20, "231201", "C1008PA", "PH", "10001", 3, 115.5, "X", "N", nullptr},
    {"30012", 92, 16, 45, "231201", "C1010PA", "PA", "1017", 2, 7280, "X", "N", nullptr},
    {"30013", 69, 7, 55, "240002", "C1014PA", "PA", "1010", 2, 640, "X", "N", "NC-000170"},
    {"30014", 69, 7, 55, "240002", "C1014PA", "PA", "1009", 4, 800, "X", "N", nullptr},
    {"30015", 69, 7, 55, "240002", "C1014PA", "PH", "10004", 4, 72, "X", "N", nullptr},
    {"30016", 66, 11, 30, "240002", "C1016PA", "PA", "1001", 1, 960, "W", "Y", nullptr},
    {"30017", 66, 11, 30, "240002", "C1016PA", "PA", "1008", 1, 120, "R", "N", "NC-000171"},
    {"30018", 60, 13, 15, "55020B", "C1018PA", "PA", "1004", 1, 1800, "W", "N", nullptr},
    {"30019", 60, 13, 15, "55020B", "C1018PA", "PA", "1021", 1, 200, "X", "N", nullptr},
    {"30020", 44, 8, 5, "240046", "C1020PA", "PA", "1005", 1, 4000, "W", "N", "NC-000180"},
    {"30021", 44, 8, 5, "240046", "C1020PA", "PA", "1007", 1, 1440, "X", "N", nullptr},
    {"30022", 44, 8, 5, "240046", "C1020PA", "CS", "20007", 2, 70, "X", "N", nullptr},
    {"30023", 30, 15, 40, "55040B", "OR-0010377", "PA", "1007", 1, 900, "X", "N", nullptr},
    {"30024", 30, 15, 40, "55040B", "OR-0010377", "PA", "1003", 1, 350, "W", "N", nullptr},
    {"30025", 19, 6, 50, "240088", "C1030PA", "PA", "1001", 1, 1380, "W", "Y", "NC-000190"},
    {"30026", 19, 6, 50, "240088", "C1030PA", "PA", "1018", 3, 7590, "X", "N", nullptr},
    {"30027", 17, 10, 10, "240088", "C1032PA", "PA", "1013", 1, 345, "X", "N", "NC-000191"},
    {"30028", 17, 10, 10, "240088", "C1032PA", "CS", "20006", 3, 135, "X", "N", nullptr},
    {"30029", 8, 9, 0, "55060B", "C1040PA", "PA", "1020", 1, 12000, "X", "N", nullptr},
    {"30030", 8, 9, 0, "55060B", "C1040PA", "PA", "1002", 1, 1000, "W", "N", nullptr},
    {"30031", 3, 10, 30, "240105", "C1042PA", "PA", "1009", 4, 800, "X", "N", nullptr},
    {"30032", 2, -1, 60, "240101", "C1041PA", "PA", "1001", 1, 1560, "W", "N", nullptr},
    {"30033", 2, -1, 60, "240101", "C1041PA", "PA", "1009", 4, 1300, "X", "N", nullptr},
    {"30034", 1, -1, 60, "240102", "C1043PA", "PA", "1004", 1, 2610, "X", "N", nullptr},
    {"30035", 1, -1, 60, "240106", "C1049PA", "PA", "1004", 1, 2610, "X", "N", "NR-000104"},
    {"30036", 0, -1, 60, "56002B", "C1046PA", "PA", "1003", 1, 350, "W", "N", nullptr},
    {"30037", 0, -1, 60, "56002B", "C1046PA", "PA", "1009", 1, 250, "X", "N", nullptr},
    {"30038", 0, -1, 30, "240103", "C1044PA", "PA", "1001", 1, 2280, "X", "Y", nullptr},
    {"30039", 0, -1, 30, "240103", "C1044PA", "PA", "1016", 1, 6650, "X", "N", nullptr},
    {"30040", 0, -1, 20, "240102", "C1045PA", "PA", "1008", 1, 217.5, "X", "N", nullptr},
    {"30041", 0, -1, 15, "56001B", "OR-0010502", "PA", "1009", 1, 250, "X", "N", nullptr},
    {"30042", 0, -1, 15, "56001B", "OR-0010502", "PH", "10004", 2, 33, "X", "N", nullptr},
    {"30043", 0, -1, 10, "56004B", "C1047PA", "PA", "1003", 1, 350, "X", "N", nullptr},
};

// Stations' orders that the lines above answered (the current ones are the nurse seed's).
struct StationOrder {
  // The requestNum repeats the key it is filed under, and it is this copy that is stored, so the
  // two must agree.
  const char *requestNum, *station, *requestedBy, *remarks;
  int minutesBefore;  // before the line that answered it
};
const QHash<QString, StationOrder>& stationOrders() {
  static const QHash<QString, StationOrder> orders = {
      {"NC-000150", {"NC-000150", "ICU", "RN ABELLA", "STAT ABG, INTUBATED", 40}},
      {"NC-000160", {"NC-000160", "3RD", "RN CORPUZ", "PRE-OP PULMONARY EVALUATION", 90}},
      {"NC-000170", {"NC-000170", "1ST", "RN DIMAANO", "CPT EVERY 8 HOURS", 30}},
      {"NC-000171", {"NC-000171", "1ST", "RN DIMAANO", "DOUBLE ENTRY, PLEASE DISREGARD", 25}},
      {"NC-000180", {"NC-000180", "4TH", "RN ESGUERRA", "PATIENT'S OWN REQUEST FOR PFT", 60}},
      {"NC-000190", {"NC-000190", "2ND", "RN FAJARDO", "DESATURATION AT 88%", 20}},
      {"NC-000191", {"NC-000191", "2ND", "RN FAJARDO", "COPIOUS SECRETIONS", 15}},
  };
  return orders;
}

// What a result save would have stored for a line. The patient, item, doctor and times are taken
// from the line and its encounter.
struct Result {
  const char* requestNum;
  const char* interpretation;
  // These meanings hold for the blood-gas rows. Other exams use the same positions for their own
  // boxes, such as the three peak-flow readings 280, 300, 290 of request 30006, and leave the rest
  // null.
  const char* values[10];  // Vt, RR, FiO2, others, pH, pCO2, PaO2, HCO3, ABE, O2 saturation
};
// Each requestNum must exist in kLines, and the rows match the lines of status "W" one for one. A
// line changed to or from "W" needs its result added or removed here.
const Result kResults[] = {
    {"30001", "ACUTE RESPIRATORY ACIDOSIS WITH MODERATE HYPOXEMIA",
     {"450", "18", "60", "", "7.28", "58", "62", "26.8", "-0.8", "89"}},
    {"30004", "PARTIALLY COMPENSATED RESPIRATORY ACIDOSIS, HYPOXEMIA CORRECTED",
     {"450", "16", "40", "", "7.34", "51", "88", "27.5", "1.2", "96"}},
    {"30016", "NORMAL ACID-BASE BALANCE, ADEQUATE OXYGENATION", {"", "", "21", "", "7.40", "39", "92", "24.1", "0.3", "97"}},
    {"30025", "RESPIRATORY ALKALOSIS WITH MILD HYPOXEMIA (PATIENT`S O2 VIA HFNC)",
     {"", "28", "50", "HFNC 40 LPM", "7.49", "30", "71", "23.0", "0.9", "94"}},
    {"30030", "VENOUS SAMPLE: NO ACID-BASE DISTURBANCE", {"", "", "21", "", "7.36", "46", "40", "25.2", "0.5", "74"}},
    {"30032", "COMPENSATED METABOLIC ACIDOSIS", {"", "22", "28", "", "7.37", "30", "84", "17.1", "-6.4", "96"}},
    {"30006", "PEAK FLOW 68% OF PREDICTED, MODERATE OBSTRUCTION", {"280", "300", "290"}},
    {"30009", "MILD RESTRICTIVE PATTERN, CLEARED FOR SURGERY", {"2.41", "2.10", "87"}},
    {"30018", "NORMAL SPIROMETRY", {"3.52", "2.95", "84"}},
    {"30020", "MODERATE OBSTRUCTION WITH SIGNIFICANT BRONCHODILATOR RESPONSE", {"2.10", "1.32", "63"}},
    {"30024", "PEAK FLOW 85% OF PREDICTED", {"410", "420", "405"}},
    {"30036", "PEAK FLOW 74% OF PREDICTED, MILD OBSTRUCTION", {"330", "350", "345"}},
};

// The order of the passes matters: lines look up the encounters gathered in the first loop, while
// results and orders read the save times recorded in the second.
void seed(db::Connection& conn) {
  // The clock is read once, so all ages count from the same moment even if the seeding runs past
  // midnight.
  const QDateTime now = clk::serverNow();
  const QDateTime today = now.date().startOfDay();
  auto lineTime = [&](const Line& l) {
    if (l.hour >= 0) return QDateTime(now.date().addDays(-l.daysAgo), QTime(l.hour, l.minute));
    // Never before today's midnight for today's lines, so that they stay today's.
    const QDateTime at = now.addDays(-l.daysAgo).addSecs(-60 * l.minute);
    // At 00:20, a line of 30 minutes ago would fall at 23:50 yesterday; it is moved up to 00:00
    // today.
    return l.daysAgo == 0 ? std::max(at, today) : at;
  };

  // The map holds pointers into kEncounters, which is static and so outlives it.
  QHash<QString, const Encounter*> encounters;
  for (const Encounter& e : kEncounters) {
    // Entered before the skip below, since lines also refer to encounters whose patient rows come
    // from another seed.
    encounters.insert(QString::fromLatin1(e.idNum), &e);
    if (e.fromDaysAgo < 0) continue;
    const QDateTime in = QDateTime(now.date().addDays(-e.fromDaysAgo), QTime(7, 30));
    // In-patients leave at 14:00 and out-patients at 17:00. A visit that starts and ends on one
    // day thus lasts from 07:30 to 17:00, which covers the hours of its lines.
    const QDateTime out = QDateTime(now.date().addDays(-e.toDaysAgo), QTime(e.type[0] == 'I' ? 14 : 17, 0));
    if (e.type[0] == 'I') {
      // The discharge time also serves as the billing date (%4), and the account fills both
      // account columns (%6).
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, RoomID, "
                                  "AccountNum, AccountNum1, DoctorID1, LateCharges, Weight, Height) "
                                  "VALUES (%1, %2, %3, %4, %4, %5, %6, %6, %7, 0, 60, 160)"),
        e.idNum, e.hospNum, in, out, e.room, e.account, e.doctor));
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbPatient2 (IdNum, SpecialPatient, Askcashbasis, okeykvd, okeycs) "
                                  "VALUES (%1, 0, 0, 1, 1)"),
        e.idNum));
    } else {
      // Out-patients have their own pair of tables and are given no room.
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, AccountNum, "
                                  "Corvida, DoctorID1, LateCharges) VALUES (%1, %2, %3, %4, %4, %5, 0, %6, 0)"),
        e.idNum, e.hospNum, in, out, e.account, e.doctor));
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient2 (IdNum, AccountNum, AskCashbasis) VALUES (%1, %2, 0)"),
        e.idNum, e.account));
    }
  }

  // Each line is saved as request entry saves it (the same procedures, at the line's own time),
  // so that what the requests, the bills and the station log say agrees for every day.
  QHash<QString, QDateTime> savedAt;
  // The table's order is the order of saving, and lines of one slip stand together.
  for (const Line& l : kLines) {
    const Encounter& e = *encounters.value(QString::fromLatin1(l.idNum));
    const QDateTime at = lineTime(l);
    const QString requestNum = QString::fromLatin1(l.requestNum);
    // Kept for the last two loops, which date the result and the station's order from this same
    // moment.
    savedAt.insert(requestNum, at);
    const QString revenue = QString::fromLatin1(l.revenue);
    const QString item = QString::fromLatin1(l.item);
    const bool department = revenue == QLatin1String("PA");
    // Decides three things: the save gets no nurse request number, the log-book row gets no slip,
    // and the billing and stock-card steps are skipped.
    const bool cash = QByteArray(l.slip).startsWith("OR");
    const bool revoked = l.status[0] == 'R';
    const QString slip = QString::fromLatin1(l.slip);
    const QString doctor = QString::fromLatin1(e.doctor);
    const QString doctorName = doctorNames().value(doctor);
    // Stays a null string for out-patients; the stock-card insert turns it into NULL through
    // TextOrNull.
    const QString room = e.room ? QString::fromLatin1(e.room) : QString();
    const QString nurseRequest = l.nurseRequest ? QString::fromLatin1(l.nurseRequest) : QString();
    QString formType, description;
    // Only the department's own items are looked up as exams. Drugs, supplies and doctors' fees
    // keep an empty form type and description.
    if (department) {
      db::Recordset exam = conn.Execute(db::Sql(QStringLiteral("SELECT isnull(FormType, '') AS FormType, KVDExam FROM BUILD_FILE..tbCoKVDExam "
                                                       "WHERE KVDExamID = %1"),
        item));
      // An item that is not in the exam table is still saved, with both texts empty.
      if (!exam.Eof()) {
        formType = exam["FormType"].Text();
        description = exam["KVDExam"].Text();
      }
    }
    {
      // Stands in for the server's time until the block closes, so both procedure calls must stay
      // inside it. The bills further down are outside and pass their time as an argument.
      const clk::ServerTimeAt saved(at);
      conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_pulmoaddrequest"),
                                {QString::fromLatin1(e.hospNum), QString::fromLatin1(l.idNum), requestNum, item, number(l.amount), doctor,
                                 QString::fromLatin1(e.type), slip, QStringLiteral("1002"),
                                 cash ? QString() : (nurseRequest.isEmpty() ? requestNum : nurseRequest), formType,
                                 QString::number(l.quantity), department ? QStringLiteral("0") : QStringLiteral("1"), revenue,
                                 QString::fromLatin1(l.stat), QString(), QStringLiteral("0"), doctorName}));
      // A line the department charged on its own opens its row in the station's log book.
      if (department && nurseRequest.isEmpty())
        conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_pulmoaddnurselogbook"),
                                  {QString::fromLatin1(e.hospNum), QString::fromLatin1(l.idNum), item, description, number(l.amount),
                                   QStringLiteral("1002"), QStringLiteral("1002"), cash ? QString() : slip, revenue,
                                   QString::fromLatin1(e.type), requestNum, QString::number(l.quantity), QString()}));
    }
    // The save takes no status, so the line's final one is set afterwards. The reason is spliced
    // in as SQL text because it must be either a quoted literal or the keyword NULL.
    conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoMaster SET RequestStatus = %1, ReasonCancellation = %2 WHERE RequestNum = %3"),
        l.status, db::SqlText::Trusted(revoked ? QStringLiteral("'DOUBLE ENTRY FROM THE STATION'") : QStringLiteral("NULL")), requestNum));
    // The same test as for opening the log-book row, less the revocation: a line that answered a
    // station's order opened none here.
    if (revoked && department && nurseRequest.isEmpty())
      conn.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseLogBook SET RecordStatus = 'R' WHERE RequestNum = %1 AND IdNum = %2"),
        requestNum, l.idNum));

    // Cash lines were paid at the cashier: neither billed nor moved on the stock card.
    if (cash) continue;
    // Exams and doctors' fees become bills; the remaining codes, "PH" and "CS", are stock items
    // and go to the stock card instead.
    if (department || revenue == QLatin1String("MD")) {
      const bool fee = !department;
      // Posts one bill entry for the line. The sign of the amount is tested first, so a credit is
      // marked "C" whatever the line is; otherwise a fee is "P" and an exam "D".
      auto bill = [&](double amount, const QDateTime& billedAt, const QString& remark) {
        QStringList values = {QString::fromLatin1(e.type), QString::fromLatin1(l.idNum), db::UsDateTimeText(billedAt), slip, item,
                              number(amount), revenue, QStringLiteral("1002"), QString::number(l.quantity), remark,
                              amount < 0 ? QStringLiteral("C") : (fee ? QStringLiteral("P") : QStringLiteral("D")), room};
        // Exams send 15 values and fees 12; these three are appended, so they must stay last.
        if (department) values << QStringLiteral("0") << doctor << doctorName;
        conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_pulmoaddbill"), values));
      };
      bill(l.amount, at, QString());
      // The cancellation credited it back within the hour.
      if (revoked) bill(-l.amount, at.addSecs(3600), QStringLiteral("CANCELLED REQUEST ") + requestNum);
    } else {
      const bool pharmacy = revenue == QLatin1String("PH");
      // The one time fills both the transaction and posting dates (%4), and the revenue code fills
      // both revenue columns (%10). The location is "20" for "PH" and "21" for the rest.
      conn.Execute(db::Sql(QStringLiteral("INSERT INTO INVENTORY..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, UnitCost, "
                                  "Amount, UserID, Dosage, Remarks, LocationID, RoomID, Discount, RevenueID, StockCardRevenueID, "
                                  "TransType, PostedDate) VALUES (%1, %2, %3, %4, %5, %6, 0, %7, '1002', 'PRN', '', %8, %9, 0, %10, %10, "
                                  "'O', %4)"),
        e.hospNum, l.idNum, item, at, slip, l.quantity, db::SqlValue::Fixed(l.amount, 2), pharmacy ? "20" : "21", db::TextOrNull(room), revenue));
    }
  }

  for (const Result& r : kResults) {
    // Compared by content, since the two tables hold separate pointers. The match is used without
    // testing for the end, which is why every result needs its line.
    const Line* line = std::find_if(std::begin(kLines), std::end(kLines),
                                    [&](const Line& l) { return qstrcmp(l.requestNum, r.requestNum) == 0; });
    const Encounter& e = *encounters.value(QString::fromLatin1(line->idNum));
    const QDateTime at = savedAt.value(QString::fromLatin1(r.requestNum));
    std::vector<db::SqlValue> values;
    for (const char* v : r.values) values.push_back(v);
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoResult (RequestNum, Interpretation, Result0, Result1, Result2, Result3, "
                                "Result4, Result5, Result6, Result7, Result8, Result9, HospNum, IdNum, ItemID, TransDate, ResultDate, "
                                "PatientType, UserID, DoctorID, Pulmonologist) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, '1002', %10, 'D0103')"),
        r.requestNum, r.interpretation, db::SqlJoin(values), e.hospNum, line->idNum, line->item, at, std::min(at.addSecs(2 * 3600), std::max(now, at)), e.type, e.doctor));
  }

  // Walks the lines rather than the orders, because the patient, item, amount and outcome of an
  // order come from the line that answered it.
  for (const Line& l : kLines) {
    if (!l.nurseRequest || !stationOrders().contains(QString::fromLatin1(l.nurseRequest))) continue;
    const StationOrder& o = stationOrders()[QString::fromLatin1(l.nurseRequest)];
    const Encounter& e = *encounters.value(QString::fromLatin1(l.idNum));
    const QDateTime at = savedAt.value(QString::fromLatin1(l.requestNum));
    // The order is dated back from its answer: NC-000150, answered at 08:40, was made 40 minutes
    // before, at 08:00. It takes the line's status and slip, so NC-000150 gets "W" and C1001PA,
    // but a revoked one such as NC-000171 gets "R" and no slip. 'PA' is fixed, which holds while
    // only department exams carry a nurse request.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO STATION..tbNurseCommunicationFile (RequestNum, HospNum, IdNum, PatientType, RevenueID, "
                                "ItemID, Description, Quantity, Amount, DoctorID, RequestDate, RequestBy, StationID, Remarks, "
                                "RecordStatus, ReferenceNum, Printed) VALUES (%1, %2, %3, %4, 'PA', %5, "
                                "(SELECT KVDExam FROM BUILD_FILE..tbCoKVDExam WHERE KVDExamID = %5), %6, %7, %8, %9, %10, %11, %12, %13, "
                                "%14, 'Y')"),
        o.requestNum, e.hospNum, l.idNum, e.type, l.item, l.quantity, db::SqlValue::Fixed(l.amount, 2), e.doctor, at.addSecs(-60 * o.minutesBefore), o.requestedBy, o.station, o.remarks, l.status[0] == 'R' ? "R" : l.status, l.status[0] == 'R' ? nullptr : l.slip));
  }
}
// Request numbers are constants and tbPulmoResult allows each once, so this expects a database
// that does not hold these rows yet.
KAVDELL_SEED(60, "department requests with their bills, stock-card movements, results and station orders", seed);

}  // namespace
