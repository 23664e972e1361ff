#include "inpatient_requests/frmRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/charge_rule.h"
#include "core/clsRevenueCode.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "core/rate_lookups.h"
#include "core/request_posting.h"
#include "core/validation_globals.h"
#include "inpatient_requests/frmCommunication.h"
#include "inpatient_requests/holiday_marquee.h"
#include "inpatient_requests/request_header.h"
#include "inpatient_requests/requesting_doctor.h"
#include "inpatient_requests/request_lines.h"
#include "ui_frmRequest.h"
#include <stdexcept>
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "platform/components/key_press.h"
#include "components/patient.h"
#include "components/patient_search.h"
#include "platform/db/conversions.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmRequest)

namespace {

using C = RequestLines;
const QString kMessage = QStringLiteral("Message");
const QStringList kTypes = {QStringLiteral("ROUTINE"), QStringLiteral("STAT")};

void log(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }


// VB's "##,###.00": digit groups, two decimals, and no leading zero (0 shows as ".00").
QString hashMoney(const db::Currency& value) {
  QString s = value.round(2).toGroupedString(2);
  if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
  if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
  return s;
}

}  // namespace

frmRequest::frmRequest()
    : frmRequest(QStringLiteral("frmRequest"), [](QDialog* form) {
        Ui::frmRequest layout;
        layout.setupUi(form);
      }) {}

namespace {

// A control of the laid-out form by its name (the first of the names that exists).
template <class T>
T* control(QObject& form, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (T* w = form.findChild<T*>(QLatin1String(name))) return w;
  throw std::logic_error(std::string("the request form's layout has no ") + *names.begin());
}

}  // namespace

frmRequest::frmRequest(const QString& formName, const std::function<void(QDialog*)>& layOut) : Form(formName) {
  layOut(this);
  const auto box = [this](const char* name) { return control<QLineEdit>(*this, {name}); };
  const auto label = [this](std::initializer_list<const char*> names) { return control<QLabel>(*this, names); };
  txtLname = box("txtLname");
  txtFname = box("txtFname");
  txtMname = box("txtMname");
  txtBdate = box("txtBdate");
  txtAge = box("txtAge");
  txtSex = box("txtSex");
  txtHeight = box("txtHeight");
  txtWeight = box("txtWeight");
  txtBloodType = box("txtBloodType");
  txtHospNum = box("txtHospNum");
  txtIdNum = box("txtIdNum");
  txtAdmDate = box("txtAdmDate");
  txtRoom = box("txtRoom");
  txtCompany = box("txtCompany");
  txtDoctorID = box("txtDoctorID");
  txtDoctor = box("txtDoctor");
  txtOrNo = box("txtOrNo");
  txtAmount = box("txtAmount");
  txtGross = box("txtGross");
  lblOrNo = label({"lblOrNo", "lblOrNum"});
  lblAmount = label({"lblAmount"});
  lblCorvida = label({"lblCorvida"});
  lblCS = label({"lblCS"});
  lblPH = label({"lblPH"});
  lblHoliday = label({"lblHoliday"});
  grdInput = control<ui::ChargeGrid>(*this, {"grdInput"});
  pctMarkup = control<QFrame>(*this, {"pctMarkup"});
  grdMarkup = control<ui::FlexGrid>(*this, {"grdMarkup"});
  ToolbarButton1 = control<QToolButton>(*this, {"ToolbarButton1"});
  chkStat = control<QCheckBox>(*this, {"chkStat"});
  chkHoliday = control<QCheckBox>(*this, {"chkHoliday"});
  chkStatFee = control<QCheckBox>(*this, {"chkStatFee"});
  cmdSave = control<QPushButton>(*this, {"cmdSave"});
  cmdSavePrint = control<QPushButton>(*this, {"cmdSavePrint"});
  cmdClose = control<QPushButton>(*this, {"cmdClose"});
  cmdPrecaution = control<QPushButton>(*this, {"cmdPrecaution"});
  cmdDoctor = control<QPushButton>(*this, {"cmdDoctor"});
  cmdViewCDF = control<QPushButton>(*this, {"cmdViewCDF", "cmdCDF"});

  auto timer = [this](const char* name, int interval) {
    auto* t = new QTimer(this);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
  };
  Timer1 = timer("Timer1", 1000);
  Timer2 = new HolidayMarquee(this, lblHoliday);
  Timer3 = timer("Timer3", 50);
  ui::connectHandler(Timer1, &QTimer::timeout, this, &frmRequest::Timer1_Timer);
  ui::connectHandler(Timer3, &QTimer::timeout, this, &frmRequest::Timer3_Timer);

  m_lines = std::make_unique<RequestLines>(*grdInput);
  m_lines->txtIdNum = txtIdNum;
  m_lines->txtHospNum = txtHospNum;
  m_lines->txtRoom = txtRoom;
  m_lines->txtGross = txtGross;
  m_lines->lblHoliday = lblHoliday;
  m_lines->pctMarkup = pctMarkup;
  m_lines->Timer2 = Timer2;

  grdInput->onEnterCell([this](int, int) { grdInput_EnterCell(); });
  grdInput->onChange([this](int, int, const QString&) { grdInput_Change(); });
  grdInput->onValidateCell([this](int, int, const QString&, int key, bool&) { grdInput_ValidateCell(key); });
  grdInput->onAfterEdit([this](int, int col) { grdInput_AfterEdit(col); });
  grdInput->onRowDeleted([this](int row) {
    if (row < int(m_facts.size())) m_facts.erase(m_facts.begin() + row);
    if (row < NurseRequestNums.size()) NurseRequestNums.removeAt(row);
    HasPendingLines = true;
    refreshGross();
  });

  // A value set by code runs the box's handling as a click does; the same value runs nothing.
  ui::connectHandler(chkStat, &QCheckBox::toggled, this, &frmRequest::chkStat_Click);
  ui::connectHandler(chkHoliday, &QCheckBox::toggled, this, &frmRequest::chkHoliday_Click);
  ui::connectHandler(chkStatFee, &QCheckBox::toggled, this, &frmRequest::chkStatFee_Click);
  ui::connectHandler(grdMarkup, &QTableWidget::cellClicked, this, &frmRequest::grdMarkup_Click);
  ui::connectHandler(grdMarkup, &ui::FlexGrid::rowChosen, this, &frmRequest::grdMarkup_Click);
  ui::connectHandler(ToolbarButton1, &QToolButton::clicked, this, &frmRequest::ToolbarButton1_Click);
  ui::connectHandler(cmdPrecaution, &QPushButton::clicked, this, &frmRequest::cmdPrecaution_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmRequest::cmdSave_Click);
  ui::connectHandler(cmdSavePrint, &QPushButton::clicked, this, &frmRequest::cmdSavePrint_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmRequest::cmdClose_Click);
  m_doctor = new RequestingDoctor(this, txtDoctorID, txtDoctor, cmdDoctor, grdInput);
  if (gKeyPress) gKeyPress->AllUppers(txtDoctor);
  cmdViewCDF->hide();
  pctMarkup->hide();
}

