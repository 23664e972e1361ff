#pragma once
// Posting a charge request: every charge screen (in-patient and out-patient request entry, the
// receivables) hands its lines and its patient to this unit instead of writing rows itself.
//
//   posting::Request req;                       // the patient, the slip basis, the screen's kind
//   req.idNum = ...; req.cashBasis = ...;
//   std::vector<posting::Line> lines = ...;     // one per grid row, empty rows included
//   std::optional<QString> user = posting::ProcessedBy();      // the validation gate; nullopt: stop
//   if (!user) return;
//   posting::CheckRevenues(lines);              // may show the revenue pick list; before any write
//   posting::Outcome out = posting::Post(req, lines, *user);   // one transaction
//   if (!out.saved) ...                         // rolled back; out.error says why
//   ...write lines' revenue cells back to the grid, print with posting::PrintChargeSlip...
//
// Post never shows a window while its transaction is open; a failure of any step rolls the whole
// save back (request rows, bills, nurse rows, stock movements, audit, log, counters).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace posting {

// One line of the screen's grid, as cell texts (row as the grid counts it, from 1).
struct Line {
  int row = 0;
  QString dept;           // 1 "Dept." (revenue code)
  QString code;           // 2
  QString description;    // 3
  QString type;           // 4 "ROUTINE" / "STAT"
  QString quantity;       // 6
  QString amount;         // 7
  QString withItems;      // 11
  QString locationId;     // 12
  QString inventoryCode;  // 14
  double holidayPrice = 0;  // the line's holiday-surcharged unit price; 0 when not surcharged
  // No code: nothing to charge, so the posting and the print skip the row (a Type or Dept left on
  // an unused row does not make it a line).
  bool IsEmpty() const;
};

// The patient and how the request is charged.
struct Request {
  QString patientType = QStringLiteral("I");  // 'I' draws a charge-slip number (unless cash basis)
  bool cashBasis = false;                     // posted against an official receipt already paid
  QString cashOrNum;                          // that receipt
  bool nurseCommunication = false;            // lines preloaded from a nurse-station request
  QStringList nurseRequestNums;               // request number per grid row (index = row)
  QString patIdNum;                           // the admission as handed to the screen
  QString hospNum, idNum, lastName, firstName, room;  // the header as shown
  QString doctorId, doctorName;               // the requesting doctor as shown ("DR. ...")
  QString attendingDoctorCode;
  double markupPercent = 0;
  QString examFormType;                       // carried from a previous save of the same screen

  // What the other posting screens state differently (the in-patient screen's by default).
  QString patientKind = QStringLiteral("I");  // the kind letter written to the rows and nurse look-ups
  QString userLogAction = QStringLiteral("IPD SAVE REQUEST ");  // followed by the trimmed patIdNum
  QString savedText = QStringLiteral("Data Successfully Saved! ChargesLip No.:  ");  // followed by the slip number
  bool userLogNamesSlip = false;  // the action is followed by the charge-slip number instead
  // "": a slip number is drawn for patientType "I" only, under the server-made format of the kind
  // the idNum tells. A kind letter: a number of that kind is drawn for every save not on cash
  // basis, and a cash-basis save under the server-made format still advances that kind's counter.
  QString slipKind;
  // Departments whose request rows carry an empty request flag (besides the department's own "0"
  // and "1" for the rest).
  QStringList unflaggedDepts = {QStringLiteral("OX")};
  // The department's bill line carries the line's own unit price (amount / quantity) instead of
  // markupPercent.
  bool billsUnitPrice = false;
  // The department bill line carries the line's own holidayPrice (takes precedence over the above).
  bool billsHolidayPrice = false;
  // The slip number always comes from the department's counter, whatever the slip set-up.
  bool departmentSlipAlways = false;
  // A cash-basis save still writes the nurse log-book row of a department line (the in-patient
  // screen's); false: a cash-basis save writes no nurse record at all.
  bool cashBasisLogsNurseBook = true;
  // A line without a department is charged as the department's own exam (nurse log book and bill,
  // status "P"); its request row keeps the empty department.
  bool emptyDeptIsDepartment = false;
};

