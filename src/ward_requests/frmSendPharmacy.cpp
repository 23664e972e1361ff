/*
 * Loads the patient named by PatientType and PatIdNum, lets the user build medicine rows through
 * look-ups, and writes the rows out on Save. Form_Load has to find the patient first, because
 * Save_PharmacyRequest refuses without patientFound_. Enter in the code or dosage column runs a
 * look-up that overwrites cells of the current row, and those cells are the working data until the
 * save copies them into Line records. A failed drug look-up raises drugNotFound_, which the next
 * cell entry uses up to send the user back to the code. dataChanged_ decides whether closing asks
 * for confirmation.
 */
#include "ward_requests/frmSendPharmacy.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "core/globals.h"
#include "core/request_posting.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/components/key_press.h"
#include "platform/clock.h"
#include "components/patient_search.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmSendPharmacy.h"
#include "platform/db/statement.h"

namespace {

const QString kMessage = QStringLiteral("Message");

// The text is read as Latin-1, so callers must pass plain literals; the entry goes under
// gEmployeeCode.
void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

// One grid row copied out as text. Quantity stays unparsed until the save loop, where a bad number
// can still roll everything back.
struct Line {
  QString code, description, dosage, quantity, remark, generic;
};

}  // namespace

frmSendPharmacy::frmSendPharmacy() : ui::Form(QStringLiteral("frmSendPharmacy")), ui_(std::make_unique<Ui::frmSendPharmacy>()) {
  ui_->setupUi(this);
  // These members are aliases of the widgets setupUi creates, so they are valid only after that
  // call and the handlers below must be wired after them.
  txtLname = ui_->txtLname;
  txtFname = ui_->txtFname;
  txtMname = ui_->txtMname;
  txtBdate = ui_->txtBdate;
  txtAge = ui_->txtAge;
  txtSex = ui_->txtSex;
  txtWeight = ui_->txtWeight;
  txtHeight = ui_->txtHeight;
  txtHospNum = ui_->txtHospNum;
  txtIdNum = ui_->txtIdNum;
  txtAdmDate = ui_->txtAdmDate;
  txtRoom = ui_->txtRoom;
  txtDoctor = ui_->txtDoctor;
  cmdDoctor = ui_->cmdDoctor;
  txtOrNo = ui_->txtOrNo;
  txtAmount = ui_->txtAmount;
  grdInput = ui_->grdInput;
  cmdSave = ui_->cmdSave;
  cmdClose = ui_->cmdClose;

  if (gKeyPress) gKeyPress->AllUppers(txtDoctor);
  txtDoctor->installEventFilter(this);
  grdInput->onEnterCell([this](int, int) { grdInput_EnterCell(); });
  // Only the key is passed on. The bool argument is left untouched, so a failed look-up does not
  // veto the edit; grdInput_EnterCell deals with it afterwards.
  grdInput->onValidateCell([this](int, int, const QString&, int key, bool&) { grdInput_ValidateCell(key); });
  grdInput->onAfterEdit([this](int, int) {
    dataChanged_ = true;
    cmdSave->setEnabled(true);
  });
  // F3 takes a row out: what was typed has changed.
  grdInput->onRowDeleted([this](int) { dataChanged_ = true; });
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  ui::connectHandler(cmdDoctor, &QPushButton::clicked, this, [this] { cmdDoctor_Click(); });
}

frmSendPharmacy::~frmSendPharmacy() = default;