frmRequest::~frmRequest() = default;

// ---------------------------------------------------------------------------------------------
// Load, layout and unload

void frmRequest::Form_Load() {
  SocializedPricing = modGlobals::GetSettingSocializedPricing();
  move(0, 0);
  SuspendGrossRefresh = false;
  SkipTypeCell = false;
  lblHoliday->clear();
  Timer2->Restart();

  // Nothing of the previous opening carries over to this patient.
  for (QLineEdit* box : {txtLname, txtFname, txtMname, txtBdate, txtAge, txtSex, txtHeight, txtWeight, txtBloodType, txtHospNum,
                         txtIdNum, txtAdmDate, txtRoom, txtCompany, txtDoctorID, txtDoctor, txtOrNo, txtAmount})
    box->clear();
  for (QWidget* w : std::initializer_list<QWidget*>{txtDoctor, txtOrNo, txtAmount, lblOrNo, lblAmount}) w->setEnabled(false);
  txtGross->setText(QStringLiteral("0.00"));
  lblCorvida->hide();
  pctMarkup->hide();
  AttendingDoctorCode.clear();
  RoomClassID.clear();
  HasPendingLines = false;
  IsSaved = false;
  GrossTotal = 0;
  MarkupPercent = 0;
  ChargeSlipNum.clear();
  ExamFormType.clear();
  {
    const QSignalBlocker a(chkStat), b(chkHoliday), c(chkStatFee);
    chkStat->setChecked(false);
    chkHoliday->setChecked(false);
    chkStatFee->setChecked(false);
  }
  m_lines->ItemNotFound = false;
  m_lines->LastCompanyPrice = 0;
  m_lines->PatientType = PatientType;
  m_lines->ChargeScreen = chargeScreen();
  m_lines->SocializedPricing = SocializedPricing;

  if (!loadHeader()) {
    Unload();
    return;
  }

  Initialize_TableInput(2);
  if (NurseCommnunication)
    prefillFromNurseRequest();
  else
    NurseRequestNums = QStringList(6, QString());
  if (CashBasis) prefillFromCashReceipt();
  log(openLogText());
  grdInput->setCol(1);
  grdInput->setRow(1);
  grdInput->setFocus();
  showPrecautions();
  Timer1->start();
}

bool frmRequest::loadHeader() {
  const std::optional<RequestHeader::Admission> admission = RequestHeader::Of(*this).LoadAdmission(PatIdNum);
  if (!admission) {
    // Charging an admission nobody can see would bill the wrong patient: the screen stays closed.
    ui::MsgBox(QStringLiteral("Patient not found."), ui::vbOKOnly | ui::vbInformation, kMessage);
    return false;
  }
  AttendingDoctorCode = admission->attendingDoctor;
  RoomClassID = admission->roomClassID;
  m_lines->RoomClassID = RoomClassID;
  return true;
}

void frmRequest::LayOutRequestGrid(ui::ChargeGrid& grid) {
  grid.setColWidths({100, 1000, 1000, 4000, 1500, 1000, 1000, 1000, 10, 10, 10, 10, 10, 10, 10});
  const QStringList headers = {QString(), QStringLiteral("Dept."), QStringLiteral("Code"), QStringLiteral("Examimantion Description"),
                               QStringLiteral("Type"), QStringLiteral("Price"), QStringLiteral("Quantity"), QStringLiteral("Amount"),
                               QStringLiteral("ReaderID"), QStringLiteral("Reader's Name"), QStringLiteral("Fee"),
                               QStringLiteral("WithItems"), QStringLiteral("LocationID"), QString(), QStringLiteral("InventoryCode")};
  for (int c = 0; c < headers.size(); ++c) grid.setTextMatrix(0, c, headers[c]);
  grid.setColEditor(C::kDept, ui::ChargeGrid::Entry);
  grid.setColEditor(C::kCode, ui::ChargeGrid::Entry);
  grid.setColEditor(C::kType, ui::ChargeGrid::List, kTypes);
  grid.setColEditor(C::kPrice, ui::ChargeGrid::Number);
  grid.setColEditor(C::kQuantity, ui::ChargeGrid::Number);
  grid.setColEditor(C::kAmount, ui::ChargeGrid::Number);
  grid.setColFormat(C::kPrice, QStringLiteral("0.00"));
  grid.setColFormat(C::kAmount, QStringLiteral("0.00"));
  // The line's flag is written by its pricing, never typed: an open flag cell would let anyone
  // unlock a fixed price.
  for (int c = 0; c < 15; ++c)
    grid.setColLocked(c, !(c == C::kDept || c == C::kCode || c == C::kType || c == C::kQuantity));
}

