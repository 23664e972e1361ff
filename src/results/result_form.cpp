/*
 * Carries a result form through its whole life: binding widgets, loading patient, request and
 * stored result, checking the pulmonologist, saving in one transaction, printing and closing.
 * Form_Load clears everything and then shows the waiting request or the stored result, as
 * ShowRecord says; a save later uses the codes this load left in members. Derived forms supply
 * value boxes, statement text and report details through overridden methods, and call BindContract
 * once their widgets exist. Look-ups share gCodeSearch, so a record found there has to be used
 * before the next search.
 */
#include "results/result_form.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/globals.h"
#include "core/report_runner.h"
#include "core/request_posting.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "components/patient_search.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "results/frmListInterpretations.h"
#include "platform/db/statement.h"

namespace results {

void LogAction(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }

namespace {
// A retrieval that lacks the column reads as empty text, so the caller need not know which columns
// a procedure returns.
QString field(const db::Recordset& rs, const char* name) { return rs.HasField(QLatin1String(name)) ? rs[QLatin1String(name)].Text() : QString(); }
// What a result date picker holds while no header has set it.
const QDateTime kNoDate = db::WallClock(QDate(1900, 1, 1));
}  // namespace

ResultForm::ResultForm(const QString& name) : ui::Form(name) {}

// Runs after setupUi, since every widget is found by its object name. A name the layout lacks
// gives null; ClearHeaders and the result date methods allow for that.
void ResultForm::BindContract() {
  auto box = [this](const char* name) { return findChild<QLineEdit*>(QLatin1String(name)); };
  auto button = [this](const char* name) { return findChild<QPushButton*>(QLatin1String(name)); };
  txtLname = box("txtLname"), txtFname = box("txtFname"), txtMname = box("txtMname");
  txtBdate = box("txtBdate"), txtAge = box("txtAge"), txtSex = box("txtSex");
  txtHospNum = box("txtHospNum"), txtIdNum = box("txtIdNum"), txtAdmDate = box("txtAdmDate"), txtRoom = box("txtRoom");
  txtRequestNum = box("txtRequestNum"), txtTransDate = box("txtTransDate"), txtExamName = box("txtExamName");
  txtResultDate = box("txtResultDate"), txtDoctor = box("txtDoctor"), txtPulmonologist = box("txtPulmonologist");
  cmdDoctor = button("cmdDoctor"), cmdPulmonologist = button("cmdPulmonologist");
  cmdSave = button("cmdSave"), cmdPrint = button("cmdPrint");
  // These are used without a null test later on. The check exists in debug builds only, as
  // Q_ASSERT is compiled out of release builds.
  Q_ASSERT(txtLname && txtRequestNum && txtDoctor && txtPulmonologist && cmdSave && cmdPrint);

  ui::connectHandler(cmdDoctor, &QPushButton::clicked, this, &ResultForm::Doctor_Lookup);
  ui::connectHandler(cmdPulmonologist, &QPushButton::clicked, this, &ResultForm::Pulmonologist_Lookup);
  patients::AllUppers(txtDoctor);
  // Filters are set once, on the boxes that exist now; a box created later needs its own WatchKeys
  // call. Spin boxes include the date pickers.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || w->inherits("QAbstractSpinBox")) WatchKeys(w);
  // m_dirty says whether the interpretation held text after its latest change, so emptying the box
  // resets it. Edits in the value boxes do not count.
  if (QWidget* interpretation = InterpretationBox()) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(interpretation))
      connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { m_dirty = !edit->toPlainText().isEmpty(); });
  }
}

void ResultForm::WatchKeys(QWidget* box) { box->installEventFilter(this); }

QWidget* ResultForm::InterpretationBox() const { return findChild<QPlainTextEdit*>(QStringLiteral("txtResult")); }