// Clears all state first, so a patient who is not found leaves blank boxes and patientFound_
// false. Each patient type then fills the boxes from its own source.
void frmSendPharmacy::Form_Load() {
  move(0, 0);
  drugNotFound_ = false;
  dataChanged_ = false;
  patientFound_ = false;
  doctorCode_.clear();
  for (QLineEdit* box : {txtLname, txtFname, txtMname, txtBdate, txtAge, txtSex, txtWeight, txtHeight, txtHospNum, txtIdNum, txtAdmDate,
                         txtRoom, txtDoctor, txtOrNo, txtAmount})
    box->clear();
  if (PatientType == QLatin1String("I")) {
    // The test for null comes first: without the shared search object the form opens empty and a
    // save is refused.
    if (gPatientSearch && gPatientSearch->Admission->OpenAdmission(PatIdNum)) {
      const clsAdmission& a = *gPatientSearch->Admission;
      txtLname->setText(a.Patient.LastName);
      txtFname->setText(a.Patient.FirstName);
      txtMname->setText(a.Patient.MiddleName);
      txtAge->setText(a.Age);
      txtBdate->setText(a.Patient.BirthDate);
      txtSex->setText(a.Patient.Sex);
      txtHospNum->setText(a.HospitalNumber);
      txtIdNum->setText(PatIdNum);
      txtAdmDate->setText(a.AdmissionDate);
      txtRoom->setText(a.Room.Text());
      doctorCode_ = a.AttendingDoctor1.code;
      txtDoctor->setText(a.AttendingDoctor1.CompleteName);
      txtWeight->setText(a.History.Weight);
      txtHeight->setText(a.History.Height);
      patientFound_ = true;
    }
  } else if (PatientType == QLatin1String("O")) {
    db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmosearchoutpatient %1"), PatIdNum));
    if (!rs.Eof()) {
      txtIdNum->setText(PatIdNum);
      txtHospNum->setText(rs["HospNum"].Text());
      txtAdmDate->setText(rs["AdmDate"].Text());
      doctorCode_ = rs["doctorid1"].Text();
      // The visit row gives the numbers, date and doctor, while names, age and sex come from the
      // patient master. patientFound_ rests on the visit row alone.
      if (gPatientSearch && gPatientSearch->PatientMaster->LoadPatient(rs["HospNum"].Text())) {
        const clsPatientMaster& m = *gPatientSearch->PatientMaster;
        txtLname->setText(m.LastName);
        txtFname->setText(m.FirstName);
        txtMname->setText(m.MiddleName);
        txtAge->setText(m.Age);
        txtSex->setText(m.Sex);
        txtBdate->setText(m.BirthDate);
      }
      txtRoom->setText(QStringLiteral("OPD"));
      patientFound_ = true;
    }
    rs.Close();
  } else if (PatientType == QLatin1String("W")) {
    db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmosearchcashpatient %1"), PatIdNum));
    if (!rs.Eof()) {
      txtIdNum->setText(PatIdNum);
      txtHospNum->setText(rs["HospNum"].Text());
      // This branch reads no admission date from the record, so today's date by the workstation
      // clock is shown in the locale's short format.
      txtAdmDate->setText(QLocale().toString(clk::workstationNow().date(), QLocale::ShortFormat));
      txtLname->setText(rs["LastName"].Text());
      txtFname->setText(rs["FirstName"].Text());
      txtMname->setText(rs["MiddleName"].Text());
      txtAge->setText(rs["Age"].Text());
      txtSex->setText(rs["Sex"].Text());
      txtBdate->setText(rs["BirthDate"].Text());
      txtRoom->setText(QStringLiteral("OPD"));
      patientFound_ = true;
    }
    rs.Close();
  }
  log("Open Send Request to Pharmacy Form; ");
  Initialize_TableInput();
  // Save stays off until an edit or an Enter in the code column turns it on.
  cmdSave->setEnabled(false);
}

void frmSendPharmacy::Form_Activate() {
  if (grdInput->isVisible()) grdInput->setFocus();
}

void frmSendPharmacy::Initialize_TableInput() {
  // The grid shrinks to its heading row before the columns are set, then grows by one entry row,
  // which is blanked cell by cell.
  grdInput->setRows(1);
  grdInput->setCols(7);
  grdInput->setRows(2);
  for (int c = 0; c < grdInput->Cols(); ++c) grdInput->setTextMatrix(1, c, QString());
  // The last column keeps each row's generic flag: rows may come from either look-up.
  // The code column is a little wider than the old screen had it, so that its heading shows whole.
  grdInput->setColWidths({400, 1150, 3000, 1500, 1000, 2000, 0});
  const char* headers[] = {"", "Exam Code", "Examimantion Description", "Dosage", "Quantity", "Remark", "Generic"};
  for (int c = 1; c < 7; ++c) grdInput->setTextMatrix(0, c, QString::fromLatin1(headers[c]));
  grdInput->setColEditor(kQuantity, ui::ChargeGrid::Number);
  grdInput->setColLocked(0, true);
  // Description and generic flag are written by Search_Drug and have to match the code beside
  // them, so the user cannot type in either.
  grdInput->setColLocked(kDescription, true);
  grdInput->setColLocked(kGeneric, true);
  grdInput->setRow(1);
  grdInput->setCol(kCode);
}