void frmRequest::ShowGridSwitches(QCheckBox* stat, QCheckBox* holiday, QCheckBox* statFee, QLabel* corvida, QLabel* cs, QLabel* ph,
                                  const QString& idNum, bool visit) {
  stat->setVisible(gIsMarkup);
  holiday->setVisible(gIsMarkup);
  corvida->setVisible(gIsCorvida && (visit ? rates::isCorvidaOutPatient(idNum.trimmed()) : rates::isCorvidaPatient(idNum.trimmed())));
  modMain::Load_StockCardRevenueIDs();
  if (!gRevenueIDCS.isEmpty()) {
    cs->setText(gRevenueIDCS + QStringLiteral(" - Pulmo Supplies"));
    ph->setText(gRevenueIDPH + QStringLiteral(" - Pulmo Meds"));
  } else {
    cs->clear();
    ph->clear();
  }
  statFee->setVisible(gIsAllowMarkup);
}

void frmRequest::Initialize_TableInput(int Rows) {
  grdInput->setCols(15);
  grdInput->setRows(1);  // the old lines go
  grdInput->setRows(std::max(Rows, 1));
  grdInput->setEntryRow(true);
  clearFacts();
  LayOutRequestGrid(*grdInput);

  ShowGridSwitches(chkStat, chkHoliday, chkStatFee, lblCorvida, lblCS, lblPH, txtIdNum->text(), m_lines->Outpatient);
}

void frmRequest::Form_Unload(bool&) {
  Timer1->stop();
  Timer2->stop();
  Timer3->stop();
  if (HasPendingLines) log(exitLogText());
  afterUnload();
}

QString frmRequest::stockLimitText(const QString& onHand) const {
  return QStringLiteral("Please enter a quantity not greater than the stock on hand.\r\nAvailable stock on hand for this item is: (") + onHand +
         QLatin1Char(')');
}

void frmRequest::afterUnload() {
  if (!NurseCommnunication) {
    if (ui::Form* list = ui::formByName(QStringLiteral("frmListPatient"))) {
      if (QWidget* box = patients::FormControl(*list, QStringLiteral("cboPatientType"))) box->setEnabled(false);
      if (QWidget* button = patients::FormControl(*list, QStringLiteral("cmdAddCashPatient"))) button->hide();
    }
  }
}

QString frmRequest::openLogText() const { return QStringLiteral("Open Request Entry Form; "); }
QString frmRequest::exitLogText() const { return QStringLiteral("Exit Request Entry Form; "); }

QString frmRequest::nurseItemsStatement() const {
  return db::Sql(QStringLiteral("Clinical_Area..sp_pulmocommsearchexam %1, %2"),
        PatIdNum, RefNurseReq);
}

void frmRequest::fillRequest(posting::Request&) const {}

QString frmRequest::ComputeAge(const QString& BirthDate) {
  QString age = QStringLiteral("0");
  const QDateTime now = clk::workstationNow();
  QDateTime born = now;
  if (!BirthDate.trimmed().isEmpty()) {
    const std::optional<QDateTime> parsed = db::ParseDateText(BirthDate.trimmed());
    if (!parsed) return age;
    born = *parsed;
  }
  // Dates travel in the database layer's own form, whatever the workstation's regional settings.
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Select Clinical_Area.dbo.fn_ComputeAge (%1,%2) as Age"),
        db::StorageText(born), db::StorageText(now)));
  if (rs.IsOpen() && !rs.Eof()) age = rs[QStringLiteral("Age")].Text();
  return age;
}

QString frmRequest::GetPrecaution(const QString& IdNum) {
  const QString id = IdNum.trimmed();
  const QString table =
      id.endsWith(QLatin1Char('B')) ? QStringLiteral("PATIENT_DATA..tbOutpatientHistory") : QStringLiteral("PATIENT_DATA..tbpatientHistory");
  try {
    db::Recordset rs =
        CurrentUserConnection().Execute(db::Sql(QStringLiteral(" select Precautions from %1 Where IDNum =%2"),
        db::SqlText::Trusted(table), id));
    return rs.IsOpen() && !rs.Eof() ? rs[QStringLiteral("Precautions")].Text() : QString();
  } catch (const std::exception& e) {
    ui::MsgBox(QString::fromUtf8(e.what()) + QStringLiteral("\r\n\r\nPlease notify the IT department."), ui::vbOKOnly | ui::vbCritical,
               QStringLiteral("Warning"));
    return QString();
  }
}

void frmRequest::showPrecautions() {
  const bool any = !GetPrecaution(txtIdNum->text().trimmed()).isEmpty();
  if (any)
    Timer3->start();
  else
    Timer3->stop();
  cmdPrecaution->setVisible(any);
}

// ---------------------------------------------------------------------------------------------
// Row facts

frmRequest::RowFacts& frmRequest::facts(int row) {
  if (row >= int(m_facts.size())) m_facts.resize(row + 1);
  return m_facts[row];
}

bool frmRequest::fact(int row, bool RowFacts::*which) const { return row < int(m_facts.size()) && m_facts[row].*which; }

void frmRequest::clearFacts() { m_facts.clear(); }

// ---------------------------------------------------------------------------------------------
// The grid

