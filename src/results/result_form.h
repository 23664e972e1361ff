#pragma once
// The result-form family: the modal forms on which one request's result is entered, stored,
// printed and reopened. This base holds what every member does the same way; a member states
// only its differences.
//
// How a new result form uses it:
//   1. Derive from results::ResultForm, lay the form out in a Designer file whose header boxes
//      carry the family's names (txtLname, txtFname, txtMname, txtBdate, txtAge, txtSex,
//      txtHospNum, txtIdNum, txtAdmDate, txtRoom, txtRequestNum, txtTransDate, txtExamName,
//      txtResultDate, txtDoctor with cmdDoctor, txtPulmonologist with cmdPulmonologist, and the
//      buttons cmdSave and cmdPrint), call setupUi and then BindContract() in the constructor,
//      and register the form by name (KAVDELL_REGISTER_FORM).
//   2. Override the points below: the value panel (ClearValues, ShowStoredValues, RetrievalStatement,
//      ShowEntryDefaults, EnterMovesOn), the values statement (ValuesStatement, AfterValues),
//      the header's interpretation argument, a check before saving (PreCheck), the recording
//      user (RecordingUser), the report (ReportFile, ReportParameters, ReportTitle), what
//      follows a print (AfterPrint), whether Save closes (ClosesAfterSave), whether closing asks
//      (AsksBeforeClosing), where a chosen interpretation lands (InterpretationBox), a check a
//      button makes before it does anything at all (ButtonCheck), the success message's icon
//      (SavedIcon), and a result date that is not a text box (ResultDateText, ShowResultDate, or
//      a picker through UseResultDatePicker); whether an opening on a request without a stored
//      result shows the request row (ShowsRequestWhenNothingStored) and when a save marks the
//      request resulted (RunsStatusStep). A form that needs its pulmonologist checks it in
//      ButtonCheck through PulmonologistGiven; a form whose save stores none says so
//      (SavesPulmonologist).
//   3. Wire the form's own buttons to cmdSave_Click, cmdPrint_Click, OpenInterpretations and
//      its cancel button; the base wires the doctor look-ups and the keystroke rules. A form that
//      names its technician, passes the validation gate and audits derives from
//      AuditedResultForm (audited_result_form.h) instead.
// The opener sets PatHospNum, PatIdNum, PatRequestNum (and Print Only's visibility, which a
// member's load leaves alone) and ShowRecord, then shows the form modally (result_dispatch.h).
//
// The pulmonologist saved is the one whose name the box shows: where the save stores one, Save and
// Print refuse a name typed by hand (only a load or the look-up gives a name its code); elsewhere
// the box's text blocks nothing. A box that names nobody from the list (emptied, or typed where
// nothing is refused) keeps none.
//
// A save runs in one transaction: the stored-result test, the header statement, the values
// statement and, in entry mode (unless RunsStatusStep says otherwise), the request, nurse
// communication and nurse log-book rows to 'W'.
// Any failure rolls it all back, says so and keeps the form open with what was typed. A result
// date that is not a date is refused before anything is written.
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>

#include "platform/ui/form.h"
#include "platform/db/statement.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
namespace db {
class Connection;
class Recordset;
}  // namespace db

namespace results {

class ResultForm : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(bool ShowRecord MEMBER ShowRecord)
  Q_PROPERTY(QString PatHospNum MEMBER PatHospNum)
  Q_PROPERTY(QString PatIdNum MEMBER PatIdNum)
  Q_PROPERTY(QString PatRequestNum MEMBER PatRequestNum)
 public:
  // Set by the opener before the form loads.
  bool ShowRecord = false;  // False: first result of a waiting request; True: a stored result
  QString PatHospNum;
  QString PatIdNum;
  QString PatRequestNum;