// Shows the list for the typed text and writes code, description and generic flag into the current
// row. On failure the row's cells are left alone and only drugNotFound_ is raised.
void frmSendPharmacy::Search_Drug(const QString& SearchText) {
  const int row = grdInput->Row();
  // The list shows the stock of a location: these are the pharmacy's medicines.
  const QString code = gDrugList ? gDrugList->ShowList(SearchText, false, QStringLiteral("20")) : QString();
  // The look-up follows the list the main window made: a list by brand stays one.
  const bool generic = gDrugList && gDrugList->generic;
  if (generic) {
    // The generic search gets the code's leading number as a whole number, while the cell below
    // keeps the code as the list returned it.
    if (!gDrug->Drug->generic.Search(QString::number(qlonglong(db::LeadingNumber(code))))) {
      drugNotFound_ = true;
      return;
    }
    grdInput->setTextMatrix(row, kCode, code);
    grdInput->setTextMatrix(row, kDescription, gDrug->Drug->generic.GenericName);
    grdInput->setTextMatrix(row, kGeneric, QStringLiteral("1"));
  } else {
    // A null gDrugList also ends here, since it gives an empty code and generic false.
    if (code.isEmpty() || !gDrug->Drug->SearchDrug(code)) {
      drugNotFound_ = true;
      return;
    }
    grdInput->setTextMatrix(row, kCode, gDrug->Drug->DrugCode);
    grdInput->setTextMatrix(row, kDescription, gDrug->Drug->DrugName);
    grdInput->setTextMatrix(row, kGeneric, QStringLiteral("0"));
  }
  // Lowered before the column moves, so that a cell entry caused by the move does not send the
  // user back to the code.
  drugNotFound_ = false;
  grdInput->setCol(kDescription);
}

void frmSendPharmacy::grdInput_EnterCell() {
  if (drugNotFound_) {
    // The flag works once: it is lowered before setCol, so an entry caused by that move finds it
    // down.
    drugNotFound_ = false;
    grdInput->setCol(kCode);
  }
}

void frmSendPharmacy::grdInput_ValidateCell(int key) {
  // 13 is Enter. Leaving a cell with another key keeps the typed text and runs no look-up.
  if (key != 13) return;
  const int col = grdInput->Col();
  if (col == kCode) {
    Search_Drug(grdInput->TextMatrix(grdInput->Row(), kCode));
    cmdSave->setEnabled(true);
  } else if (col == kDosage) {
    lookUpDosage();
  }
}

// Listing 16 takes a dosage code at once and lists the dosages for any other text.
void frmSendPharmacy::lookUpDosage() {
  const int row = grdInput->Row();
  gCodeSearch->SearchMode = true;
  if (!gCodeSearch->SearchListing(grdInput->TextMatrix(row, kDosage), clsCodeSearch::kDosageListing)) return;
  const clsDosageRecord& dosage = gCodeSearch->DosageRecord;
  // An empty result code leaves both the typed dosage and the quantity as they were.
  if (dosage.ResultCode.isEmpty()) return;
  grdInput->setTextMatrix(row, kDosage, dosage.ResultCode);
  // The dosage's Frequency replaces a quantity typed earlier in this row.
  grdInput->setTextMatrix(row, kQuantity, dosage.Frequency);
}

// Puts the doctor found into the box as "Last,First Middle" and keeps the code. The save sends
// doctorCode_, not the box text, so the two are set together, and a failed search changes neither.
bool frmSendPharmacy::lookUpDoctor(const QString& text) {
  if (!gCodeSearch->SearchListing(text, clsCodeSearch::kDoctorListing)) return false;
  const clsDoctorRecord& doctor = gCodeSearch->DoctorRecord;
  txtDoctor->setText(doctor.LastName + QLatin1Char(',') + doctor.FirstName + QLatin1Char(' ') + doctor.MiddleName);
  doctorCode_ = doctor.ResultCode;
  return true;
}

void frmSendPharmacy::cmdDoctor_Click() { lookUpDoctor(txtDoctor->text()); }