void frmRequest::relockPricedColumns() {
  const int r = grdInput->Row();
  const bool receipt = fact(r, &RowFacts::fromReceipt);
  const bool free = grdInput->TextMatrix(r, C::kFixRate) == QLatin1String("N");
  // Price and Amount open for the line whose flag or department opens them, and only for it.
  grdInput->setColLocked(C::kPrice, receipt || !(free || grdInput->TextMatrix(r, C::kDept) == QLatin1String("MD")));
  grdInput->setColLocked(C::kAmount, receipt || !(free || fact(r, &RowFacts::amountOpen)));
  // A paid line is charged as the receipt has it.
  for (int c : {int(C::kDept), int(C::kCode), int(C::kQuantity)}) grdInput->setColLocked(c, receipt);
  // Under the surcharge boxes the Type is theirs (the charge rule), never typed.
  grdInput->setColLocked(C::kType, receipt || gIsMarkup);
}

void frmRequest::grdInput_EnterCell() {
  relockPricedColumns();
  const int col = grdInput->Col();
  if (col == C::kDescription || col == C::kWithItems || col == C::kLocation) grdInput->setCol(C::kDept);
  if (SkipTypeCell) {
    if (grdInput->Col() == C::kType) grdInput->setCol(C::kCode);
    SkipTypeCell = false;
  }
  // A line sent on to a Type it cannot change goes on to its next open cell.
  if (grdInput->Col() == C::kType && grdInput->ColLocked(C::kType))
    grdInput->setCol(grdInput->ColLocked(C::kPrice) ? C::kQuantity : C::kPrice);
  if (grdInput->Col() != C::kDept && m_lines->ItemNotFound) {
    m_lines->ItemNotFound = false;
    grdInput->setCol(C::kDept);
  }
}

void frmRequest::grdInput_Change() {
  HasPendingLines = true;
  if (grdInput->Col() == C::kAmount && !SuspendGrossRefresh) refreshGross();
}

void frmRequest::refreshGross() {
  const db::Currency total = grdInput->ColumnTotal(C::kAmount, 1, grdInput->Rows() - 1);
  GrossTotal = total.toDouble();
  txtGross->setText(total.toGroupedString(2));
}

