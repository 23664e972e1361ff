/*
 * Finds the patient an assessment belongs to and opens the cash request form with that patient and
 * the assessed exams filled in. A walk-in search lists matches in grdOutPatient and waits for
 * cmdDisplay_Click, while an in-patient or out-patient search gets one record from gExamSearch and
 * hands it over at once. Both paths load the request form, fill its controls by name, call
 * writeExams, unload this window and then show the form modally. The assessment number is read
 * from txtAssessNum, so it has to be in place before either hand-over.
 */
#include "patients/frmCashPatient.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clsLoadExam.h"
#include "core/globals.h"
#include "platform/ui/hand_over.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "patients/frmAddWalkIn.h"
#include "platform/ui/grid_binding.h"
#include "components/sivrane.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace {

const QString kRequestForm = QStringLiteral("frmOutPatient");

void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

QLineEdit* box(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// A negative index checks nothing and leaves the request form's options as they are, which is how
// callers pass an unreadable code. The property is set by name because the control is known here
// only as a QWidget.
void check(const ui::Form& form, const char* name, int index) {
  if (index < 0) return;
  if (QWidget* option = patients::FormControl(form, QString::fromLatin1(name), index)) option->setProperty("checked", true);
}

}  // namespace

frmCashPatient::frmCashPatient() : ui::Form(QStringLiteral("frmCashPatient")) {
  setWindowTitle(QStringLiteral("Cash Patient Listing"));
  auto* layout = new QVBoxLayout(this);
  lblPatientName = new QLabel(this);
  lblPatientName->setObjectName(QStringLiteral("lblPatientName"));
  QFont bold = lblPatientName->font();
  bold.setBold(true);
  lblPatientName->setFont(bold);
  layout->addWidget(lblPatientName);

  auto* item = new QGridLayout;
  txtAssessNum = box(this, "txtAssessNum");
  txtItemID = box(this, "txtItemID");
  txtDescription = box(this, "txtDescription");
  txtAmount = box(this, "txtAmount");
  const char* captions[] = {"Assessment No.", "Item Code", "Description", "Amount"};
  QLineEdit* boxes[] = {txtAssessNum, txtItemID, txtDescription, txtAmount};
  for (int i = 0; i < 4; ++i) {
    item->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), 0, i);
    boxes[i]->setReadOnly(true);
    item->addWidget(boxes[i], 1, i);
  }
  item->setColumnStretch(2, 1);
  layout->addLayout(item);

  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("Name"), this));
  txtName = box(this, "txtName");
  search->addWidget(txtName, 1);
  cboSearchBy = new QComboBox(this);
  cboSearchBy->setObjectName(QStringLiteral("cboSearchBy"));
  // walkIn() and cmdSearch_Click compare these texts and Form_Load selects position 1, so a change
  // of wording or order has to be made there too.
  cboSearchBy->addItems({QStringLiteral("Out-Patient"), QStringLiteral("Walk In"), QStringLiteral("In-Patient")});
  search->addWidget(cboSearchBy);
  cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  search->addWidget(cmdSearch);
  layout->addLayout(search);

  grdOutPatient = new ui::FlexGrid(this);
  grdOutPatient->setObjectName(QStringLiteral("grdOutPatient"));
  layout->addWidget(grdOutPatient, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);
  cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
  cmdAddNew = new QPushButton(QStringLiteral("&Add Walk-In Patient"), this);
  cmdAddNew->setObjectName(QStringLiteral("cmdAddNew"));
  cmdClose = new QPushButton(QStringLiteral("&Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  for (QPushButton* b : {cmdSearch, cmdDisplay, cmdAddNew, cmdClose}) b->setAutoDefault(false);
  buttons->addWidget(cmdDisplay);
  buttons->addWidget(cmdAddNew);
  buttons->addWidget(cmdClose);
  layout->addLayout(buttons);
  resize(820, 480);

  patients::AllUppers(txtName);
  txtName->installEventFilter(this);
  ui::connectHandler(cboSearchBy, &QComboBox::currentIndexChanged, this, [this] { cmdAddNew->setEnabled(walkIn()); });
  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
  ui::connectHandler(cmdDisplay, &QPushButton::clicked, this, [this] { cmdDisplay_Click(); });
  ui::connectHandler(grdOutPatient, &QTableWidget::cellDoubleClicked, this, [this] { cmdDisplay_Click(); });
  ui::connectHandler(cmdAddNew, &QPushButton::clicked, this, [this] { cmdAddNew_Click(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

bool frmCashPatient::walkIn() const { return cboSearchBy->currentText() == QLatin1String("Walk In"); }

void frmCashPatient::Form_Load() {
  // Walk In must be selected before the search at the end: the other two choices would hand over
  // and unload while the window is still loading, before the opener has filled txtAssessNum.
  cboSearchBy->setCurrentIndex(1);
  // Set directly because selecting the index that is already current emits no signal.
  cmdAddNew->setEnabled(true);
  lblPatientName->setText(PatientName.trimmed());
  // The search name is the part before the comma: in "SMITH, ANNA" the comma is at 5 and left(5)
  // gives "SMITH". Without a comma the search runs with an empty name.
  const int comma = PatientName.indexOf(QLatin1Char(','));
  txtName->setText(comma < 0 ? QString() : PatientName.left(comma));
  log("Open Cash Patient Listing Form; ");
  cmdSearch_Click();
}

void frmCashPatient::cmdSearch_Click() {
  if (walkIn()) {
    // The grid lets go of the earlier result before the connection runs the next statement. The
    // FetchLater object has to be created before Execute so that it is in force during the call.
    ui::ReleaseRecordset(*grdOutPatient);
    db::Connection& conn = CurrentUserConnection();
    db::FetchLater later(conn, ui::kFirstRows);
    db::Recordset rs = conn.Execute(db::Sql(QStringLiteral("Clinical_Area..spPulmo_CashPatient %1"), txtName->text()));
    ui::BindRecordset(*grdOutPatient, rs);
    return;
  }
  const bool inpatient = cboSearchBy->currentText() == QLatin1String("In-Patient");
  if (!gExamSearch) throw db::DbError(QStringLiteral("The patient listing is not available"));
  if (!gExamSearch->PatientListing(txtName->text(), inpatient ? clsSivrane::kInpatients : clsSivrane::kOutpatients, true)) return;
  handOverListed(inpatient ? gExamSearch->Inpatient : gExamSearch->Outpatient, inpatient);
}

void frmCashPatient::handOverListed(const clsListedPatient& p, bool inpatient) {
  if (!ui::FormAvailable(kRequestForm)) return;
  ui::Form& request = *ui::formByName(kRequestForm);
  // Loaded before it is filled, so that nothing the loading sets up can overwrite the patient's
  // values.
  request.Load();
  const std::pair<const char*, QString> fields[] = {
      {"txtHospNo", p.HospitalNumber}, {"txtOPDNo", p.IdNumber},       {"txtRoomNo", inpatient ? p.RoomID : QStringLiteral("OPD")},
      {"txtSname", p.LastName},        {"txtFname", p.FirstName},      {"txtMname", p.MiddleName},
      {"txtBirth", p.BirthDate},       {"txtAge", p.Age},              {"txtHouse", p.HouseStreet},
      {"txtBarangay", p.Barangay},     {"txtTown", p.Town + QStringLiteral(", ") + p.Province}};
  for (const auto& [name, value] : fields) patients::SetControlText(request, QString::fromLatin1(name), value);
  if (inpatient) {
    patients::SetControlText(request, QStringLiteral("txtDoctor"), p.DoctorName);
    patients::SetControlText(request, QStringLiteral("txtDoctorID"), p.DoctorID);
  }
  check(request, "optSex", p.Sex == QLatin1String("M") ? 0 : 1);
  bool known = false;
  // toInt() sets known to false for an empty or non-numeric status, which becomes -1 and checks
  // nothing; "2" checks the option at index 2.
  const int civil = p.CivilStatus.toInt(&known);
  check(request, "optCivil", known ? civil : -1);
  writeExams(request, inpatient, !inpatient);
  Unload();
  request.ShowModal();
}

// Without an assessment number only the request flags are set. outpatientRecord is true only for a
// listed out-patient; a walk-in passes false for both arguments.
void frmCashPatient::writeExams(ui::Form& request, bool inpatient, bool outpatientRecord) {
  const QString assessment = txtAssessNum->text();
  if (!assessment.isEmpty()) {
    patients::SetControlText(request, QStringLiteral("txtOrNo"), assessment);
    // Called by name because the form is known only as ui::Form, and before the grid is filled so
    // that it cannot undo the rows written below.
    if (inpatient) QMetaObject::invokeMethod(&request, "InitTable");
    db::Recordset rs =
        CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_ListOutExams %1"), assessment));
    if (auto* grid = qobject_cast<ui::FlexGrid*>(patients::FormControl(request, QStringLiteral("grdTable")))) {
      // Makes one row per exam below the fixed rows: with one fixed row and 3 exams the grid gets
      // 4 rows, and the loop fills 1 to 3. Starting at r = 1 relies on there being one fixed row.
      grid->setRows(grid->FixedRows() + rs.RecordCount());
      // Columns up to 7 are written, so eight are needed; a wider grid is left alone.
      if (grid->Cols() < 8) grid->setCols(8);
      for (int r = 1; !rs.Eof(); rs.MoveNext(), ++r) {
        const QString code = rs["Code"].Text();
        gLoadExam().LoadExam(code);
        grid->setTextMatrix(r, 1, gDeptCode);
        grid->setTextMatrix(r, 2, code);
        grid->setTextMatrix(r, 3, rs["Description"].Text());
        grid->setTextMatrix(r, 4, db::FixedText(db::Number(rs["Price"].Value()), 2));
        grid->setTextMatrix(r, 5, rs["Quantity"].Text());
        grid->setTextMatrix(r, 6, db::FixedText(db::Number(rs["Amount"].Value()), 2));
        grid->setTextMatrix(r, 7, gLoadExam().Found() ? gLoadExam().Classification() : QString());
      }
    }
  }
  // In-patients and walk-ins get NursingRequest false; for a listed out-patient the form keeps the
  // value it has.
  if (!outpatientRecord) request.setProperty("NursingRequest", false);
  request.setProperty("CashRequest", true);
}

void frmCashPatient::cmdDisplay_Click() {
  if (!walkIn()) return;
  const int row = grdOutPatient->Row();
  // The conditions are tested left to right, so the cell is read only when there is a row below
  // the heading and a column 1. An empty cell there means the row holds no patient.
  if (grdOutPatient->Rows() <= 1 || grdOutPatient->Cols() < 2 || grdOutPatient->TextMatrix(row, 1).isEmpty()) {
    ui::MsgBox(QStringLiteral("Select a name first!"), ui::vbExclamation, QStringLiteral("Outpatient Listing"));
    return;
  }
  if (!ui::FormAvailable(kRequestForm)) return;
  ui::Form& request = *ui::formByName(kRequestForm);
  request.Load();
  // A column the result does not have reads as empty, so a shorter result gives blank fields and
  // not an access past the grid.
  auto cell = [&](int column) { return column < grdOutPatient->Cols() ? grdOutPatient->TextMatrix(row, column) : QString(); };
  const auto birth = db::ParseDateText(cell(6));
  const std::pair<const char*, QString> fields[] = {
      {"txtHospNo", cell(1)}, {"txtOPDNo", cell(2)}, {"txtRoomNo", QStringLiteral("OPD")}, {"txtSname", cell(3)},
      {"txtFname", cell(4)},  {"txtMname", cell(5)}, {"txtBirth", birth ? db::UsDateText(birth->date()) : QString()},
      {"txtAge", cell(7)},    {"txtHouse", cell(10)}, {"txtBarangay", cell(11)}, {"txtTown", cell(12)}};
  for (const auto& [name, value] : fields) patients::SetControlText(request, QString::fromLatin1(name), value);
  check(request, "optSex", cell(8) == QLatin1String("M") ? 0 : 1);
  bool known = false;
  const int civil = cell(9).toInt(&known);
  // Only 0 to 5 name an option; a status of 7 becomes -1 and checks nothing.
  check(request, "optCivil", known && civil >= 0 && civil <= 5 ? civil : -1);
  writeExams(request, false, false);
  log("Click Display and Exit Cash Patient Listing Form; ");
  Unload();
  request.ShowModal();
}

void frmCashPatient::cmdAddNew_Click() {
  auto& walkInForm = ui::form<frmAddWalkIn>();
  walkInForm.ShowModal();
  // The add form is modal, so NewEntry is settled once ShowModal() returns. The list is then read
  // again for the name still in txtName.
  if (walkInForm.NewEntry) cmdSearch_Click();
}

void frmCashPatient::cmdClose_Click() {
  log("Exit Cash Patient Listing Form; ");
  Unload();
}

void frmCashPatient::Form_Unload(bool&) { log("Exit Cash Patient Listing Form; "); }

bool frmCashPatient::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtName && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The search can throw, so it goes through RunHandler. Returning true keeps Enter from
      // reaching the box as well.
      ui::RunHandler([this] { cmdSearch_Click(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmCashPatient)