bool frmSendPharmacy::eventFilter(QObject* watched, QEvent* event) {
  // Keys without printable text, such as Backspace or the arrows, start no look-up.
  if (watched == txtDoctor && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Every key that types runs the look-up on the text as it stood; the key still reaches the box.
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) ui::RunHandler([this] { lookUpDoctor(txtDoctor->text()); });
  }
  return ui::Form::eventFilter(watched, event);
}

bool frmSendPharmacy::Save_PharmacyRequest() {
  const QString failed = QStringLiteral("Data Not Successfully Saved.");
  std::vector<Line> lines;
  for (int r = 1; r < grdInput->Rows(); ++r) {
    Line l{grdInput->TextMatrix(r, kCode), grdInput->TextMatrix(r, kDescription), grdInput->TextMatrix(r, kDosage),
           grdInput->TextMatrix(r, kQuantity), grdInput->TextMatrix(r, kRemark), grdInput->TextMatrix(r, kGeneric)};
    // The first row without a code ends the list: with codes in rows 1, 2 and 4, only rows 1 and 2
    // are sent.
    if (l.code.isEmpty()) break;
    lines.push_back(l);
  }
  // A save that would write nothing, or write under no patient, is no save.
  if (PatientType != QLatin1String("I") || !patientFound_ || lines.empty()) {
    ui::MsgBox(failed, ui::vbOKOnly, QStringLiteral("Warning"));
    return false;
  }
  db::Connection& conn = CurrentUserConnection();
  const QString user = gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // All rows share this transaction, so an exception at row 3 also takes back rows 1 and 2.
  conn.BeginTrans();
  try {
    for (const Line& l : lines) {
      bool number = false;
      // Blank text or "2x" fails here and aborts the save, while "2.50" passes and is sent as
      // "2.5".
      const double quantity = l.quantity.trimmed().toDouble(&number);
      if (!number) throw db::DbError(QStringLiteral("The quantity of %1 is not a number.").arg(l.code));
      const QString qty = QString::number(quantity, 'g', 15);
      const QString refNum = posting::NextPharmacySlip(conn);
      const QString generic = l.generic == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
      // Arguments go by position. Both procedures take these six and then five of their own, in
      // different orders: the first has the doctor's code before the user, the second has the
      // description last.
      QStringList common{txtHospNum->text(), txtIdNum->text(), QStringLiteral("I"), l.code, qty, l.dosage};
      QStringList communication = common;
      communication << doctorCode_ << user << refNum << l.remark << generic;
      QStringList logBook = common;
      logBook << user << refNum << l.remark << generic << l.description;
      auto call = [&](const char* procedure, const QStringList& args) {
        conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..") + QLatin1String(procedure), args));
      };
      call("sp_pulmophaddnursecommunication", communication);
      call("sp_pulmophaddnurselogbook", logBook);
    }
    conn.CommitTrans();
  } catch (const std::exception& e) {
    // The rollback and the cursor come before the message, so no transaction stays open while the
    // user reads it.
    conn.RollbackTrans();
    QApplication::restoreOverrideCursor();
    posting::TellSaveFailure(failed + QStringLiteral("\r\n"), QString::fromUtf8(e.what()), e,
                             QStringLiteral("the pharmacy request entry of admission ") + txtIdNum->text().trimmed(), ui::vbOKOnly, QStringLiteral("Warning"));
    return false;
  }
  QApplication::restoreOverrideCursor();
  ui::MsgBox(QStringLiteral("Data Successfully Saved!"), ui::vbOKOnly, kMessage);
  // Cleared so that the Unload that follows a good save does not ask for confirmation.
  dataChanged_ = false;
  return true;
}

void frmSendPharmacy::cmdSave_Click() {
  log("Click Save; ");
  // A failed save keeps the form and its rows, so that the user can mend them and save again.
  if (Save_PharmacyRequest()) Unload();
}

void frmSendPharmacy::cmdClose_Click() {
  log("Click Exit; ");
  Unload();
}

// Asks only when something was changed; answering No sets cancel, which keeps the form open.
void frmSendPharmacy::Form_Unload(bool& cancel) {
  if (!dataChanged_) return;
  cancel = ui::MsgBox(QStringLiteral("Are you sure you want to exit?"), ui::vbYesNo | ui::vbQuestion, kMessage) == ui::vbNo;
  log("Exit Send Request to Pharmacy Form; ");
}

KAVDELL_REGISTER_FORM(frmSendPharmacy)