// Every commit raises ValidateCell and then AfterEdit; the look-ups run once, here. A code taken
// exactly opens no pick list; a partial one, or one emptied because another line holds it, opens
// its look-up's list once.
void frmRequest::grdInput_ValidateCell(int) {
  const int r = grdInput->Row();
  const auto cell = [&](int c) { return grdInput->TextMatrix(r, c); };
  switch (grdInput->Col()) {
    case C::kCode: {
      // Enter on the code the line was priced for is no change: the line, a typed amount too, stands.
      if (!grdInput->CommitChanged() && !cell(C::kCode).trimmed().isEmpty() && r < int(m_facts.size()) &&
          m_facts[r].pricedCode == cell(C::kCode).trimmed())
        break;
      // Another code: a doctor named before is no longer waiting for a fee on this line.
      if (r < int(m_facts.size())) m_facts[r].feeAwaited = false;
      grdInput->setCellEditor(r, C::kType, ui::ChargeGrid::List, kTypes);
      if (m_lines->Check_IfItemExist(cell(C::kCode), cell(C::kDept))) {
        ui::MsgBox(QStringLiteral("You have already entered that item."), ui::vbOKOnly | ui::vbInformation, kMessage);
        grdInput->setTextMatrix(r, C::kCode, QString());
        grdInput->setCol(C::kCode);
      }
      const QString dept = cell(C::kDept);
      QString code = cell(C::kCode);
      bool priced = false;
      if (dept == QLatin1String("MD")) {
        // The out-patient screen's MD line is a doctor's fee only; elsewhere the department's exam
        // of exactly this code comes first.
        priced = m_road.mdLineTakesExams ? m_lines->Load_DoctorFeeLine(code) : m_lines->Load_DoctorLine(code);
        // The doctor's fee is typed into the price; the quantity commit makes it the amount.
        relockPricedColumns();
      } else if (dept == gDeptCode || dept == QLatin1String("EQ") || dept == QLatin1String("OX")) {
        m_lines->ItemNotFound = false;
        m_lines->Load_ItemCode(code);
        priced = !m_lines->ItemNotFound;
        if (priced && m_road.doctorWaitsForFee && cell(C::kDept) == QLatin1String("MD")) {
          // The doctor is named; nothing is charged until the fee is typed.
          facts(r).pricedCode.clear();
          facts(r).feeAwaited = true;
          priced = false;
        }
      } else if (!cell(C::kLocation).isEmpty()) {
        QString location = cell(C::kLocation);
        priced = m_lines->Search_DrugSupply(code, location);
        if (priced)
          grdInput->setCol(C::kType);
        else
          SkipTypeCell = true;
      }
      if (priced) linePriced(r);
      cmdSave->setEnabled(true);
      cmdSavePrint->setEnabled(true);
      break;
    }
    case C::kPrice:
      // A price typed by hand (a doctor's fee, a free-rate exam) is the line's base price.
      grdInput->setTextMatrix(r, C::kBasePrice, db::Currency::rounded(db::LeadingNumber(cell(C::kPrice)), 2).toString(2));
      if (grdInput->CommitChanged()) facts(r).amountTyped = false;
      if (grdInput->CommitChanged() && fact(r, &RowFacts::feeAwaited)) {
        // The doctor's fee typed: the line is charged from it.
        facts(r).feeAwaited = false;
        facts(r).pricedCode = cell(C::kCode).trimmed();
      }
      applyRule(r);
      refreshGross();
      break;
    case C::kType:
      SkipTypeCell = true;
      break;
    case C::kQuantity: {
      // Only stock lines have stock to run out of.
      if (isStockLine(r)) {
        m_lines->Check_OnHand(cell(C::kCode), cell(C::kLocation));
        if (gOnHand < charges::CountedQuantity(cell(C::kQuantity), chargeScreen())) {
          ui::MsgBox(stockLimitText(QString::number(gOnHand, 'g', 15)), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Stock Limit"));
          grdInput->setTextMatrix(r, C::kQuantity, QStringLiteral("1"));
          grdInput->setCol(C::kCode);
          grdInput->setFocus();
          break;
        }
      }
      // The request, the bill and the stock card get the quantity that was charged.
      grdInput->setTextMatrix(r, C::kQuantity, charges::ChargedQuantityText(cell(C::kQuantity), chargeScreen()));
      if (grdInput->CommitChanged()) facts(r).amountTyped = false;
      applyRule(r);
      grdInput->setCol(C::kAmount);
      refreshGross();
      break;
    }
    case C::kAmount:
      if (cell(C::kAmount).trimmed().isEmpty()) grdInput->setTextMatrix(r, C::kAmount, QStringLiteral("0"));
      m_lines->ApplyPriceFloor(r);
      facts(r).amountTyped = true;
      // Under a ticked Stat or Holiday box the rule's amount stands at once, not at the next refresh.
      applyRule(r);
      refreshGross();
      break;
    case C::kDept: {
      if (NurseCommnunication && cell(C::kDept).isEmpty()) {
        if (ui::MsgBox(QStringLiteral("Do you want to add an item or procedure?"), ui::vbYesNo | ui::vbQuestion, kMessage) == ui::vbNo)
          break;
        bool toAmount = false;
        if (gRevenueCode().ValidateRevenue(QString())) {
          acceptDepartment(r, toAmount);
          grdInput->setCol(toAmount ? C::kAmount : C::kCode);
          SkipTypeCell = true;
        } else {
          grdInput->setCol(C::kDept);
        }
        break;
      }
      // Enter on the department of a priced line is no change.
      if (!grdInput->CommitChanged() && r < int(m_facts.size()) && !m_facts[r].pricedCode.isEmpty()) break;
      bool toAmount = false;
      if (gRevenueCode().ValidateRevenue(cell(C::kDept))) {
        // The department now stands: an earlier refusal no longer sends the cursor back to it.
        m_lines->ItemNotFound = false;
        // Another department: the code stands for another item until it is looked up again.
        facts(r).pricedCode.clear();
        facts(r).feeAwaited = false;
        acceptDepartment(r, toAmount);
        grdInput->setCol(toAmount ? C::kAmount : C::kCode);
        SkipTypeCell = true;
      } else {
        // The total keeps following the lines: a refused department suspends nothing.
        m_lines->ItemNotFound = true;
        grdInput->setTextMatrix(r, C::kDept, QString());
        grdInput->setCol(C::kDept);
      }
      break;
    }
    default:
      break;
  }
}

// What is left of the commit once ValidateCell has run: the priority chosen, on to the quantity.
void frmRequest::grdInput_AfterEdit(int col) {
  // A line priced by its code counts in the total at once, not only once its quantity is typed.
  if (col == C::kCode && !SuspendGrossRefresh) refreshGross();
  if (col == C::kType) grdInput->setCol(C::kQuantity);
}

bool frmRequest::isStockLine(int row) const {
  const QString dept = grdInput->TextMatrix(row, C::kDept);
  return !dept.isEmpty() && !(dept == gDeptCode || dept == QLatin1String("MD") || dept == QLatin1String("EQ") || dept == QLatin1String("OX"));
}

void frmRequest::acceptDepartment(int row, bool& toAmount) {
  toAmount = m_lines->AcceptDepartment(row);
  // A department without items is charged by the amount typed for it.
  facts(row).amountOpen = toAmount;
  relockPricedColumns();
}

// ---------------------------------------------------------------------------------------------
// Pre-fills

void frmRequest::prefillFromNurseRequest() {
  db::Recordset rs = gConn->Execute(nurseItemsStatement());
  const int n = rs.IsOpen() ? rs.RecordCount() : 0;
  if (n > 0) {
    NurseRequestNums = QStringList(n + 1, QString());
    Initialize_TableInput(n + 2);
    txtDoctorID->setText(rs[QStringLiteral("DoctorID")].Text());
    txtDoctor->setText(rs[QStringLiteral("DoctorName")].Text());
  }
  for (int i = 1; i <= n && !rs.Eof(); ++i, rs.MoveNext()) {
    const auto field = [&](const char* name) { return rs[QLatin1String(name)].Text(); };
    grdInput->setTextMatrix(i, C::kDept, field("RevenueID"));
    grdInput->setTextMatrix(i, C::kCode, field("ItemID"));
    grdInput->setTextMatrix(i, C::kDescription, field("Exam"));
    grdInput->setTextMatrix(i, C::kType, field("Type"));
    grdInput->setTextMatrix(i, C::kQuantity, field("Quantity"));
    if (gIsMarkup && field("Type") == QLatin1String("STAT")) chkStat->setChecked(true);
    // The request gives the line's amount; its price is the amount of one counted unit, so that
    // every later recompute multiplies by the quantity once.
    const db::Currency amount = db::Currency::fromText(field("Amount"));
    const double counted = charges::CountedQuantity(field("Quantity"), chargeScreen());
    const QString unit = db::Currency::rounded(counted > 0 ? amount.toDouble() / counted : amount.toDouble(), 2).toString(2);
    grdInput->setTextMatrix(i, C::kBasePrice, unit);
    grdInput->setTextMatrix(i, C::kPrice, unit);
    grdInput->setTextMatrix(i, C::kAmount, amount.round(2).toString(2));
    grdInput->setTextMatrix(i, C::kFixRate, rates::IsFixrateComm(field("ItemID")) ? QStringLiteral("Y") : QStringLiteral("N"));
    facts(i).pricedCode = field("ItemID");
    // An amount no unit price gives stands as the request has it.
    facts(i).amountTyped = charges::RuleAmount(counted, db::Currency::fromText(unit), 0) != amount.round(2);
    NurseRequestNums[i] = field("Requestnum");
  }
  refreshGross();
  if (modMain::HolidayToday()) {
    // Every exam line of the request, not only the last one.
    for (int r = 1; r < grdInput->Rows(); ++r) {
      if (grdInput->TextMatrix(r, C::kDept) != gDeptCode) continue;
      grdInput->setRow(r);
      m_lines->Apply_HolidayRate();
      facts(r).holidayRate = gHolidayRate;
    }
  } else {
    lblHoliday->clear();
  }
  // The boxes the request ticked apply to every line at once.
  applyRuleToAll();
  grdInput->setCol(C::kCode);
  grdInput->setRow(1);
  cmdSave->setEnabled(true);
  cmdSavePrint->setEnabled(true);
  HasPendingLines = true;
  if (n == 0) NurseRequestNums = QStringList(6, QString());
}

void frmRequest::prefillFromCashReceipt() {
  for (QWidget* w : std::initializer_list<QWidget*>{lblOrNo, lblAmount, txtOrNo, txtAmount}) w->setEnabled(true);
  txtOrNo->setText(CashOrNum);
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmogetcashexam %1"),
        CashOrNum));
  const int n = rs.IsOpen() ? rs.RecordCount() : 0;
  db::Currency total;
  if (n > 0) {
    Initialize_TableInput(n + 1);
    grdInput->setEntryRow(false);
  }
  for (int i = 1; i <= n && !rs.Eof(); ++i, rs.MoveNext()) {
    const db::Currency amount = db::Currency::fromText(rs[QStringLiteral("Amount")].Text());
    grdInput->setTextMatrix(i, C::kCode, rs[QStringLiteral("ItemID")].Text());
    grdInput->setTextMatrix(i, C::kDescription, rs[QStringLiteral("Exam")].Text());
    grdInput->setTextMatrix(i, C::kQuantity, rs[QStringLiteral("Quantity")].Text());
    grdInput->setTextMatrix(i, C::kAmount, amount.round(2).toString(2));
    grdInput->setTextMatrix(i, C::kDept, gDeptCode);
    facts(i).fromReceipt = true;
    total = total + amount;
  }
  txtGross->setText(total.round(2).toGroupedString(2));
  GrossTotal = total.toDouble();
  txtAmount->setText(hashMoney(total));
  cmdSave->setEnabled(true);
  cmdSavePrint->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Surcharges and mark-up