struct Outcome {
  bool saved = false;
  QString error;           // why it was not saved (shown to the user by the caller)
  QString chargeSlipNum;   // "" for a cash-basis save
  QDateTime postDate;      // the server's time at the start of the save
  QString examFormType;    // the form type of the last department line
  int postedLines = 0;
};

// The user who processes the save: the validation gate's user when validation is on (nullopt when
// the gate was refused or left), else the signed-in user's employee code.
std::optional<QString> ProcessedBy();

// Runs the revenue check of every non-empty line: an accepted code replaces the line's dept,
// description, with-items flag, location and inventory code. May show the revenue pick list, so
// it runs before Post.
void CheckRevenues(std::vector<Line>& lines);

// Posts the non-empty lines in one transaction on gConn, then tells the user the slip number
// ("Data Successfully Saved! ..."); a failure is rolled back and told to the user instead
// ("Data Not Successfully Saved!" and the reason). A line that CheckLine refuses refuses the save
// before anything is written. A grid without any line posts nothing, draws no
// number and shows nothing (saved stays false).
Outcome Post(const Request& request, const std::vector<Line>& lines, const QString& processedBy);

// The slip to print after a save: refills this workstation's charge-slip work table with the
// non-empty lines, audits it and shows ChargeSlipNew.rpt marked "ORIGINAL COPY" in the viewer
// (modal; returns when it closes). False (after telling the user) when a statement or the report
// failed; the save stays committed.
struct SlipPrint {
  QString chargeSlipNum, lastName, firstName, idNum;
  QString userId, userName;  // the printing user (the validated one when validation is on)
  QString copyLabel = QStringLiteral("ORIGINAL COPY");  // "": the report gets no copy label
};
bool PrintChargeSlip(const SlipPrint& slip, const std::vector<Line>& lines);

// The save frame every posting shares: runs the statements in one transaction on gConn, under the
// wait cursor, and rolls all back when one throws. "" when committed, else why it failed.
// `unknownOutcome` gets the mark of a save whose COMMIT lost its connection (or got no answer) and
// whose outcome the server could not be asked (db::UnknownOutcomeError): it may have been made.
QString InTransaction(const std::function<void(db::Connection&)>& statements, QByteArray* unknownOutcome = nullptr);

// A save or revocation whose outcome could not be learnt, as the user looks it up and as the word
// that comes once the server answers names it. A number the save drew (a slip, an assessment) is no
// way to look it up: when the save was not made, the next save draws the same number. `what` names
// it by what stays (the patient, the items, the time: UnconfirmedEntry); `madeAs` is the drawn
// number, told only once the server says it was made.
struct UnconfirmedSave {
  UnconfirmedSave(QString what = QString(), QString madeAs = QString(), bool revocation = false)
      : what(std::move(what)), madeAs(std::move(madeAs)), revocation(revocation) {}
  QString what;    // "the charges of DELA CRUZ, JUAN (240101): 1001, 20001, entered at ..."; a revocation's:
                   // what it revokes ("request 30041 (charge slip C12PA)")
  QString madeAs;  // "charge slip C123PA"
  bool revocation;
};
// A revocation of `what` ("request 30041 (charge slip C12PA)").
UnconfirmedSave UnconfirmedRevocation(const QString& what);
// An entry of charges, requests or an assessment (`entry`: "the charges") for `patient` ("DELA CRUZ,
// JUAN (240101)"), its item codes, entered at `at` (the save's server time when it read one, else
// the workstation's clock), its drawn number `madeAs`.
UnconfirmedSave UnconfirmedEntry(const QString& entry, const QString& patient, const QStringList& items, const QString& madeAs,
                                 const QDateTime& at = QDateTime());

// What the user reads of a save that may have been made (InTransaction's unknownOutcome); its
// outcome is told by itself once the server answers again: on the connection's next reaching it,
// or when the program asks again (AskAgainForOutcomes, every few seconds until it knows).
QString UnknownOutcomeText(const QByteArray& mark, const UnconfirmedSave& save);