// The form sees every key first: an apostrophe becomes a backquote, so that typed text never
// carries one into the stored data; Enter moves on in the value boxes and looks the doctor up.
bool ResultForm::eventFilter(QObject* watched, QEvent* event) {
  // Mouse and focus events of the doctor box are dealt with first, because the next line passes on
  // everything that is not a key press.
  if (watched == txtDoctor && SelectsDoctorOnFocus(event)) return true;
  if (event->type() != QEvent::KeyPress) return ui::Form::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->text() == QLatin1String("'")) {
    // sendEvent delivers at once, so an event on the stack is enough. It comes through this filter
    // again, no longer matches the apostrophe and reaches the box; returning true drops the
    // original key.
    QKeyEvent backquote(QEvent::KeyPress, Qt::Key_QuoteLeft, key->modifiers(), QStringLiteral("`"));
    QCoreApplication::sendEvent(watched, &backquote);
    return true;
  }
  // Qt reports the main key as Key_Return and the keypad's as Key_Enter.
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (enter && watched == txtDoctor) {
    // This call does not come through connectHandler as the button's click does, so it is wrapped
    // in RunHandler here.
    ui::RunHandler([this] { Doctor_Lookup(); });
    return true;
  }
  if (enter && EnterMovesOn(qobject_cast<QWidget*>(watched))) {
    // The next box is the next in tab order, which is why the forms chain their value boxes with
    // setTabOrder.
    focusNextChild();
    return true;
  }
  return ui::Form::eventFilter(watched, event);
}

// The doctor box takes the focus with its whole text selected, so that what is typed replaces the
// name shown and the look-up searches for it alone. A click that brings the focus would put the
// caret where it landed: its press (and a drag before the release) is kept from the box.
bool ResultForm::SelectsDoctorOnFocus(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Coming back from a popup menu or another window is not a new entry into the box, so its
      // selection and caret stay as they were.
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
      txtDoctor->selectAll();
      // A click runs as follows: FocusIn sets the flag, the press and any moves are swallowed, and
      // the release resets it. The second click therefore places the caret as usual.
      m_doctorClickFocus = reason == Qt::MouseFocusReason;
      return false;
    }
    case QEvent::FocusOut:
      // Resets the flag even if the button's release never reached the box.
      m_doctorClickFocus = false;
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return m_doctorClickFocus;
    case QEvent::MouseButtonRelease:
      m_doctorClickFocus = false;
      return false;
    default:
      return false;
  }
}

// Reads the record the latest doctor search left behind, so it is called straight after a
// successful SearchDoctor. Without a middle name the result ends in a blank, which is why names
// are trimmed before they are compared.
QString ResultForm::DoctorName() {
  const clsDoctorRecord& d = gCodeSearch->DoctorRecord;
  return d.LastName + QStringLiteral(", ") + d.FirstName + QLatin1Char(' ') + d.MiddleName;
}

// In the query isnull keeps one missing name part from turning the whole joined name into NULL. An
// unknown employee gives empty text.
QString ResultForm::TechnicianName(const QString& employeeId) {
  db::Recordset rs = gConn->Execute(
      db::Sql(QStringLiteral("SELECT isnull(Lastname,'') + ', ' + isnull(FirstName,'') + ' ' + isnull(Middlename,'') as UserName  FROM Password..tbPasswordMaster WHERE EmployeeID =%1"), employeeId));
  return rs.IsOpen() && !rs.Eof() ? rs["UserName"].Text() : QString();
}

// Joins the values as quoted SQL arguments. tightAfter lists the indexes followed by "," instead
// of ", ": three values with {1} come out as v0, v1,v2.
db::SqlText ResultForm::ArgumentList(const QStringList& values, const QList<int>& tightAfter) {
  db::SqlText out;
  for (int i = 0; i < values.size(); ++i) {
    if (i > 0) out += tightAfter.contains(i - 1) ? db::SqlText(u",") : db::SqlText(u", ");
    out += db::Sql(u"%1", values[i]);
  }
  return out;
}

// Empty text comes back both for no date and for one that cannot be parsed. Save_Result tells them
// apart by looking at the text first.
QString ResultForm::DateArgument(const QString& text) {
  const auto at = db::ParseDateText(text.trimmed());
  return at ? db::UsDateTimeText(*at) : QString();
}