charges::Screen frmRequest::chargeScreen() const { return charges::Screen::InPatientRequest; }

charges::Boxes frmRequest::boxes() const { return charges::BoxesOf(chkStat, chkHoliday, chkStatFee, MarkupPercent); }

charges::Line frmRequest::ruleLine(int r) const {
  const auto cell = [&](int c) { return grdInput->TextMatrix(r, c).trimmed(); };
  charges::Line line;
  line.screen = chargeScreen();
  const bool byHand = fact(r, &RowFacts::fromReceipt) || fact(r, &RowFacts::amountOpen);
  line.priced = byHand || (!cell(C::kCode).isEmpty() && r < int(m_facts.size()) && m_facts[r].pricedCode == cell(C::kCode));
  const QString base = cell(C::kBasePrice);
  line.base = db::Currency::rounded(db::LeadingNumber(base.isEmpty() ? cell(C::kPrice) : base), 2);
  line.quantity = cell(C::kQuantity);
  // A paid line and a department charged by the amount typed for it have no price of their own:
  // they keep that amount (and are STAT under the Stat box all the same).
  line.takesSurcharge = !byHand;
  line.takesMarkup = !byHand && cell(C::kDept) == QLatin1String("PA");
  line.holidayRate = r < int(m_facts.size()) ? m_facts[r].holidayRate : 0;
  line.type = cell(C::kType);
  // A doctor named without his fee, however he was named: the fee is typed as the line's price.
  line.feeAwaited = fact(r, &RowFacts::feeAwaited) || (!byHand && charges::AwaitsDoctorsFee(cell(C::kDept), line.base));
  if (byHand || fact(r, &RowFacts::amountTyped)) line.typed = db::Currency::typed(db::LeadingNumber(cell(C::kAmount)));
  return line;
}

void frmRequest::applyRule(int r) {
  const charges::Line line = ruleLine(r);
  // Nothing priced yet: the row keeps what it shows until its code is looked up.
  if (!line.priced) return;
  const charges::Boxes b = boxes();
  if (b.surcharges) grdInput->setTextMatrix(r, C::kType, charges::Type(line, b));
  if (charges::TypedStands(line, b)) return;
  // A typed amount that gives way to a ticked box is gone: unticking the box does not bring it back.
  if (line.typed) facts(r).amountTyped = false;
  grdInput->setTextMatrix(r, C::kAmount, charges::Amount(line, b).toString(2));
}

void frmRequest::applyRuleToAll() {
  for (int r = 1; r < grdInput->Rows(); ++r) applyRule(r);
  refreshGross();
}