  QLineEdit *txtLname = nullptr, *txtFname = nullptr, *txtMname = nullptr, *txtBdate = nullptr, *txtAge = nullptr, *txtSex = nullptr;
  QLineEdit *txtHospNum = nullptr, *txtIdNum = nullptr, *txtAdmDate = nullptr, *txtRoom = nullptr;
  QLineEdit *txtRequestNum = nullptr, *txtTransDate = nullptr, *txtExamName = nullptr, *txtResultDate = nullptr;
  QLineEdit *txtDoctor = nullptr, *txtPulmonologist = nullptr;
  QPushButton *cmdDoctor = nullptr, *cmdPulmonologist = nullptr, *cmdSave = nullptr, *cmdPrint = nullptr;

  // True when the save committed (the message told the user so).
  bool Save_Result();
  void cmdSave_Click();
  void cmdPrint_Click();
  void OpenInterpretations();
  // "Click Cancel; " and the form closes (subject to the close question).
  void cmdCancel_Click();
  void Doctor_Lookup();
  void Pulmonologist_Lookup();

  // Form state, read by tests and by members.
  const QString& DoctorCode() const { return m_doctorCode; }
  const QString& PulmonologistCode() const { return m_pulmonologistCode; }
  const QString& ItemID() const { return m_itemId; }
  const QString& PatientType() const { return m_patientType; }
  const QString& NurseRequestNum() const { return m_nurseRequestNum; }
  bool IsDirty() const { return m_dirty; }
  bool Saved() const { return m_saved; }

 protected:
  explicit ResultForm(const QString& name);
  // Finds the family's controls by name and wires the look-ups and keystroke rules.
  void BindContract();

  // Empties the value panel and the interpretation as the form loads.
  virtual void ClearValues() = 0;
  // Fills the value panel from the stored values (the row of RetrievalStatement).
  virtual void ShowStoredValues(const db::Recordset& values) = 0;
  // The statement that reads the stored values back (sp_PulmoRetrieveResults unless told).
  virtual QString RetrievalStatement(const QString& requestNum) const;
  // Entry mode, after the request header: what starts from the server's time.
  virtual void ShowEntryDefaults(const QDateTime& serverTime) { (void)serverTime; }
  // Whatever else the member shows as it loads, before the headers.
  virtual void OnLoad() {}
  // True: a stored-result opening of a request with no stored result shows the request row
  // instead, so the form never holds an empty request number.
  virtual bool ShowsRequestWhenNothingStored() const { return false; }
  // What else the member reads from the stored result header (sp_pulmosearchresult's row).
  virtual void ShowStoredHeaderRow(const db::Recordset& header) { (void)header; }
  // Argument 11 of the header statement.
  virtual QString HeaderInterpretation() const = 0;
  // False: the header statement ends with the doctor, and leaves the stored interpretation alone.
  virtual bool HeaderCarriesInterpretation() const { return true; }
  // The values statement, whole ("Clinical_Area..sp_PulmoSaveEntry ...").
  virtual QString ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const = 0;
  // Further writes of the member inside the save's transaction.
  virtual void AfterValues(db::Connection& conn, const QString& requestNum) { (void)conn; (void)requestNum; }
  // Whether a save marks the request and the station's rows resulted; `firstSave` when no result
  // was stored before it.
  virtual bool RunsStatusStep(bool firstSave) const { (void)firstSave; return !ShowRecord; }
  // False refuses the save (the member has told the user why).
  virtual bool PreCheck() { return true; }
  // The user recorded with the result; nullopt refuses the save without a message.
  virtual std::optional<QString> RecordingUser();
  virtual QString ReportFile() const = 0;
  // The folder under the program's folder that holds ReportFile.
  virtual QString ReportFolder() const { return QStringLiteral("\\Reports\\"); }
  virtual QVariantList ReportParameters() const = 0;
  virtual QString ReportTitle() const = 0;
  virtual void AfterPrint() {}
  virtual bool ClosesAfterSave() const { return true; }
  virtual bool AsksBeforeClosing() const { return true; }
  // The multi-line box the interpretation pick list fills and that makes the form dirty.
  virtual QWidget* InterpretationBox() const;
  // Enter in this box moves on as Tab does.
  virtual bool EnterMovesOn(QWidget* box) const { (void)box; return false; }
  // False stops Save or Print before it saves or logs anything (the member has said why).
  virtual bool ButtonCheck() { return true; }
  // Added to "Data Successfully Saved!"'s OK button.
  virtual int SavedIcon() const { return 0; }
  // The result date as the form shows it, and where the headers put it.
  virtual QString ResultDateText() const;
  virtual void ShowResultDate(const QString& text, const QVariant& value);
  // A form whose result date is a date and time picker: blank until a header sets it.
  void UseResultDatePicker(QDateTimeEdit* picker);
  // The check of a form that needs its pulmonologist, run from its ButtonCheck: false after
  // `emptyMessage` when the box is empty (or holds only blanks, where `blanksAreEmpty`), or after
  // the family's message asking for the list when it names someone by hand; both with `style` and
  // `title`, and the focus then on the box.
  bool PulmonologistGiven(const QString& emptyMessage, int style, const QString& title = QString(), bool blanksAreEmpty = true);
  // What Save and Print check before they save or log anything: the form's ButtonCheck, then the
  // pulmonologist the box names.
  bool SaveMayGo();
  // False: the form's save carries no pulmonologist of its own, so a name typed in the box refuses
  // nothing (what the form keeps beside the result is then only a name picked from the list).
  virtual bool SavesPulmonologist() const { return true; }
  // True when the box shows the pulmonologist with `code` as a load or the look-up showed him, or
  // is empty where `code` is.
  bool ShowsPulmonologist(const QString& code) const;
  // Tells `message` in `style` and `title` about the pulmonologist, and leaves the box focused with
  // its text selected.
  void PointAtPulmonologist(const QString& message, int style, const QString& title);

