/*
 * Loads a patient, lists the nebulization treatments stored for that patient and adds, changes or
 * prints them. loadPatient sets m_idNum, which the list, the save and the report all use.
 * m_counter tells a save what to do: 0 from cmdAdd_Click asks for a new number, while a positive
 * one from editRow keeps the row's own. cmdSave_Click gathers the panel into a Treatment, passes
 * it to nebulization::SaveTreatment and reloads the list. Adding, editing by button, saving and
 * printing first go through refuseWithoutPatient.
 */
#include "ward_requests/frmNebulization.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include "charge_records/patient_entry.h"
#include "charge_records/registered_opd_pick.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "core/request_posting.h"
#include "patients/frmDisplayOutPatient.h"
#include "patients/patient_globals.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "components/patient_search.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmNebulization.h"
#include "platform/db/statement.h"

namespace {

const QString kAlert = QStringLiteral("Message Alert");

// Free text reaches the database with its apostrophes as backquotes, as stored treatments have them.
QString stored(const QString& text) { return QString(text).replace(QLatin1Char('\''), QLatin1Char('`')); }

// Builds the one call that stores the three therapists, shared by SaveTreatment and cmdPrint_Click
// so that both write the names in the same form.
QString therapistsCall(const QString& idNum, const nebulization::Therapists& t) {
  return db::Sql(QStringLiteral("Clinical_Area..spPulmo_SavePulmoTherapist %1, %2,%3, %4"),
        idNum, stored(t[0]), stored(t[1]), stored(t[2]));
}

// The list's columns: the table's, after the fixed column.
enum Column { kIdNum = 1, kOrderDate = 2, kDateGiven = 4, kTimeGiven = 5, kMedicine = 6, kRemarks = 7, kCounter = 9 };

// Reads a grid cell that holds either a time alone or a date. "02:30:00 PM" becomes 14:30 on 1
// January 1900, a placeholder day that the caller ignores when it wants only the time. Other text
// is left to ParseDateText, and the result may be empty.
std::optional<QDateTime> cellMoment(const QString& text) {
  const QString t = text.trimmed();
  const QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss AP"));
  if (time.isValid()) return db::WallClock(QDate(1900, 1, 1), time);
  return db::ParseDateText(t);
}

}  // namespace

namespace nebulization {

int SaveTreatment(db::Connection& conn, const Treatment& t, const Therapists& therapists) {
  // Begun outside the try block, so a transaction that fails to start is not rolled back.
  conn.BeginTrans();
  try {
    int counter = t.counter;
    // Only a new treatment looks up the highest number: 4 gives 5, and zero or no row gives 1. An
    // edited treatment skips this and keeps its number.
    if (counter <= 0) {
      db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("Select  max(Counter)  as Counter   from Clinical_Area..tbPulmoNebulization Where IdNum =  %1"), t.idNum));
      const double highest = rs.Eof() ? 0 : db::Number(rs[QStringLiteral("Counter")].Value());
      counter = highest > 0 ? int(highest) + 1 : 1;
    }
    // The day comes from given alone. The day goes out at midnight and the time is joined to that
    // same day, so given on 5 March with a timeGiven of 14:30 sends 5 March 00:00 and 5 March
    // 14:30; the date part of timeGiven is not used.
    const QDate day = t.given.date();
    conn.Execute(db::Sql(QStringLiteral("Clinical_Area..spPulmo_GetNebulization %1, %2, %3, %4, %5, %6, %7, %8"),
        t.idNum, db::UsDateTimeText(t.ordered), db::UsDateTimeText(db::WallClock(day)), db::UsDateTimeText(db::WallClock(day, t.timeGiven.time())), stored(t.medicine), t.user, QString::number(counter), stored(t.remarks)));
    // Runs before the commit, so a failure here also undoes the treatment just written.
    conn.Execute(therapistsCall(t.idNum, therapists));
    conn.CommitTrans();
    return counter;
  } catch (...) {
    // Any failure after BeginTrans undoes both writes, and the rethrow lets the caller report it.
    conn.RollbackTrans();
    throw;
  }
}

}  // namespace nebulization