void frmRequest::linePriced(int r) {
  RowFacts& f = facts(r);
  f.pricedCode = grdInput->TextMatrix(r, C::kCode).trimmed();
  f.feeAwaited = false;
  f.amountTyped = false;
  f.holidayRate = grdInput->TextMatrix(r, C::kDept) == QLatin1String("PA") && modMain::HolidayToday() ? gHolidayRate : 0;
  // A line added while Stat is ticked is charged and saved as STAT (the rule writes both).
  applyRule(r);
}

// A box or mark-up the user changes takes back the typed amounts it applies to.
void frmRequest::retakeTypedAmounts(bool markupOnly) {
  for (int r = 1; r < grdInput->Rows(); ++r) {
    const charges::Line line = ruleLine(r);
    if ((!markupOnly || line.takesMarkup) && charges::GivesWay(line)) facts(r).amountTyped = false;
  }
  applyRuleToAll();
}

// The rule rewrites each line's amount and, under the boxes, its Type.
void frmRequest::surcharge() {
  if (!gIsMarkup) return;
  retakeTypedAmounts(false);
}

void frmRequest::chkStat_Click() { surcharge(); }
void frmRequest::chkHoliday_Click() { surcharge(); }

// The refresh holds every line to the rule; what it shows is what each change already showed.
void frmRequest::Timer1_Timer() {
  if (grdInput->Editor()) return;
  applyRuleToAll();
}

void frmRequest::chkStatFee_Click() {
  if (chkStatFee->isChecked()) {
    pctMarkup->show();
    rates::Get_Markup(*grdMarkup);
    return;
  }
  // No stale percentage reaches the bills once the mark-up is taken off.
  MarkupPercent = 0;
  retakeTypedAmounts(true);
  pctMarkup->hide();
}

void frmRequest::grdMarkup_Click() {
  const QString text = grdMarkup->TextMatrix(grdMarkup->Row(), 2).trimmed();
  bool ok = false;
  const double percent = text.toDouble(&ok);
  if (!ok) return;  // the heading or an empty row
  MarkupPercent = percent;
  retakeTypedAmounts(true);
  pctMarkup->hide();
}

void frmRequest::ToolbarButton1_Click() { pctMarkup->hide(); }

// ---------------------------------------------------------------------------------------------
// Notices

void frmRequest::Timer3_Timer() {
  static const char* const kColours[12] = {"#FFFFC0", "#FFFF80", "#FFFF00", "#C0C000", "#808000", "#404000",
                                           "#404000", "#808000", "#C0C000", "#FFFF00", "#FFFF80", "#FFFFC0"};
  const int s = BlinkStep;
  // Steps 0 to 4 fade the face, 5 to 11 bring it back through the frame colour.
  cmdPrecaution->setStyleSheet(s <= 4 ? QStringLiteral("background-color: %1;").arg(QLatin1String(kColours[s]))
                                      : QStringLiteral("background-color: %1; border: 2px solid %1;").arg(QLatin1String(kColours[s])));
  BlinkStep = s >= 11 ? 0 : s + 1;
}

// ---------------------------------------------------------------------------------------------
// Precautions

void frmRequest::cmdPrecaution_Click() {
  patients::ShowWithProperties(QStringLiteral("frmPrecautions"), {{"IDNum", txtIdNum->text().trimmed()}}, patients::Modal);
  showPrecautions();
}

// ---------------------------------------------------------------------------------------------
// Save, Save and Print, Close

bool frmRequest::checkBeforePosting() {
  return CheckLinesBeforePosting(*grdInput, txtDoctorID, txtDoctor, [this](int r) { return ruleLine(r); });
}

bool frmRequest::CheckLinesBeforePosting(ui::ChargeGrid& grid, QLineEdit* txtDoctorID, QLineEdit* txtDoctor,
                                         const std::function<charges::Line(int row)>& lineOf) {
  if (txtDoctorID->text().trimmed().isEmpty() && txtDoctor->text().trimmed().isEmpty()) {
    ui::MsgBox(QStringLiteral("Incomplete Data. Enter requesting doctor."), ui::vbOKOnly | ui::vbInformation, kMessage);
    txtDoctorID->setFocus();
    return false;
  }
  bool anyLine = false;
  for (int r = 1; r < grid.Rows(); ++r) {
    const auto cell = [&](int c) { return grid.TextMatrix(r, c).trimmed(); };
    const QString dept = cell(C::kDept), code = cell(C::kCode), amount = cell(C::kAmount);
    const auto refuse = [](const char* text, const QString& title = QString()) {
      ui::MsgBox(QLatin1String(text), ui::vbOKOnly | ui::vbInformation, title);
      return false;
    };
    if (!cell(C::kDescription).isEmpty() && code.isEmpty() && dept.isEmpty())
      return refuse("Please check your entry for RevenueID and Code.");
    if (!code.isEmpty() && dept.isEmpty()) return refuse("RevenueID is Missing. Please check your entry.");
    if (!dept.isEmpty() && code.isEmpty()) return refuse("Code is Missing. Please check your entry.");
    // A doctor's line charging nothing is refused for his fee, by whichever road he was named.
    if (!amount.isEmpty() && db::Number(amount) == 0 && !lineOf(r).feeAwaited)
      return refuse("You cannot post zero amount. Please check your entry.", kMessage);
    // A line without an amount is refused by the line rule that follows, naming the line.
    anyLine = anyLine || !code.isEmpty();
  }
  if (!anyLine) {
    ui::MsgBox(QStringLiteral("Item is Missing. Please check your entry."), ui::vbOKOnly | ui::vbInformation);
    return false;
  }
  return true;
}

void frmRequest::afterSave() { restartPendingPoll(); }