// Takes a code or a typed name alike. On true the hit is in gCodeSearch->DoctorRecord, where the
// callers pick up its code and name.
bool ResultForm::SearchDoctor(const QString& text) {
  if (!gCodeSearch) return false;
  gCodeSearch->SearchMode = true;
  return gCodeSearch->SearchListing(text, clsCodeSearch::kDoctorListing);
}

bool ResultForm::SearchExam(const QString& code) {
  if (!gCodeSearch || code.trimmed().isEmpty()) return false;
  gCodeSearch->SearchMode = true;
  // The exam search is limited to the user's own department.
  gCodeSearch->OtherSectionID = gDeptCode;
  return gCodeSearch->SearchListing(code, clsCodeSearch::kExamListing);
}

void ResultForm::Doctor_Lookup() {
  // A search without a result leaves both the held code and the text as they were.
  if (!SearchDoctor(txtDoctor->text())) return;
  m_doctorCode = gCodeSearch->DoctorRecord.ResultCode;
  txtDoctor->setText(DoctorName());
}

void ResultForm::Pulmonologist_Lookup() {
  if (!SearchDoctor(txtPulmonologist->text())) return;
  SetPulmonologist(gCodeSearch->DoctorRecord.ResultCode, DoctorName());
}

// Code, name and box are set together, because the checks before a save compare the box with
// m_pulmonologistName to decide whether the code still belongs to what is shown.
void ResultForm::SetPulmonologist(const QString& code, const QString& name) {
  m_pulmonologistCode = code;
  m_pulmonologistName = name;
  txtPulmonologist->setText(name);
}

void ResultForm::ClearHeaders() {
  for (QLineEdit* b : {txtLname, txtFname, txtMname, txtBdate, txtAge, txtSex, txtHospNum, txtIdNum, txtAdmDate, txtRoom, txtRequestNum,
                       txtTransDate, txtExamName, txtResultDate, txtDoctor, txtPulmonologist})
    if (b) b->clear();
  // These members have no box that shows them. Left over from an earlier request, they would be
  // saved with the next one.
  m_doctorCode.clear(), m_pulmonologistCode.clear(), m_pulmonologistName.clear(), m_itemId.clear(), m_patientType.clear(), m_nurseRequestNum.clear();
  if (m_resultDatePicker) m_resultDatePicker->setDateTime(kNoDate);
  m_saved = false;
}

void ResultForm::UseResultDatePicker(QDateTimeEdit* picker) {
  m_resultDatePicker = picker;
  // A picker in UTC has no daylight-saving hour that could shift a stored wall-clock time.
  picker->setTimeSpec(Qt::UTC);
  picker->setMinimumDateTime(kNoDate);
  // Qt shows the special text while a picker stands at its minimum. With kNoDate as the minimum,
  // the picker looks blank until a date is set, and ResultDateText reads that state as no date.
  picker->setSpecialValueText(QStringLiteral(" "));
  picker->setDateTime(kNoDate);
}

void ResultForm::PointAtPulmonologist(const QString& message, int style, const QString& title) {
  // The message comes first, so that the focus is set after its dialog has closed.
  ui::MsgBox(message, style, title);
  txtPulmonologist->setFocus();
  txtPulmonologist->selectAll();
}

// A name typed into the box has no code of its own, and the code the form holds belongs to the
// name a load or the look-up showed: saving it under another name would store someone else. A
// save that stores no pulmonologist stores no one wrongly, so there the box may say anything.
bool ResultForm::RefusesTypedPulmonologist(int style, const QString& title) {
  if (!SavesPulmonologist()) return false;
  const QString shown = txtPulmonologist->text().trimmed();
  // With "DOE, JO " held, a box showing "DOE, JO" passes and "DOE" is refused. An empty box passes
  // too; whether it is allowed is for ButtonCheck to say.
  if (shown.isEmpty() || shown == m_pulmonologistName.trimmed()) return false;
  PointAtPulmonologist(QStringLiteral("Please pick the pulmonologist from the list (the ... button beside the box)."), style, title);
  return true;
}