  // Save's and Print's own steps, for members whose buttons run them in another order.
  void PrintResult();
  // The request, nurse communication and nurse log-book rows to 'W', with `user` as resultby.
  void PropagateStatus(db::Connection& conn, const QString& requestNum, const QString& user);
  // What a committed write leaves: nothing unsaved.
  void MarkClean() { m_dirty = false; }
  // An apostrophe in text that was not typed becomes the backquote a typed one becomes.
  // The values quoted, joined by ", ", or by "," after each position (from 0) in `tightAfter`.
  static db::SqlText ArgumentList(const QStringList& values, const QList<int>& tightAfter);
  static QString Backquoted(QString text) { return text.replace(QLatin1Char('\''), QLatin1Char('`')); }

  // Refuses a save without a request number (the message says so); for members that need one.
  bool RequireRequestNumber();
  // The recording user of the last save.
  const QString& SavingUser() const { return m_user; }
  // A doctor's name as the family shows it.
  static QString DoctorName();
  // "LAST, FIRST MIDDLE" of a user of the program; "" for an unknown code.
  static QString TechnicianName(const QString& employeeId);
  // The form's own date text as the database takes it; "" when it is not a date.
  static QString DateArgument(const QString& text);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The pulmonologist's code and the name it was shown with, set together by a load or the look-up.
  void SetPulmonologist(const QString& code, const QString& name);
  // True (after the family's message in `style` and `title`, the box focused) when the box names
  // someone other than the one whose code the form holds.
  bool RefusesTypedPulmonologist(int style, const QString& title);
  void ClearHeaders();
  void ShowPatientHeader();
  void ShowRequestHeader();
  bool ShowStoredHeader();
  void RetrieveResult();
  void WatchKeys(QWidget* box);
  bool SearchDoctor(const QString& text);
  bool SearchExam(const QString& code);
  // True when the doctor box is not to see the event.
  bool SelectsDoctorOnFocus(QEvent* event);

  QString m_doctorCode, m_itemId, m_patientType, m_nurseRequestNum, m_user;
  QString m_pulmonologistCode, m_pulmonologistName;
  QDateTimeEdit* m_resultDatePicker = nullptr;
  bool m_dirty = false;
  bool m_saved = false;
  bool m_doctorClickFocus = false;  // a click brought the focus: its press must not place the caret
};

// The activity log of the family.
void LogAction(const QString& text);

}  // namespace results