frmNebulization::frmNebulization() : ui::Form(QStringLiteral("frmNebulization")), ui_(std::make_unique<Ui::frmNebulization>()) {
  ui_->setupUi(this);
  cboPatientType = ui_->cboPatientType;
  txtRequestEntry = ui_->txtRequestEntry;
  txtHospNum = ui_->txtHospNum;
  txtLname = ui_->txtLname;
  txtFname = ui_->txtFname;
  txtMname = ui_->txtMname;
  grdNeb = ui_->grdNeb;
  pctEntry = ui_->pctEntry;
  dtpOrderDate = ui_->dtpOrderDate;
  dtpDateGiven = ui_->dtpDateGiven;
  dtpTimeGiven = ui_->dtpTimeGiven;
  txtMedicine = ui_->txtMedicine;
  txtRemarks = ui_->txtRemarks;
  Image3 = ui_->Image3;
  txtPulmoTherapist = {ui_->txtPulmoTherapist1, ui_->txtPulmoTherapist2, ui_->txtPulmoTherapist3};
  cmdPrint = ui_->cmdPrint;
  cmdSave = ui_->cmdSave;
  cmdAdd = ui_->cmdAdd;
  cmdEdit = ui_->cmdEdit;
  cmdExit = ui_->cmdExit;

  setEscapeUnloads(true);
  // The entry controls are driven by PatientEntry, which calls back into Enable_Entry and
  // loadPatient.
  new charge_records::PatientEntry(cboPatientType, txtRequestEntry, [this] { Enable_Entry(); }, [this] { loadPatient(); });
  // This path to editRow skips refuseWithoutPatient; the grid is enabled only while a patient's
  // treatments are listed.
  ui::connectHandler(grdNeb, &ui::FlexGrid::rowChosen, this, [this](int row) { editRow(row); });
  ui::connectHandler(Image3, &QToolButton::clicked, this, [this] { closeEntry(); });
  ui::connectHandler(cmdAdd, &QPushButton::clicked, this, &frmNebulization::cmdAdd_Click);
  ui::connectHandler(cmdEdit, &QPushButton::clicked, this, &frmNebulization::cmdEdit_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmNebulization::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmNebulization::cmdPrint_Click);
  ui::connectHandler(cmdExit, &QPushButton::clicked, this, [this] { Unload(); });
}

frmNebulization::~frmNebulization() = default;

// Returns the form to having no patient. m_loading is raised while the fields are reset, so that
// Enable_Entry does not pull the focus to txtRequestEntry.
void frmNebulization::Form_Load() {
  m_loading = true;
  m_idNum.clear();
  m_counter = 0;
  txtRequestEntry->clear();
  for (QLabel* label : {txtHospNum, txtLname, txtFname, txtMname}) label->clear();
  for (QLineEdit* box : txtPulmoTherapist) box->clear();
  cboPatientType->setCurrentIndex(0);
  Enable_Entry();
  cboPatientType->setEnabled(true);
  grdNeb->setEnabled(false);
  m_loading = false;
  showEmptyList();
  pctEntry->hide();
  cmdSave->setEnabled(false);
}

void frmNebulization::Enable_Entry() {
  cboPatientType->setEnabled(true);
  txtRequestEntry->setEnabled(true);
  if (!m_loading) txtRequestEntry->setFocus();
}

bool frmNebulization::Search_RegisteredOPD() {
  return charge_records::SearchRegisteredOPD(txtRequestEntry->text(), charge_records::kNebulizationPick);
}

// Index 0 of the type box means an in-patient; any other index goes through the out-patient pick
// list. When no patient is found or chosen, it returns before changing m_idNum, so the patient
// loaded earlier stays current.
void frmNebulization::loadPatient() {
  if (cboPatientType->currentIndex() == 0) {
    if (!gPatientSearch || !gPatientSearch->ValidateAdmission(txtRequestEntry->text())) return;
    m_idNum = gPatientSearch->Admission->IdNumber;
    // Replaces what was typed with the number held by the admission, so the box and m_idNum agree.
    txtRequestEntry->setText(m_idNum);
    txtHospNum->setText(gPatientSearch->Admission->HospitalNumber);
  } else {
    // Only a row chosen in the pick list loads a patient; its IDNum may be an earlier pick's.
    if (!Search_RegisteredOPD() || !gOPDRowChosen) return;
    m_idNum = ui::form<frmDisplayOutPatient>().IDNum;
  }
  // Nothing of the previous patient may be shown, or saved, for this one.
  for (QLineEdit* box : txtPulmoTherapist) box->clear();
  showNames(txtHospNum->text());
  // Closing the panel disables Save, so a treatment half entered for the previous patient cannot
  // be saved under the new m_idNum.
  closeEntry();
  Grid_Initialize();
}