// Tells whether the box and the held pair both stand for this code. A held code whose name is
// unknown also matches while the box is empty, since both names are then empty.
bool ResultForm::ShowsPulmonologist(const QString& code) const {
  const QString shown = txtPulmonologist->text().trimmed();
  if (shown.isEmpty() && code.trimmed().isEmpty()) return true;
  return shown == m_pulmonologistName.trimmed() && m_pulmonologistCode.trimmed() == code.trimmed();
}

bool ResultForm::PulmonologistGiven(const QString& emptyMessage, int style, const QString& title, bool blanksAreEmpty) {
  const QString text = txtPulmonologist->text();
  // With blanksAreEmpty false, a box of three blanks counts as given, and the check of typed names
  // below lets it pass as well.
  if (blanksAreEmpty ? text.trimmed().isEmpty() : text.isEmpty()) {
    ui::MsgBox(emptyMessage, style, title);
    txtPulmonologist->setFocus();
    return false;
  }
  return !RefusesTypedPulmonologist(style, title);
}

bool ResultForm::SaveMayGo() {
  // The second test covers forms whose ButtonCheck does not look at typed names. An empty box
  // whose held name is empty too is no difference below, so a code the listing does not know is
  // saved again unchanged.
  if (!ButtonCheck() || RefusesTypedPulmonologist(ui::vbCritical, QString())) return false;
  // What is left to differ is a box emptied of the name it showed, or a name typed where that is no
  // refusal: neither names anyone from the list, so nobody is saved.
  if (txtPulmonologist->text().trimmed() != m_pulmonologistName.trimmed()) m_pulmonologistCode.clear(), m_pulmonologistName.clear();
  return true;
}

void ResultForm::Form_Load() {
  move(0, 0);
  // Everything is cleared before anything is shown, since the steps below leave a box alone when
  // they find no data for it.
  ClearHeaders();
  ClearValues();
  // Clearing the interpretation can itself fire textChanged, so the flag is reset after
  // ClearValues.
  m_dirty = false;
  OnLoad();
  ShowPatientHeader();
  // A waiting request shows its own header. With ShowRecord, a stored header leads to the stored
  // values; if there is none, the form's own rule decides between showing the request and still
  // trying the retrieval.
  if (!ShowRecord) {
    ShowRequestHeader();
  } else if (ShowStoredHeader() || !ShowsRequestWhenNothingStored()) {
    RetrieveResult();
  } else {
    ShowRequestHeader();
  }
  LogAction(QStringLiteral("Open Result Entry Form; "));
}

void ResultForm::Form_Activate() {
  QWidget* box = InterpretationBox();
  // A box on a hidden tab page is not visible and is left alone.
  if (box && box->isVisible() && box->isEnabled()) box->setFocus();
}

// Looks for the patient in three places: the patient master with an admission, the master with an
// out-patient visit, and the cash patients. Boxes stay empty for whatever is not found.
void ResultForm::ShowPatientHeader() {
  if (gPatientSearch && gPatientSearch->PatientMaster->LoadPatient(PatHospNum)) {
    const clsPatientMaster& m = *gPatientSearch->PatientMaster;
    txtHospNum->setText(PatHospNum);
    txtLname->setText(m.LastName), txtFname->setText(m.FirstName), txtMname->setText(m.MiddleName);
    txtAge->setText(m.Age), txtBdate->setText(m.BirthDate), txtSex->setText(m.Sex);
    if (gPatientSearch->Admission->OpenAdmission(PatIdNum)) {
      txtIdNum->setText(PatIdNum);
      txtRoom->setText(gPatientSearch->Admission->Room.Text());
      txtAdmDate->setText(gPatientSearch->Admission->AdmissionDate);
      // An admission settles the room and date, so the out-patient search is skipped.
      return;
    }
    db::Recordset visit = gConn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchoutpatient %1"), PatIdNum));
    if (visit.IsOpen() && !visit.Eof()) {
      txtIdNum->setText(PatIdNum);
      txtRoom->setText(QStringLiteral("OPD"));
      txtAdmDate->setText(visit["AdmDate"].Text());
    }
    // A patient known to the master is never looked up as a cash patient, even when neither an
    // admission nor a visit was found.
    return;
  }
  db::Recordset cash = gConn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchcashpatient %1"), PatHospNum));
  if (!cash.IsOpen() || cash.Eof()) return;
  txtHospNum->setText(PatHospNum);
  txtLname->setText(cash["LastName"].Text()), txtFname->setText(cash["FirstName"].Text()), txtMname->setText(cash["MiddleName"].Text());
  txtAge->setText(cash["Age"].Text()), txtBdate->setText(cash["BirthDate"].Text()), txtSex->setText(cash["Sex"].Text());
  txtIdNum->setText(PatIdNum);
  txtRoom->setText(QStringLiteral("OPD"));
  // A cash patient has no admission, so today's date on the workstation stands in for it.
  txtAdmDate->setText(db::UsDateText(clk::workstationNow().date()));
}

