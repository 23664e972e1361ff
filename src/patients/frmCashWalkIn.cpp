/*
 * Lists cash patients by name and copies the chosen one into the assessment form, frmAssessment.
 * Form_Load takes its search text from gCashSearchText, which then follows the box, while
 * gCashSearchKey keeps the text last searched for. cmdOK_Click takes the number in the current
 * row, tells admissions from visits by whether it is numeric, lets only patients on a cash basis
 * through, and sets room class and room before unloading. The assessment form has to be available
 * already, as it is filled here but not shown.
 */
#include "patients/frmCashWalkIn.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/globals.h"
#include "patients/form_helpers.h"
#include "patients/patient_globals.h"
#include "components/patient_search.h"
#include "platform/db/connection.h"
#include "platform/db/conversions.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmCashWalkIn.h"
#include "platform/db/statement.h"

namespace {
// Grid positions of the patient list's columns. They follow the column order of the stored
// procedure's result, so a change there has to be made here too.
enum Column { kHospNum = 1, kIdNum = 2, kLastName = 3, kFirstName = 4, kMiddleName = 5, kDoctorID = 7, kDoctor = 8 };

// Widths apply from column 0; those beyond the last column are dropped, and columns without a
// width keep theirs.
void setWidths(ui::FlexGrid& grid, std::initializer_list<int> widths) {
  int c = 0;
  for (int w : widths)
    if (c < grid.Cols()) grid.setColWidth(c++, w);
}
}  // namespace

frmCashWalkIn::frmCashWalkIn() : ui::Form(QStringLiteral("frmCashWalkIn")), ui_(std::make_unique<Ui::frmCashWalkIn>()) {
  ui_->setupUi(this);
  // The member pointers refer to widgets that setupUi() has just created, so nothing may use them
  // before that call.
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  txtCash = ui_->txtCash;
  cmdSearch = ui_->cmdSearch;
  MSHflexCash = ui_->MSHflexCash;
  cmdOK = ui_->cmdOK;
  cmdCancel = ui_->cmdCancel;
  cmdRegister = ui_->cmdRegister;

  patients::AllUppers(txtCash);
  txtCash->installEventFilter(this);
  MSHflexCash->installEventFilter(this);
  // What a later search looks for is the box as it stands.
  connect(txtCash, &QLineEdit::textChanged, this, [](const QString& text) { gCashSearchText = text; });
  ui::connectHandler(cmdSearch, &QToolButton::clicked, this, &frmCashWalkIn::cmdSearch_Click);
  ui::connectHandler(MSHflexCash, &ui::FlexGrid::rowChosen, this, &frmCashWalkIn::cmdOK_Click);
  ui::connectHandler(cmdOK, &QPushButton::clicked, this, &frmCashWalkIn::cmdOK_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmCashWalkIn::cmdCancel_Click);
  setCancelButton(cmdCancel);
}

// Defined here because deleting the unique_ptr needs the full Ui::frmCashWalkIn type, which the
// generated header above supplies.
frmCashWalkIn::~frmCashWalkIn() = default;

db::Recordset frmCashWalkIn::PatientList(const QString& Name) {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  return gConn->Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_Get_PulmoCashPatient %1"), Name.trimmed()));
}

void frmCashWalkIn::Form_Load() {
  MSHflexCash->setEnabled(true);
  MSHflexCash->Clear();
  MSHflexCash->setRows(2);
  MSHflexCash->setCols(6);
  const char* headings[] = {"", "HOSP. #", "LAST NAME     ", "FIRST NAME     ", "MIDDLE NAME     ", "ADM. DATE "};
  for (int c = 0; c < 6; ++c) MSHflexCash->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
  setWidths(*MSHflexCash, {1, 1200, 1000, 1800, 1800, 1800});
  // The opener's text shows in the box, and is what the search looks for.
  const QString text = gCashSearchText;
  txtCash->setText(text);
  ui::RunHandler([this] { cmdSearch_Click(); });
}

void frmCashWalkIn::cmdSearch_Click() {
  gCashSearchText = txtCash->text();
  gCashSearchKey = gCashSearchText;
  ui::ReleaseRecordset(*MSHflexCash);
  db::FetchLater later(*gConn, ui::kFirstRows);
  db::Recordset rs = PatientList(gCashSearchKey);
  const int rows = ui::BindRecordset(*MSHflexCash, rs);
  setWidths(*MSHflexCash, {1, 1000, 900, 1600, 1600, 1400, 2100, 900, 2200});
  // An empty result still gets one blank row under the heading, and OK on it does nothing because
  // cmdOK_Click finds no number. Otherwise the first patient is selected, so Enter in the list can
  // take it at once.
  if (rows == 0) {
    MSHflexCash->setRows(2);
    MSHflexCash->setEnabled(false);
  } else {
    MSHflexCash->setEnabled(true);
    MSHflexCash->setRow(1);
  }
  cmdRegister->setEnabled(false);
}