void frmNebulization::showNames(const QString& hospNum) {
  // The names are cleared first, so a hospital number without a master row leaves them blank, and
  // refuseWithoutPatient then blocks the other actions.
  for (QLabel* label : {txtLname, txtFname, txtMname}) label->clear();
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("Select * from Patient_Data..tbMaster where hospnum = %1"), hospNum));
  if (rs.Eof()) return;
  txtLname->setText(rs[QStringLiteral("LastName")].Text());
  txtFname->setText(rs[QStringLiteral("FirstName")].Text());
  txtMname->setText(rs[QStringLiteral("MiddleName")].Text());
}

// Called after a patient is loaded and after each successful save, so the grid shows what the
// database holds, including a newly given number.
void frmNebulization::Grid_Initialize() {
  db::Connection& conn = CurrentUserConnection();
  db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("Select * from Clinical_Area..tbPulmoNebulization Where IdNum =  %1 order by dateorder, Counter"), m_idNum));
  if (rs.Eof()) {
    // Nothing to double-click: the empty list under its opening headings.
    showEmptyList();
  } else {
    ui::BindRecordset(*grdNeb, rs);
    grdNeb->setEnabled(true);
    // A width of 1 shrinks a column almost to nothing while its text stays readable to editRow, as
    // with the IdNum column. A width of -1 is skipped below and leaves the column as the binding
    // set it.
    const int widths[] = {1, 1, 2000, 1, 1500, 1500, 1500, 1500, -1, -1, 1, 1, 1};
    for (int c = 0; c < int(std::size(widths)) && c < grdNeb->Cols(); ++c)
      if (widths[c] > 0) grdNeb->setColWidth(c, widths[c]);
  }

  db::Recordset therapist = conn.Execute(db::Sql(QStringLiteral("SELECT * FROM Clinical_Area..tbPulmoTherapist WHERE Idnum =%1"), m_idNum));
  // Without a stored row the boxes keep their text: blank after loadPatient, which cleared them.
  if (therapist.Eof()) return;
  for (int i = 0; i < 3; ++i) txtPulmoTherapist[size_t(i)]->setText(therapist[QStringLiteral("PulmoTherapist%1").arg(i + 1)].Text());
}

// Disabling the grid keeps a double-click from reaching editRow when there is no treatment. The
// blank first heading belongs to the fixed column, which is why it is narrower than the rest.
void frmNebulization::showEmptyList() {
  grdNeb->setEnabled(false);
  grdNeb->setFixedRows(1);
  grdNeb->setFixedCols(1);
  grdNeb->setDataSource({}, {});
  const QStringList heading =
      QStringLiteral("  |  Date Order  |   Doctor's Order   |   Date    |   Time    |   Medicine   |  Remarks         ").split(QLatin1Char('|'));
  grdNeb->setCols(int(heading.size()));
  for (int c = 0; c < heading.size(); ++c) {
    grdNeb->setTextMatrix(0, c, heading[c]);
    grdNeb->setColWidth(c, c == 0 ? 200 : 1500);
  }
}

// Returns true when the action must stop, after telling the user. Both the shown first name and
// m_idNum are needed, so a patient whose first name is blank is refused too.
bool frmNebulization::refuseWithoutPatient() {
  if (!txtFname->text().isEmpty() && !m_idNum.isEmpty()) return false;
  ui::MsgBox(QStringLiteral("Can't proceed without Patient Name."), ui::vbInformation, kAlert);
  return true;
}

void frmNebulization::cmdAdd_Click() {
  if (refuseWithoutPatient()) return;
  pctEntry->show();
  cmdSave->setEnabled(true);
  // A new treatment is numbered when it is saved: another workstation may save one meanwhile.
  m_counter = 0;
  const QDateTime now = clk::workstationNow();
  // Rebuilt from hour, minute and second to drop the milliseconds: 14:05:09.730 becomes 14:05:09.
  dtpOrderDate->setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
  dtpDateGiven->setDate(now.date());
  dtpTimeGiven->setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  txtMedicine->clear();
  txtRemarks->clear();
  txtMedicine->setFocus();
}