// Shows a request that has no result yet. The query adds the server's current time, which becomes
// the proposed result date and does not depend on the workstation's clock.
void ResultForm::ShowRequestHeader() {
  db::Recordset rs =
      gConn->Execute(db::Sql(QStringLiteral("SELECT *,getdate() as [Server Date] FROM tbPulmoMaster WHERE requestnum =%1"), PatRequestNum));
  if (!rs.IsOpen() || rs.Eof()) return;
  txtRequestNum->setText(PatRequestNum);
  txtTransDate->setText(rs["transdate"].Text());
  m_itemId = rs["ItemID"].Text();
  m_doctorCode = rs["DoctorID"].Text();
  m_patientType = rs["PatientType"].Text();
  m_nurseRequestNum = rs["NurseRequestNum"].Text();
  // Copied out because ShowEntryDefaults needs it after the recordset is closed.
  const QVariant serverDate = rs["Server Date"].Value();
  ShowResultDate(rs["Server Date"].Text(), serverDate);
  rs.Close();
  if (SearchExam(m_itemId)) txtExamName->setText(gCodeSearch->KVDExamRecord.KVDExam);
  // m_doctorCode keeps the request's code even when the listing does not know it; the doctor box
  // then stays empty.
  if (!m_doctorCode.isEmpty() && SearchDoctor(m_doctorCode)) txtDoctor->setText(DoctorName());
  ShowEntryDefaults(serverDate.toDateTime());
}

// Returns false when no result is stored, which lets Form_Load choose another path. Otherwise it
// fills the header boxes and the codes that a later save sends back.
bool ResultForm::ShowStoredHeader() {
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchresult %1"), PatRequestNum));
  if (!rs.IsOpen() || rs.Eof()) return false;
  txtRequestNum->setText(PatRequestNum);
  txtTransDate->setText(rs["transdate"].Text());
  ShowResultDate(rs["resultdate"].Text(), rs["resultdate"].Value());
  m_itemId = rs["ItemID"].Text();
  m_patientType = rs["PatientType"].Text();
  const QString doctor = rs["DoctorID"].Text();
  // The form's own part of the row has to be read before the recordset is closed.
  ShowStoredHeaderRow(rs);
  rs.Close();
  if (SearchExam(m_itemId)) txtExamName->setText(gCodeSearch->KVDExamRecord.KVDExam);
  if (!doctor.isEmpty() && SearchDoctor(doctor)) {
    m_doctorCode = gCodeSearch->DoctorRecord.ResultCode;
    txtDoctor->setText(DoctorName());
  }
  return true;
}

QString ResultForm::RetrievalStatement(const QString& requestNum) const {
  return db::Sql(QStringLiteral("CLINICAL_AREA..sp_PulmoRetrieveResults %1"), requestNum);
}

void ResultForm::RetrieveResult() {
  db::Recordset rs = gConn->Execute(RetrievalStatement(PatRequestNum));
  // Without a row the value boxes keep the cleared state from Form_Load, and no pulmonologist is
  // held.
  if (!rs.IsOpen() || rs.Eof()) return;
  ShowStoredValues(rs);
  const QString pulmonologist = field(rs, "pulmonologist");
  rs.Close();
  // A code the doctors' listing no longer knows stays stored while the box is left empty.
  SetPulmonologist(pulmonologist, !pulmonologist.isEmpty() && SearchDoctor(pulmonologist) ? DoctorName() : QString());
}