// found is false when no record has the number, and the result then says nothing about payment. An
// admission counts as cash when okeykvd is false, a visit when Accountnum is numeric.
bool frmCashWalkIn::onCashBasis(const QString& number, bool admission, bool& found) {
  db::Connection& conn = CurrentUserConnection();
  if (admission) {
    db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("Select top 1 * from patient_data..tbPatient2 where Idnum = %1"), number));
    found = !rs.Eof();
    return found && !db::Bool(rs["okeykvd"].Value());
  }
  db::Recordset rs =
      conn.Execute(db::Sql(QStringLiteral("Select Isnumeric(Accountnum) AS NumericAccount from patient_data..tbOUtPatient2 where Idnum = %1"), number));
  found = !rs.Eof();
  return found && db::Number(rs[0].Value()) != 0;
}

void frmCashWalkIn::cmdOK_Click() {
  const int row = MSHflexCash->Row();
  const QString number = MSHflexCash->TextMatrix(row, kIdNum).trimmed();
  if (number.isEmpty()) return;
  m_idNum = number;
  // A numeric number is looked up among admissions, anything else among visits: "12345" goes to
  // tbPatient2, "12345B" to tbOUtPatient2.
  const bool admission = db::IsNumericText(number);
  bool found = false;
  const bool cash = onCashBasis(number, admission, found);
  // Tested before cash, or a number without a record would bring up the message about cash basis.
  if (!found) return;
  if (!cash) {
    ui::MsgBox(QStringLiteral("Patient is not Under Cash Basis. Use Post Charges Option."), ui::vbInformation,
               QStringLiteral("Message Alert"));
    return;
  }
  ui::Form* assessment = ui::formByName(QStringLiteral("frmAssessment"));
  if (!assessment) {
    ui::NotAvailableYet(QStringLiteral("frmAssessment"));
    return;
  }
  const auto cell = [&](int col) { return MSHflexCash->TextMatrix(row, col); };
  const auto put = [&](const char* box, const QString& text) { patients::SetControlText(*assessment, QString::fromLatin1(box), text); };
  put("txtSname", cell(kLastName));
  put("txtFname", cell(kFirstName));
  put("txtMname", cell(kMiddleName));
  put("txtHospNum", cell(kHospNum));
  put("txtIdNum", cell(kIdNum));
  if (QWidget* sname = patients::FormControl(*assessment, QStringLiteral("txtSname"))) sname->setProperty("readOnly", true);
  for (const char* button : {"cmdSave", "cmdPrint", "cmdClose"})
    if (QWidget* b = patients::FormControl(*assessment, QString::fromLatin1(button))) b->setEnabled(true);

  // A visit, or a number no admission answers to, is priced as class A without a room.
  gRoomClassID = QStringLiteral("A");
  // Cleared along with the default class so that a visit does not carry over the room of an
  // admission chosen earlier.
  m_roomID.clear();
  if (admission && gPatientSearch && gPatientSearch->ValidateAdmission(number)) {
    // Admission is read only after ValidateAdmission() has accepted the number; otherwise the
    // defaults above stand.
    gRoomClassID = gPatientSearch->Admission->Room.RoomClassID;
    m_roomID = gPatientSearch->Admission->Room.RoomID;
  }
  put("txtRoomClassID", gRoomClassID);
  put("txtRoomID", m_roomID);
  // A visit leaves the doctor boxes of the assessment form as they are.
  if (admission) {
    put("txtDoctorID", cell(kDoctorID));
    put("txtDoctor", cell(kDoctor));
  }
  Unload();
}

void frmCashWalkIn::cmdCancel_Click() { Unload(); }

// Keys handled here return true, so the box or the grid does not act on them as well. isPrint()
// lets letters, digits and Space through but not Tab or Escape, whose text is a control character.
bool frmCashWalkIn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == txtCash && enter) {
      ui::RunHandler([this] { cmdSearch_Click(); });
      return true;
    }
    // Any character typed in the list takes the row; arrows, page keys and Tab move as usual.
    if (watched == MSHflexCash && (enter || (!key->text().isEmpty() && key->text().at(0).isPrint()))) {
      ui::RunHandler([this] { cmdOK_Click(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmCashWalkIn)