void frmRequest::restartPendingPoll() { RestartPendingPoll(); }

void frmRequest::RestartPendingPoll() {
  if (ui::Form* menu = ui::formByName(QStringLiteral("frmMainMenu")))
    if (auto* poll = menu->findChild<QTimer*>(QStringLiteral("Timer1"))) poll->start();
}

bool frmRequest::checkLinesByRule() {
  return CheckLinesByRule(*grdInput, [this](int r) { return ruleLine(r); }, boxes());
}

bool frmRequest::CheckLinesByRule(const ui::ChargeGrid& grid, const std::function<charges::Line(int row)>& lineOf,
                                  const charges::Boxes& boxes) {
  return charges::CheckLines(
      1, grid.Rows() - 1, [&grid](int r) { return !grid.TextMatrix(r, C::kCode).trimmed().isEmpty(); }, lineOf, boxes,
      [&grid](int r) { return grid.TextMatrix(r, C::kAmount); }, [&grid](int r) { return grid.TextMatrix(r, C::kCode); });
}

void frmRequest::cmdSave_Click() {
  grdInput->CommitEdit();
  if (!checkBeforePosting() || !checkLinesByRule()) return;
  Save_Data();
  log(QStringLiteral("Click Save; "));
  afterSave();
  // A refused gate or a failed save keeps the lines on the screen.
  if (IsSaved) Unload();
}

void frmRequest::cmdSavePrint_Click() {
  grdInput->CommitEdit();
  if (!checkBeforePosting() || !checkLinesByRule()) return;
  Save_Data();
  if (IsSaved) Print_ChargeSlip();
  log(QStringLiteral("Click Save and Print; "));
  afterSave();
}

void frmRequest::cmdClose_Click() {
  log(QStringLiteral("Click Exit; "));
  Unload();
}

std::vector<posting::Line> frmRequest::gridLines() const { return GridLines(*grdInput); }

std::vector<posting::Line> frmRequest::GridLines(const ui::ChargeGrid& grid) {
  std::vector<posting::Line> lines;
  for (int r = 1; r < grid.Rows(); ++r) {
    const auto cell = [&](int c) { return grid.TextMatrix(r, c); };
    lines.push_back({r, cell(C::kDept), cell(C::kCode), cell(C::kDescription), cell(C::kType), cell(C::kQuantity), cell(C::kAmount),
                     cell(C::kWithItems), cell(C::kLocation), cell(C::kInventoryCode)});
  }
  return lines;
}

void frmRequest::Save_Data() {
  IsSaved = false;
  const std::optional<QString> user = posting::ProcessedBy();
  if (!user) return;
  std::vector<posting::Line> lines = gridLines();
  posting::CheckRevenues(lines);
  ShowRevenues(*grdInput, lines);
  posting::Request request;
  request.patientType = PatientType;
  request.cashBasis = CashBasis;
  request.cashOrNum = CashOrNum;
  request.nurseCommunication = NurseCommnunication;
  request.nurseRequestNums = NurseRequestNums;
  request.patIdNum = PatIdNum;
  request.hospNum = txtHospNum->text();
  request.idNum = txtIdNum->text();
  request.lastName = txtLname->text();
  request.firstName = txtFname->text();
  request.room = txtRoom->text();
  request.doctorId = txtDoctorID->text();
  request.doctorName = txtDoctor->text();
  request.attendingDoctorCode = AttendingDoctorCode;
  request.markupPercent = MarkupPercent;
  request.examFormType = ExamFormType;
  fillRequest(request);
  SuspendGrossRefresh = true;
  const posting::Outcome outcome = posting::Post(request, lines, *user);
  SuspendGrossRefresh = false;
  if (!outcome.saved) return;
  ChargeSlipNum = outcome.chargeSlipNum;
  PostDate = outcome.postDate;
  ExamFormType = outcome.examFormType;
  HasPendingLines = false;
  IsSaved = true;
  // The list that handed the nurse request over must not offer it again.
  if (NurseCommnunication) RefreshNurseRequestList();
}

void frmRequest::RefreshNurseRequestList() {
  auto* list = qobject_cast<frmCommunication*>(ui::formByName(QStringLiteral("frmCommunication")));
  if (list && list->IsLoaded()) list->Load_Communication();
}

void frmRequest::ShowRevenues(ui::ChargeGrid& grid, const std::vector<posting::Line>& lines) {
  // The revenue's own description and codes stand on the slip printed afterwards.
  for (const posting::Line& line : lines) {
    if (line.IsEmpty()) continue;
    grid.setTextMatrix(line.row, C::kDept, line.dept);
    grid.setTextMatrix(line.row, C::kDescription, line.description);
    grid.setTextMatrix(line.row, C::kWithItems, line.withItems);
    grid.setTextMatrix(line.row, C::kLocation, line.locationId);
    grid.setTextMatrix(line.row, C::kInventoryCode, line.inventoryCode);
  }
}

void frmRequest::Print_ChargeSlip() {
  posting::SlipPrint slip;
  slip.chargeSlipNum = ChargeSlipNum;
  slip.lastName = txtLname->text();
  slip.firstName = txtFname->text();
  slip.idNum = txtIdNum->text();
  if (gIsAllowValidate) {
    slip.userId = gValidatedUserID;
    slip.userName = gValidatedUserName;
  } else if (gCurrentUser) {
    slip.userId = gCurrentUser->employeecode();
    slip.userName = gCurrentUser->employeename();
  }
  posting::PrintChargeSlip(slip, gridLines());
  // The save is committed whatever the print did: the screen closes so it cannot be posted twice.
  Unload();
}