// No current user gives nullopt, and Save_Result then stops before it opens a transaction.
std::optional<QString> ResultForm::RecordingUser() {
  if (!gCurrentUser) return std::nullopt;
  return gCurrentUser->employeecode();
}

bool ResultForm::RequireRequestNumber() {
  if (!txtRequestNum->text().trimmed().isEmpty()) return true;
  ui::MsgBox(QStringLiteral("There is no request number: the result cannot be saved."), ui::vbExclamation, QStringLiteral("Message"));
  return false;
}

// Gives the date as text from whichever widget the form uses. A picker at or before kNoDate counts
// as blank, and a form with neither widget gives empty text.
QString ResultForm::ResultDateText() const {
  if (m_resultDatePicker)
    return m_resultDatePicker->dateTime() <= kNoDate ? QString() : db::UsDateTimeText(m_resultDatePicker->dateTime());
  return txtResultDate ? txtResultDate->text() : QString();
}

void ResultForm::ShowResultDate(const QString& text, const QVariant& value) {
  if (m_resultDatePicker) {
    // The typed value is tried first and the text second; if neither is a date, the picker goes
    // back to its blank state.
    QDateTime at = value.toDateTime();
    if (!at.isValid())
      if (const auto parsed = db::ParseDateText(text.trimmed())) at = *parsed;
    m_resultDatePicker->setDateTime(at.isValid() ? at : kNoDate);
  } else if (txtResultDate) {
    txtResultDate->setText(text);
  }
}

// Checks come first, then header, values and status are written in one transaction. On false
// nothing of this save is kept, and m_dirty still marks the text as unsaved.
bool ResultForm::Save_Result() {
  m_saved = false;
  if (!PreCheck()) return false;
  // A blank date is allowed. An unreadable one is refused, because DateArgument would turn it into
  // empty text and it would be stored as no date.
  if (!ResultDateText().trimmed().isEmpty() && DateArgument(ResultDateText()).isEmpty()) {
    ui::MsgBox(QStringLiteral("The result date is not a date: enter it as mm/dd/yyyy hh:mm:ss AM."), ui::vbExclamation,
               QStringLiteral("Message"));
    return false;
  }
  const std::optional<QString> user = RecordingUser();
  if (!user) return false;
  m_user = *user;
  const QString requestNum = txtRequestNum->text().trimmed();
  db::Connection& conn = *gConn;
  conn.BeginTrans();
  try {
    db::Recordset stored = conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchresult %1"), requestNum));
    // "1" means a header is already stored for this request and "0" that this is its first save.
    // The same mode goes to the header and the values, so both insert or both update.
    const QString mode = stored.IsOpen() && !stored.Eof() ? QStringLiteral("1") : QStringLiteral("0");
    stored.Close();
    // The procedure takes these by position, so a new argument cannot simply be put in between.
    QStringList header{mode, PatHospNum.trimmed(), PatIdNum.trimmed(), requestNum, m_itemId, DateArgument(txtTransDate->text()),
                       DateArgument(ResultDateText()), m_patientType, m_user, m_doctorCode};
    if (HeaderCarriesInterpretation()) header << HeaderInterpretation();
    conn.Execute(db::CallText(QStringLiteral("Clinical_Area..sp_pulmosaveresult"), header));
    conn.Execute(ValuesStatement(mode, requestNum, m_user));
    // Still inside the transaction: an exception thrown by the form's extra step undoes the header
    // and values as well.
    AfterValues(conn, requestNum);
    // The form is told whether this is the first save and decides whether the status rows are
    // touched.
    if (RunsStatusStep(mode == QLatin1String("0"))) PropagateStatus(conn, requestNum, m_user);
    conn.CommitTrans();
  } catch (const std::exception& e) {
    // Rolled back before the message appears, so no transaction stays open while the user reads
    // it. The success message likewise waits for the commit.
    conn.RollbackTrans();
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved! "), QString::fromUtf8(e.what()), e,
                             QStringLiteral("the result of request ") + requestNum, ui::vbCritical, QStringLiteral("Message"));
    return false;
  }
  ui::MsgBox(QStringLiteral("Data Successfully Saved!"), ui::vbOKOnly | SavedIcon(), QStringLiteral("Message"));
  m_dirty = false;
  m_saved = true;
  return true;
}