// Where the saves told "Save Not Confirmed!" are kept, each with its mark and its database, until
// their word is told, so that a word still owed when the program ends is told at its next start on
// this workstation: a file only its owner may read (a mark is the workstation's secret), written
// whole. "" (as at first) keeps them in memory only. The program's: UnconfirmedSavesFile(), beside
// the user's own database folder.
void KeepUnconfirmedSavesIn(const QString& file);
QString UnconfirmedSavesFile();
// The saves still owed their word, as the user looks them up ("the charges of ...", "the revocation
// of request ..."), sorted.
QStringList UnconfirmedSaveNames();
// ... as a question before leaving names them: "The department server has not yet told whether these
// saves were made:" and their names, a line each; "" when none is owed.
QString UnconfirmedSavesParagraph();
// Before the program takes work on gConn: asks the server for the outcome of the saves kept from an
// earlier run on gConn's database, and tells each one learnt as the later word does. One still
// unknown is told "Save Not Confirmed!" again, kept, and asked for again as this run's are.
void TellOutcomesOwed();

// Asks the server again for the outcome of the saves told "Save Not Confirmed!" and tells each one
// learnt. A timer runs it every AskAgainMsecs() while any is unknown; nothing is asked while a save
// or a reading is under way on gConn.
void AskAgainForOutcomes();
constexpr int AskAgainMsecs() { return 5000; }
// How many saves told "Save Not Confirmed!" still wait for their word, and whether the timer asks.
int UnconfirmedSaves();
bool AskingAgain();

// Tells the user a save or revocation that failed: the screen's own `headline` and `reason`, or, for
// one that may have been made (`unknownOutcome`, as InTransaction gives it), UnknownOutcomeText
// naming `save` as the user looks it up, whose headline does not say it was not made.
void TellSaveFailure(const QString& headline, const QString& reason, const QByteArray& unknownOutcome, const UnconfirmedSave& save,
                     int style, const QString& title);
// The same for the failure caught from the save's statements (its COMMIT included).
void TellSaveFailure(const QString& headline, const QString& reason, const std::exception& error, const UnconfirmedSave& save,
                     int style, const QString& title);
// The mark of a save that may have been made, when `error` says so (db::UnknownOutcomeError); else
// empty.
QByteArray UnknownOutcomeOf(const std::exception& error);

// Refills this workstation's charge-slip work table with the non-empty lines (code, description,
// quantity, amount, the user) and returns their codes. Throws when a statement fails or a line's
// quantity or amount is not a number.
QStringList FillChargeSlipTable(const std::vector<Line>& lines, const QString& userId);

// A grid cell read as a number: a sign, digits with digit grouping and one decimal point, blanks
// around; nullopt for anything else (an exponent, "inf", "nan", words).
std::optional<double> CellNumber(const QString& cell);

// A line's quantity and amount as the posting takes them, or why the line cannot be posted: a
// quantity or amount that is no number, a quantity that is not above zero, a negative amount or
// one beyond what money holds. A charge is never a credit: credits go through the revocation.
struct LineValues {
  double quantity = 0, amount = 0;
  QString refusal;  // "" when the line can be posted
};
LineValues CheckLine(const Line& line);

// The department's numbers, each read and then advanced on the connection inside the caller's
// transaction (the same transaction must write the rows that carry the number; outside one they
// throw). Each throws when its counter has no row.
// The charge-slip number "C<n>PA".
QString NextDepartmentSlip(db::Connection& conn);
// The next request number.
QString NextRequestNumber(db::Connection& conn);
// The first of `count` request numbers that follow each other, all taken at once.
qlonglong NextRequestNumbers(db::Connection& conn, int count);
// The reference number "PH<n>" of a pharmacy request line.
QString NextPharmacySlip(db::Connection& conn);
// The server's time on the connection, as a save stamps its rows. Throws when none comes back.
QDateTime ServerTime(db::Connection& conn);

// The reason of a failed statement, as the saves tell it.
QString FailureText(const std::exception& e);

}  // namespace posting