void frmNebulization::cmdEdit_Click() {
  if (refuseWithoutPatient()) return;
  editRow(grdNeb->Row());
}

// Copies a listed treatment into the panel. An empty IdNum cell marks a row without a treatment. A
// date or time cell that cannot be read leaves its picker as it was.
void frmNebulization::editRow(int row) {
  if (grdNeb->TextMatrix(row, kIdNum).isEmpty()) {
    ui::MsgBox(QStringLiteral("Sorry there's no entry to edit or save"), ui::vbInformation, QStringLiteral("Message"));
    return;
  }
  pctEntry->show();
  // Building the value again from its date and time gives a local QDateTime with the same clock
  // reading, so the picker shows the stored hour without a time zone shift.
  if (const auto at = cellMoment(grdNeb->TextMatrix(row, kOrderDate))) dtpOrderDate->setDateTime(QDateTime(at->date(), at->time()));
  if (const auto at = cellMoment(grdNeb->TextMatrix(row, kDateGiven))) dtpDateGiven->setDate(at->date());
  if (const auto at = cellMoment(grdNeb->TextMatrix(row, kTimeGiven))) dtpTimeGiven->setTime(at->time());
  txtMedicine->setText(grdNeb->TextMatrix(row, kMedicine));
  txtRemarks->setText(grdNeb->TextMatrix(row, kRemarks));
  // A positive number makes SaveTreatment keep it instead of taking the next one; text that is not
  // a number gives 0.
  m_counter = grdNeb->TextMatrix(row, kCounter).trimmed().toInt();
  cmdSave->setEnabled(true);
}

nebulization::Therapists frmNebulization::therapists() const {
  return {txtPulmoTherapist[0]->text(), txtPulmoTherapist[1]->text(), txtPulmoTherapist[2]->text()};
}

void frmNebulization::cmdSave_Click() {
  if (refuseWithoutPatient()) return;
  nebulization::Treatment t;
  t.idNum = m_idNum;
  const QDateTime ordered = dtpOrderDate->dateTime();
  // The picker's date and time are carried over as a wall-clock value, the kind Treatment expects.
  t.ordered = db::WallClock(ordered.date(), ordered.time());
  t.given = db::WallClock(dtpDateGiven->date());
  t.timeGiven = db::WallClock(dtpDateGiven->date(), dtpTimeGiven->time());
  t.medicine = txtMedicine->text();
  t.remarks = txtRemarks->text();
  t.user = gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode;
  t.counter = m_counter;
  try {
    // m_counter changes only when the save succeeds. After a failure a new treatment still has 0,
    // so the next try looks up its number again.
    m_counter = nebulization::SaveTreatment(*gConn, t, therapists());
  } catch (const std::exception& e) {
    // The entry stays in the panel to be saved again.
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved! "), QString::fromUtf8(e.what()), e,
                             QStringLiteral("the nebulization of %1 given %2").arg(t.idNum.trimmed(), db::UsDateTimeText(t.timeGiven)), ui::vbCritical, kAlert);
    return;
  }
  ui::MsgBox(QStringLiteral("New Record was Saved."), ui::vbInformation, kAlert);
  // The panel is closed before the reload, so Save cannot be pressed again for the same entry.
  closeEntry();
  Grid_Initialize();
}

// Hides the panel without clearing it. The old values and m_counter remain until cmdAdd_Click or
// editRow sets them for the next entry.
void frmNebulization::closeEntry() {
  pctEntry->hide();
  cmdSave->setEnabled(false);
}

void frmNebulization::cmdPrint_Click() {
  if (refuseWithoutPatient()) return;
  // The report receives only m_idNum, so therapist names typed but not yet saved must be written
  // to the database before it opens. This write stands alone and saves no treatment from the
  // panel.
  CurrentUserConnection().Execute(therapistsCall(m_idNum, therapists()));
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\PrintNebulization.RPT")), QStringLiteral("CLINICAL_AREA"),
                            {m_idNum}))
    return;
  modMain::Show_Report(false, QStringLiteral("Nebulization"), false);
}

KAVDELL_REGISTER_FORM(frmNebulization)