// The request and the station's rows of it are resulted; a step without its row does nothing
// (an out-patient cash request has no station rows).
void ResultForm::PropagateStatus(db::Connection& conn, const QString& requestNum, const QString& user) {
  // Uses the connection of Save_Result and stays within its transaction, so the status changes
  // stand or fall with the result.
  db::Recordset request =
      conn.Execute(db::Sql(QStringLiteral("SELECT * FROM CLINICAL_AREA..tbPulmoMaster WHERE requestnum =%1"), requestNum));
  if (!request.Eof()) {
    request["requeststatus"] = QStringLiteral("W");
    request.Update();
  }
  request.Close();
  db::Recordset communication =
      conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_pulmochecknursecommunicationfile"),
                                {QStringLiteral("1"), m_patientType, gDeptCode, m_itemId.trimmed(), PatIdNum, m_nurseRequestNum}));
  if (communication.IsOpen() && !communication.Eof()) {
    communication["RecordStatus"] = QStringLiteral("W");
    communication.Update();
  }
  communication.Close();
  // The arguments differ in order from the call above: here PatIdNum comes before the department
  // and item, there it comes after them.
  db::Recordset logBook = conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_pulmochecknurselogbook"),
                                                    {QStringLiteral("1"), m_patientType, PatIdNum, gDeptCode, m_itemId.trimmed(), m_nurseRequestNum}));
  if (logBook.IsOpen() && !logBook.Eof()) {
    logBook["RecordStatus"] = QStringLiteral("W");
    const auto resulted = db::ParseDateText(ResultDateText().trimmed());
    // An empty QVariant stores NULL when the form gives no result date.
    logBook["resultdate"] = resulted ? QVariant(*resulted) : QVariant();
    logBook["resultby"] = user;
    logBook.Update();
  }
  logBook.Close();
}

void ResultForm::cmdSave_Click() {
  if (!SaveMayGo()) return;
  const bool saved = Save_Result();
  // Logged whether or not the save succeeded; a click stopped by SaveMayGo is not logged.
  LogAction(QStringLiteral("Click Save; "));
  if (saved && ClosesAfterSave()) Unload();
}

void ResultForm::cmdPrint_Click() {
  if (!SaveMayGo()) return;
  const bool saved = Save_Result();
  LogAction(QStringLiteral("Click Save and Print; "));
  // Nothing is printed unless the save succeeded, so the report is not opened on data that was
  // rolled back.
  if (!saved) return;
  PrintResult();
  AfterPrint();
}

void ResultForm::PrintResult() {
  // The report is shown only if it could be opened. Its parameters go by position, in the order
  // each form returns them.
  if (modMain::Open_Report(modMain::ProgramPath(ReportFolder() + ReportFile()), QStringLiteral("CLINICAL_AREA"),
                           ReportParameters()))
    modMain::Show_Report(false, ReportTitle(), false);
}

void ResultForm::cmdCancel_Click() {
  LogAction(QStringLiteral("Click Cancel; "));
  Unload();
}

void ResultForm::OpenInterpretations() {
  LogAction(QStringLiteral("Click Interpretation; "));
  auto& list = ui::form<frmListInterpretations>();
  // Set before ShowModal, which does not return until the list is closed; the list needs to know
  // which form opened it.
  list.Caller = this;
  list.ShowModal();
}

void ResultForm::Form_Unload(bool& cancel) {
  // A form that does not ask, or one without unsaved text, closes here without a question and
  // without a log entry.
  if (!AsksBeforeClosing() || !m_dirty) return;
  if (ui::MsgBox(QStringLiteral("Are you sure you want to exit without saving?"), ui::vbYesNo | ui::vbQuestion, QStringLiteral("Warning")) ==
      ui::vbNo)
    cancel = true;
  LogAction(QStringLiteral("Exit Result Entry Form; "));
}

}  // namespace results
