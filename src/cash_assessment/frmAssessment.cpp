/*
 * Takes a patient and a list of charges, prices them and saves them under one assessment number,
 * with a printed slip on request. Each committed cell arrives in grdTable_AfterEdit: a department
 * resets its line, a code prices it, and applyRule then works out the amount from ruleLine and the
 * ticked boxes. m_lines_ is indexed by grid row and keeps what the cells cannot show, such as
 * which code was priced and whether the amount was typed; it must follow each deletion and reset
 * of rows. Saving commits the open cell, checks the lines, and writes them in one transaction.
 */
#include "cash_assessment/frmAssessment.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "cash_assessment/assessment_pricing.h"
#include "core/charge_rule.h"
#include "core/clsGlobal.h"
#include "core/clsRevenueCode.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "core/modStoredProcs.h"
#include "core/rate_lookups.h"
#include "core/report_runner.h"
#include "core/request_posting.h"
#include "core/user_update_log.h"
#include "core/validation_globals.h"
#include "hospital_db/billing/assessment_numbers.h"
#include "hospital_db/counters.h"
#include "inpatient_requests/holiday_marquee.h"
#include "inpatient_requests/request_lines.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/clsRegularPatientSearch.h"
#include "patients/form_helpers.h"
#include "patients/patient_globals.h"
#include "platform/components/code_search.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/db/connection.h"
#include "platform/db/conversions.h"
#include "platform/clock.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "components/current_user.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmAssessment.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmAssessment)

namespace {

using charges::kRoutine;
using charges::kStat;

bool isEnter(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Rounds to two decimals as a Currency before turning the value into text, the form the price and
// amount cells hold.
QString money(double value) { return db::Currency::rounded(value, 2).toString(2); }

// Capitalises a letter only at the start or right after a space: "X-RAY FILM" becomes "X-ray
// Film".
QString properCase(const QString& text) {
  QString out = text.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (start && c.isLetter()) c = c.toUpper();
    start = c.isSpace();
  }
  return out;
}

}  // namespace

frmAssessment::frmAssessment() : ui::Form(QStringLiteral("frmAssessment")), ui_(std::make_unique<Ui::frmAssessment>()) {
  ui_->setupUi(this);
  optType[0] = ui_->optType_0;
  optType[1] = ui_->optType_1;
  optType[2] = ui_->optType_2;
  txtSname = ui_->txtSname;
  txtFname = ui_->txtFname;
  txtMname = ui_->txtMname;
  txtHospNum = ui_->txtHospNum;
  txtIdNum = ui_->txtIdNum;
  txtRoomClassID = ui_->txtRoomClassID;
  txtRoomID = ui_->txtRoomID;
  fraExams = ui_->fraExams;
  txtDoctorID = ui_->txtDoctorID;
  txtDoctor = ui_->txtDoctor;
  txtGross = ui_->txtGross;
  cmdDoctor = ui_->cmdDoctor;
  grdTable = ui_->grdTable;
  chkStat = ui_->chkStat;
  chkHoliday = ui_->chkHoliday;
  chkStatFee = ui_->chkStatFee;
  pctMarkup = ui_->pctMarkup;
  grdMarkup = ui_->grdMarkup;
  ToolbarButton1 = ui_->ToolbarButton1;
  cmdPrint = ui_->cmdPrint;
  cmdSave = ui_->cmdSave;
  cmdClose = ui_->cmdClose;
  lblHoliday = ui_->lblHoliday;

  // The form is the parent and so deletes the marquee; m_lines below shares the same pointer.
  Timer2 = new HolidayMarquee(this, lblHoliday);

  // This helper works on the form's own grid and boxes, handed over below. It is a different
  // object from m_lines_, the form's per-row facts.
  m_lines = std::make_unique<RequestLines>(*grdTable);
  m_lines->ChargeScreen = charges::Screen::Assessment;
  m_lines->txtIdNum = txtIdNum;
  m_lines->txtHospNum = txtHospNum;
  m_lines->txtGross = txtGross;
  m_lines->lblHoliday = lblHoliday;
  m_lines->pctMarkup = pctMarkup;
  m_lines->Timer2 = Timer2;

  patients::AllUppers(txtSname);
  patients::AllUppers(txtMname);
  for (QWidget* w : {static_cast<QWidget*>(txtSname), static_cast<QWidget*>(txtMname), static_cast<QWidget*>(txtDoctorID),
                     static_cast<QWidget*>(txtDoctor)})
    w->installEventFilter(this);
  // The exam area is open only while the surname box holds text, so emptying the box closes it at
  // once.
  connect(txtSname, &QLineEdit::textChanged, this, [this](const QString& text) { fraExams->setEnabled(!text.isEmpty()); });

  grdTable->onEnterCell([this](int row, int col) { grdTable_EnterCell(row, col); });
  grdTable->onValidateCell([this](int row, int col, const QString& text, int key, bool&) {
    // The after-edit callback is not told which key ended the edit, so the key is kept here for
    // grdTable_AfterEdit, which uses it once and clears it.
    m_commitKey = key;
    if (col == kDept || col == kCode) grdTable->setTextMatrix(row, col, text.toUpper());
  });
  grdTable->onAfterEdit([this](int row, int col) { grdTable_AfterEdit(row, col); });
  grdTable->onRowDeleted([this](int row) {
    // The facts move up together with the rows, or each later line would be judged by its
    // neighbour's. The vector grows on demand and may be shorter than the grid, hence the test.
    if (row < int(m_lines_.size())) m_lines_.erase(m_lines_.begin() + row);
    Compute_GrossTotal();
  });

  ui::connectHandler(cmdDoctor, &QToolButton::clicked, this, &frmAssessment::cmdDoctor_Click);
  ui::connectHandler(chkStat, &QCheckBox::toggled, this, &frmAssessment::chkStat_Click);
  ui::connectHandler(chkHoliday, &QCheckBox::toggled, this, &frmAssessment::chkHoliday_Click);
  ui::connectHandler(chkStatFee, &QCheckBox::toggled, this, &frmAssessment::chkStatFee_Click);
  ui::connectHandler(grdMarkup, &QTableWidget::cellClicked, this, &frmAssessment::grdMarkup_Click);
  ui::connectHandler(grdMarkup, &ui::FlexGrid::rowChosen, this, &frmAssessment::grdMarkup_Click);
  ui::connectHandler(ToolbarButton1, &QToolButton::clicked, this, [this] { pctMarkup->hide(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmAssessment::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmAssessment::cmdPrint_Click);
}

frmAssessment::~frmAssessment() = default;

void frmAssessment::Form_Load() {
  // Read once per opening; Search_DrugSupply uses this value for each item looked up afterwards.
  SocializedPricing = modGlobals::GetSettingSocializedPricing();
  StationID.clear();
  Timer2->Restart();
  MarkupPercent = 0;
  m_commitKey = 0;
  Timer2->stop();
  lblHoliday->setText(QString());
  for (QLineEdit* box : {txtSname, txtFname, txtMname, txtHospNum, txtIdNum, txtRoomClassID, txtRoomID, txtDoctorID, txtDoctor, txtGross})
    box->clear();
  txtSname->setReadOnly(false);
  txtDoctor->setEnabled(false);
  // Clearing the surname box also closes the exam area, but textChanged is not sent when the box
  // was already empty, so it is closed here as well.
  fraExams->setEnabled(false);
  {
    // Unticking a box would run its click handler, which applies the surcharges to the lines of
    // the previous opening, still in the grid at this point.
    const QSignalBlocker a(chkStat), b(chkHoliday), c(chkStatFee);
    chkStat->setChecked(false);
    chkHoliday->setChecked(false);
    chkStatFee->setChecked(false);
  }
  pctMarkup->hide();
  Initialize_Table();
  cmdSave->setEnabled(false);
  cmdPrint->setEnabled(false);
  optType[0]->setVisible(gIsAllowWalkInEntry);
  for (QRadioButton* o : optType) {
    // An exclusive radio button cannot be unchecked while it is the chosen one, so exclusiveness
    // is lifted for the reset and restored afterwards.
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
  chkStatFee->setVisible(gIsAllowMarkup);
  chkStat->setVisible(gIsMarkup);
  chkHoliday->setVisible(gIsMarkup);
}

void frmAssessment::Form_Unload(bool& cancel) {
  // An empty surname means there is nothing to abandon. The save and print handlers clear that box
  // before they unload, so the question is not asked after a successful save.
  if (txtSname->text().isEmpty()) return;
  if (ui::MsgBox(QStringLiteral("Abandon current entry?"), ui::vbYesNo | ui::vbQuestion) == ui::vbNo) cancel = true;
  else Timer2->stop();
}

void frmAssessment::Initialize_Table() {
  grdTable->setEntryRow(false);
  grdTable->setRows(1);  // drops the lines of an earlier opening
  grdTable->setCols(14);
  grdTable->setRows(2);
  // The facts belong to the rows just dropped; kept, they would mark the new first line as already
  // priced.
  m_lines_.clear();
  for (int c = 0; c < 14; ++c) grdTable->setTextMatrix(1, c, QString());
  // The last six columns have width 0: they carry data of the line, such as the routine price,
  // that the code reads back but the user does not see.
  grdTable->setColWidths({200, 1200, 800, 4000, 1500, 1000, 1000, 1000, 0, 0, 0, 0, 0, 0});
  const char* headers[] = {"", "Department", "Code", "Particular", "Type", "Price", "Quantity", "Amount",
                           "With Items", "", "", "", "Inventory Code", "RoutinePrice"};
  for (int c = 0; c < 14; ++c) grdTable->setTextMatrix(0, c, QString::fromLatin1(headers[c]));
  // All columns are locked first and the typed ones reopened. Amount stays locked here because it
  // depends on the line; grdTable_EnterCell decides it for each row.
  for (int c = 0; c < 14; ++c) grdTable->setColLocked(c, true);
  for (int c : {kDept, kCode, kType, kQuantity}) grdTable->setColLocked(c, false);
  grdTable->setColEditor(kType, ui::ChargeGrid::List, {kRoutine, kStat});
  grdTable->setColEditor(kQuantity, ui::ChargeGrid::Number);
  grdTable->setColEditor(kAmount, ui::ChargeGrid::Number);
  grdTable->setColFormat(kPrice, QStringLiteral("0.00"));
  grdTable->setColFormat(kAmount, QStringLiteral("0.00"));
  grdTable->setRow(1);
  grdTable->setCol(kDept);
}

QString frmAssessment::Get_StationID(const QString& RoomID) {
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Select StationID from Build_file..tbcoroom where RoomID = %1"), RoomID));
  // A query without a result and an unknown room both give an empty station, which matches none of
  // the intensive stations in the price rules.
  if (!rs.IsOpen() || rs.Eof()) return QString();
  return rs[QStringLiteral("StationID")].Text();
}

bool frmAssessment::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps Enter from going any further. Other keys, and Enter in other widgets, go
  // on to the base form.
  if (isEnter(event)) {
    if (watched == txtSname) {
      ui::RunHandler([this] { txtSname_Enter(); });
      return true;
    }
    if (watched == txtMname || watched == txtDoctor) {
      if (grdTable->isEnabled()) grdTable->setFocus();
      return true;
    }
    if (watched == txtDoctorID) {
      ui::RunHandler([this] { txtDoctorID_Enter(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The patient

void frmAssessment::txtSname_Enter() {
  // The chosen option picks the search; with none chosen Enter does nothing.
  if (optType[0]->isChecked()) {
    Search_CashPatient();
  } else if (optType[1]->isChecked()) {
    txtRoomID->setText(QStringLiteral("OPD-CASH"));
    Search_RegularPatient();
  } else if (optType[2]->isChecked()) {
    gCashSearchText = txtSname->text();
    ui::OpenForm(QStringLiteral("frmCashWalkIn"));
    // Read after the call above returns, from the room box as it stands then.
    StationID = Get_StationID(txtRoomID->text());
  }
}

bool frmAssessment::Search_CashPatient() {
  clsCashPatientSearch search;
  // A failed or cancelled search returns before any box is touched, so the earlier patient stays
  // on the screen.
  if (!search.ValidatePatient(txtSname->text().trimmed(), true)) return false;
  txtHospNum->setText(search.HospitalNumber());
  // "CASH" is neither numeric nor ends in "B", so pricing treats this patient as a walk-in,
  // charged by room class, which is set to "A" below.
  txtIdNum->setText(QStringLiteral("CASH"));
  txtSname->setText(search.LastName());
  txtFname->setText(search.FirstName());
  txtMname->setText(search.MiddleName());
  txtRoomClassID->setText(QStringLiteral("A"));
  cmdSave->setEnabled(true);
  cmdPrint->setEnabled(true);
  return true;
}

bool frmAssessment::Search_RegularPatient() {
  clsRegularPatientSearch search;
  if (!search.ValidatePatient(txtSname->text().trimmed(), true)) return false;
  cmdSave->setEnabled(true);
  cmdPrint->setEnabled(true);
  txtHospNum->setText(search.HospitalNumber());
  // This number decides the kind of patient at pricing: ending in "B" it is a visit, purely
  // numeric an admission.
  txtIdNum->setText(search.IdNumber());
  txtSname->setText(search.LastName());
  txtFname->setText(search.FirstName());
  txtMname->setText(search.MiddleName());
  txtRoomClassID->setText(QStringLiteral("A"));
  txtDoctorID->setText(search.DoctorID());
  txtDoctor->setText(search.Doctor());
  return true;
}

void frmAssessment::txtDoctorID_Enter() {
  // The code "0" stands for a doctor outside the listing: the name box is opened for free typing
  // and no look-up is made.
  if (txtDoctorID->text() == QLatin1String("0")) {
    txtDoctor->setEnabled(true);
    txtDoctor->setFocus();
    return;
  }
  clsCodeSearch& search = *gCodeSearch;
  search.SearchMode = true;
  if (!search.SearchListing(txtDoctorID->text(), clsCodeSearch::kDoctorListing)) return;
  const clsDoctorRecord& d = search.DoctorRecord;
  txtDoctor->setText(QStringLiteral("DR. ") + d.FirstName + QLatin1Char(' ') + d.LastName);
  txtDoctorID->setText(d.ResultCode);
  focusNextChild();
}

void frmAssessment::cmdDoctor_Click() {
  clsCodeSearch& search = *gCodeSearch;
  // Searches by the name box, where txtDoctorID_Enter searches by the code box. Both fill the two
  // boxes from the record found.
  if (!search.SearchListing(txtDoctor->text(), clsCodeSearch::kDoctorListing)) return;
  const clsDoctorRecord& d = search.DoctorRecord;
  txtDoctor->setText(QStringLiteral("DR. ") + d.LastName + QLatin1Char(',') + d.FirstName + QLatin1Char(' ') + d.MiddleName);
  txtDoctorID->setText(d.ResultCode);
}

// ---------------------------------------------------------------------------------------------
// Grid editing

// A fixed-rate exam's or a doctor's fee is typed as the amount.
bool frmAssessment::amountOpen(int row) const {
  return grdTable->TextMatrix(row, kFixRate) == QLatin1String("Y") || grdTable->TextMatrix(row, kDept) == QLatin1String("MD");
}

// Priced from an inventory location: the only lines whose quantity stock limits.
bool frmAssessment::isStockLine(int row) const {
  const QString dept = grdTable->TextMatrix(row, kDept);
  return dept != QLatin1String("PA") && dept != QLatin1String("MD") && !grdTable->TextMatrix(row, kLocation).trimmed().isEmpty();
}

// Under the surcharge boxes the Type is theirs (the charge rule), never typed: a line sent on to
// it goes on to its quantity. Without them entering Type offers ROUTINE first.
void frmAssessment::grdTable_EnterCell(int row, int col) {
  // The grid locks whole columns, but whether an amount may be typed depends on the line, so the
  // lock is set anew for each cell entered.
  grdTable->setColLocked(kAmount, !amountOpen(row));
  grdTable->setColLocked(kType, gIsMarkup);
  if (col != kType) return;
  if (gIsMarkup)
    grdTable->setCol(kQuantity);
  else
    grdTable->setTextMatrix(row, kType, kRoutine);
}

void frmAssessment::grdTable_AfterEdit(int row, int col) {
  // Every commit runs the same look-up and amount; only Enter and Tab also move the cursor on
  // (an arrow or a click has already taken it where the user wanted).
  const int key = m_commitKey;
  // Cleared at once, so that a later commit cannot take this key for its own.
  m_commitKey = 0;
  // 13 is Enter and 9 is Tab. The flag is a member because acceptDepartment and Search_Code,
  // called below, decide by it whether to move the cursor.
  m_moveOn = key == 13 || key == 9;
  // Enter on the department or code of a priced line is no change: the line stands as it is.
  const bool priced = !facts(row).pricedCode.isEmpty() && facts(row).pricedCode == grdTable->TextMatrix(row, kCode).trimmed();
  // Without this exit an unchanged department would run acceptDepartment, which throws away the
  // line's facts, and an unchanged code would be looked up again and lose an amount typed for it.
  if ((col == kDept || col == kCode) && !grdTable->CommitChanged() && priced) {
    if (m_moveOn) Move_NextCell();
    return;
  }
  switch (col) {
    case kDept:
      // This and the code case return, because each places the cursor itself; a second move below
      // would skip a cell.
      acceptDepartment(row);
      return;
    case kCode:
      Search_Code(row);
      return;
    case kQuantity:
      // The refusal has already put the quantity back and sent the cursor to the code, so the step
      // to the next cell must not follow.
      if (stockLimitExceeded(row)) return;
      // A new quantity asks for a newly worked-out amount. Enter on the same quantity keeps the
      // typed one.
      if (grdTable->CommitChanged()) facts(row).amountTyped = false;
      applyRule(row);
      Compute_GrossTotal();
      break;
    case kAmount:
      grdTable->setTextMatrix(row, kAmount, money(db::LeadingNumber(grdTable->TextMatrix(row, kAmount))));
      // Set before applyRule, since ruleLine reads this flag to hand the amount over as a typed
      // one.
      facts(row).amountTyped = true;
      // Under a ticked Stat or Holiday box the rule's amount stands at once.
      applyRule(row);
      Compute_GrossTotal();
      break;
    default:
      break;
  }
  if (m_moveOn) Move_NextCell();
}

void frmAssessment::acceptDepartment(int row) {
  clsRevenueCode& revenue = gRevenueCode();
  // An unknown department leaves the rest of the line untouched and holds the cursor on the cell.
  if (!revenue.ValidateRevenue(grdTable->TextMatrix(row, kDept))) {
    grdTable->setCol(kDept);
    return;
  }
  // Another department: whatever the line was priced for is gone.
  facts(row) = LineFacts{};
  // The ID from the catalogue replaces what was typed; the later comparisons with "PA" and "MD"
  // rely on that form.
  const QString id = revenue.RevenueID();
  grdTable->setTextMatrix(row, kDept, id);
  grdTable->setTextMatrix(row, kParticular, revenue.Revenue());
  grdTable->setTextMatrix(row, kWithItems, revenue.WithItems());
  grdTable->setTextMatrix(row, kFixRate, QStringLiteral("N"));
  grdTable->setTextMatrix(row, kSearchInventory, revenue.SearchInventory() ? QStringLiteral("Y") : QStringLiteral("N"));
  grdTable->setTextMatrix(row, kLocation, revenue.LocationID());
  grdTable->setTextMatrix(row, kInventoryCode, revenue.InventoryCode());
  // The department's own exams are always looked up by their code.
  const bool coded = id == QLatin1String("PA") || revenue.WithItems() == QLatin1String("Y") || revenue.SearchInventory() || id == QLatin1String("RU") ||
                     id == QLatin1String("TM") || id == QLatin1String("MD");
  // A department without items is charged by the amount typed for it.
  facts(row).byHand = !coded;
  // With a code to look up the cursor goes to Code, otherwise straight to Amount, since such a
  // line has no price of its own.
  if (m_moveOn) grdTable->setCol(coded ? kCode : kAmount);
}

void frmAssessment::Search_Code(int row) {
  const QString code = grdTable->TextMatrix(row, kCode);
  const QString dept = grdTable->TextMatrix(row, kDept);
  bool found = false;
  // The department picks the catalogue: "MD" the doctors, "PA" the exams, and any other one the
  // stock of its location. Without a location nothing is looked up and the line stays unpriced.
  if (dept == QLatin1String("MD")) {
    found = Search_DoctorFee(code);
    if (!found) ui::MsgBox(QStringLiteral("Invalid Code"));
  } else if (dept == QLatin1String("PA")) {
    found = Search_Exam(code);
    if (!found) ui::MsgBox(QStringLiteral("Invalid Code."), ui::vbOKOnly | ui::vbExclamation);
  } else if (!grdTable->TextMatrix(row, kLocation).trimmed().isEmpty()) {
    // No message follows here, because Search_DrugSupply tells the user itself why it failed.
    found = Search_DrugSupply(code, grdTable->TextMatrix(row, kLocation));
  }
  if (found) {
    LineFacts& f = facts(row);
    // Taken from the cell after the look-up, which may have replaced the typed text with the
    // catalogue's code. ruleLine compares the two to tell whether the line is still priced.
    f.pricedCode = grdTable->TextMatrix(row, kCode).trimmed();
    f.amountTyped = false;
    // The holiday rate is fixed when the code is priced and kept with the line. Lines of
    // departments other than "PA" get 0, and so do all lines on an ordinary day.
    f.holidayRate = dept == QLatin1String("PA") && modMain::HolidayToday() ? gHolidayRate : 0;
    // A new line is of the priority the Stat box gives (the rule writes it).
    applyRule(row);
    Compute_GrossTotal();
    if (m_moveOn) Move_NextCell();
  } else if (m_moveOn) {
    // The look-up failed, so the cursor is held on its cell for another try.
    grdTable->setCol(grdTable->Col());
  }
}

bool frmAssessment::Search_DoctorFee(const QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  search.SearchMode = true;
  if (!search.SearchListing(Code, clsCodeSearch::kDoctorListing)) return false;
  const clsDoctorRecord& d = search.DoctorRecord;
  const int row = grdTable->Row();
  grdTable->setTextMatrix(row, kCode, d.ResultCode);
  grdTable->setTextMatrix(row, kParticular, QStringLiteral("(PF) DR. ") + d.LastName + QStringLiteral(", ") + d.FirstName);
  // A fee has no unit price, so a price left by an earlier code is removed; the amount is typed by
  // hand, and ruleLine takes it as typed.
  grdTable->setTextMatrix(row, kPrice, QString());
  grdTable->setTextMatrix(row, kQuantity, QStringLiteral("1"));
  return true;
}

bool frmAssessment::Search_Exam(const QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  const int row = grdTable->Row();
  search.SearchMode = true;
  search.OtherSectionID = grdTable->TextMatrix(row, kDept);
  // Nothing found leaves the row's prices as they were.
  if (!search.SearchListing(Code, clsCodeSearch::kExamListing)) return false;
  // A copy, not a reference: the search object is shared by the whole program, and the steps below
  // must keep seeing this exam.
  const clsKVDExamRecord exam = search.KVDExamRecord;
  m_lines->Check_DailyCharges(exam.ResultCode);
  // Checked before anything but the code is written, so a refused duplicate leaves the line's name
  // and prices alone.
  if (m_lines->Check_IfItemExist(exam.ResultCode, grdTable->TextMatrix(row, kDept))) {
    ui::MsgBox(QStringLiteral("Exam already selected."), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Assessment"));
    grdTable->setTextMatrix(row, grdTable->Col(), QString());
    return false;
  }

  const QString idNum = txtIdNum->text();
  // The class is trimmed because the rules accept a single letter only; "A " would find no class
  // rate.
  pricing::PatientFacts facts(pricing::AssessmentPatientType(idNum), txtRoomClassID->text().trimmed());
  pricing::UseAssessmentLookups(facts, idNum, StationID);
  // Answers about the patient are carried from line to line; the first grid row starts them
  // afresh.
  pricing::StartAssessmentLine(m_facts, idNum, facts.roomClass, StationID, row == 1);
  facts.useMemo(&m_facts);
  // The switch may have changed since the last exam.
  modGlobals::Load_HMOSocializedPricing();
  pricing::ItemLine line(exam.ResultCode, exam, facts, pricing::Switches::FromGlobals());
  const QString price = pricing::Price(pricing::AssessmentExamRules(), line).round(2).toString(2);

  grdTable->setTextMatrix(row, kCode, exam.ResultCode);
  grdTable->setTextMatrix(row, kParticular, exam.KVDExam);
  // The routine price is kept apart as the base for later calculations. ruleLine starts from it
  // and turns to the Price cell only when it is empty, so surcharges do not pile up on one
  // another.
  grdTable->setTextMatrix(row, kRoutinePrice, price);
  grdTable->setTextMatrix(row, kPrice, price);
  grdTable->setTextMatrix(row, kQuantity, QStringLiteral("1"));
  // With a quantity of 1 the amount equals the price. Search_Code then calls applyRule, which
  // brings in the ticked boxes.
  grdTable->setTextMatrix(row, kAmount, price);
  grdTable->setTextMatrix(row, kFixRate, exam.Fixrate == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N"));
  if (modMain::HolidayToday()) {
    m_lines->Apply_HolidayRate();
    grdTable->setTextMatrix(row, kType, kRoutine);
  } else {
    lblHoliday->setText(QString());
    Compute_GrossTotal();
  }
  return true;
}

bool frmAssessment::Search_DrugSupply(const QString& Code, const QString& LocationID) {
  const int row = grdTable->Row();
  // Particular holds the department's name until an item replaces it, so the list opens under that
  // name, for instance "Csr Supplies" for "CSR SUPPLIES".
  gDrugList->ListTitle = properCase(grdTable->TextMatrix(row, kParticular));
  gDrugList->DrugsORCSR = false;
  // A numeric entry is taken as the item's ID as it stands; any other text opens the list, and the
  // ID chosen there is used.
  const QString item = db::IsNumericText(Code) ? Code : gDrugList->ShowList(Code, true, LocationID);
  clsDrugItem& drug = *gDrug->Drug;
  // Under socialized pricing the patient's number goes along with the search.
  const bool found =
      SocializedPricing ? drug.SearchDrug(item, LocationID, QVariant(), txtIdNum->text()) : drug.SearchDrug(item, LocationID);
  if (!found) {
    ui::MsgBox(QStringLiteral("Item not found on file."), ui::vbOKOnly | ui::vbInformation);
    return false;
  }
  if (gAllowZeroOnHand) {
    // Get_OnHand leaves its answer in the global gOnHand, so it must run directly before the test.
    modGlobals::Get_OnHand(item, LocationID);
    if (gOnHand <= 0) {
      ui::MsgBox(drug.DrugName + QStringLiteral(" has no stocks left. The system can't process the specified item."),
                 ui::vbOKOnly | ui::vbInformation);
      // The department is emptied as well, so the line has to be started again from its first
      // cell.
      for (int c = kDept; c <= kPrice; ++c) grdTable->setTextMatrix(row, c, QString());
      return false;
    }
  }
  const QString price = money(drug.Invent.SellingPriceIn);
  grdTable->setTextMatrix(row, kCode, item);
  grdTable->setTextMatrix(row, kParticular, drug.DrugName);
  grdTable->setTextMatrix(row, kRoutinePrice, price);
  // The Amount cell is not written here: applyRule, called from Search_Code, works it out from
  // this price and the quantity of 1.
  grdTable->setTextMatrix(row, kPrice, price);
  grdTable->setTextMatrix(row, kQuantity, QStringLiteral("1"));
  return true;
}

bool frmAssessment::stockLimitExceeded(int row) {
  // True means the quantity was refused. Lines not drawn from stock pass without a look at the
  // inventory.
  if (!isStockLine(row)) return false;
  modGlobals::Get_OnHand(grdTable->TextMatrix(row, kCode), grdTable->TextMatrix(row, kLocation));
  // The limit is inclusive: with 5 on hand a quantity of 5 passes, while 6 is refused and set back
  // to 1.
  if (gOnHand >= db::Number(grdTable->TextMatrix(row, kQuantity))) return false;
  ui::MsgBox(QStringLiteral("Available stock on hand for this item is: (") + QString::number(gOnHand) +
                 QStringLiteral(")\nPlease enter a quantity not greater than the stock on hand."),
             ui::vbOKOnly | ui::vbInformation, QStringLiteral("Stock Limit"));
  grdTable->setTextMatrix(row, kQuantity, QStringLiteral("1"));
  grdTable->setCol(kCode);
  return true;
}

// Department, Code, Type, Quantity, then the Amount where it is typed, then the next line's
// Department; a doctor's fee goes from its Code straight to its Amount.
void frmAssessment::Move_NextCell() {
  const int r = grdTable->Row(), c = grdTable->Col();
  const bool open = amountOpen(r);
  const auto editable = [&](int i) {
    return i == kDept || i == kCode || (i == kType && !grdTable->ColLocked(kType)) || i == kQuantity || (i == kAmount && open);
  };
  int target = -1;
  if (grdTable->TextMatrix(r, kDept) == QLatin1String("MD")) {
    // From Code, column 2, the search starts at 6, the quantity, which counts as editable, and the
    // target is the column after it: 7, the amount. From the amount it starts at 11, finds
    // nothing, and the cursor goes to the next line.
    for (int i = c + 4; i <= kRoutinePrice && target < 0; ++i)
      if (editable(i)) target = i + 1;
  } else {
    // From Code, column 2, this gives 4 while Type is open and 6 while it is locked. From Quantity
    // it gives 7 only where the amount may be typed, else no column at all.
    for (int i = c + 1; i <= kRoutinePrice && target < 0; ++i)
      if (editable(i)) target = i;
  }
  if (target < 0 || target > kRoutinePrice) {
    // A new row is added only when the cursor leaves the last one. With r as its index the grid
    // has r + 1 rows, so r + 2 makes one more.
    if (r == grdTable->Rows() - 1) grdTable->setRows(r + 2);
    grdTable->setRow(r + 1);
    target = kDept;
  }
  grdTable->setCol(target);
}

void frmAssessment::Compute_GrossTotal() {
  // Row 0 holds the headings and is left out. The total is rebuilt from the cells, so it must be
  // called after the amounts are written.
  txtGross->setText(grdTable->ColumnTotal(kAmount, 1, grdTable->Rows() - 1).round(2).toGroupedString(2));
}

// ---------------------------------------------------------------------------------------------
// Surcharges and mark-up

// Every line with a price of its own, a fixed-rate one too; a doctor's fee and a department
// charged by the amount typed for it have none and keep their amounts.
bool frmAssessment::takesSurcharge(int row) const {
  // A row beyond the end of m_lines_ counts as not charged by hand. facts() cannot be used here:
  // it may enlarge the vector, and this method is const.
  const bool ownPrice = !(row < int(m_lines_.size()) && m_lines_[row].byHand) && grdTable->TextMatrix(row, kDept) != QLatin1String("MD");
  return ownPrice && !grdTable->TextMatrix(row, kCode).trimmed().isEmpty();
}

frmAssessment::LineFacts& frmAssessment::facts(int row) {
  // Grows the vector to reach the row, the new entries with default facts. The returned reference
  // holds only until a later call with a higher row enlarges the vector again.
  if (row >= int(m_lines_.size())) m_lines_.resize(row + 1);
  return m_lines_[row];
}

charges::Boxes frmAssessment::boxes() const { return charges::BoxesOf(chkStat, chkHoliday, chkStatFee, MarkupPercent); }

charges::Line frmAssessment::ruleLine(int r) const {
  // A row without facts gets default ones, so reading a line does not change the form.
  const LineFacts f = r < int(m_lines_.size()) ? m_lines_[r] : LineFacts{};
  const QString code = grdTable->TextMatrix(r, kCode).trimmed();
  charges::Line line;
  line.screen = charges::Screen::Assessment;
  const bool byHand = f.byHand;
  // A line counts as priced only while its cell still holds the code that was looked up. A code
  // typed over it but not yet found makes the line unpriced, and applyRule then leaves it alone.
  line.priced = byHand || (!code.isEmpty() && f.pricedCode == code);
  const QString base = grdTable->TextMatrix(r, kRoutinePrice).trimmed();
  line.base = db::Currency::rounded(db::LeadingNumber(base.isEmpty() ? grdTable->TextMatrix(r, kPrice) : base), 2);
  line.quantity = grdTable->TextMatrix(r, kQuantity).trimmed();
  line.takesSurcharge = takesSurcharge(r);
  line.takesMarkup = line.takesSurcharge;
  line.holidayRate = f.holidayRate;
  line.type = grdTable->TextMatrix(r, kType);
  // The typed amount is set for lines that have no price to calculate from, and for priced lines
  // whose amount the user entered. Otherwise it stays unset and the amount comes from base and
  // quantity.
  if (!line.takesSurcharge || f.amountTyped) line.typed = db::Currency::typed(db::LeadingNumber(grdTable->TextMatrix(r, kAmount)));
  return line;
}

void frmAssessment::applyRule(int r) {
  // The line and the boxes are read once, before any cell is written, so the type and the amount
  // below are worked out from the same state.
  const charges::Line line = ruleLine(r);
  if (!line.priced) return;
  const charges::Boxes b = boxes();
  // Without surcharges in force the Type cell is the user's own choice and is not overwritten.
  if (b.surcharges) grdTable->setTextMatrix(r, kType, charges::Type(line, b));
  if (charges::TypedStands(line, b)) return;
  // A typed amount that gives way to a ticked box is gone: unticking the box does not bring it back.
  if (line.typed) facts(r).amountTyped = false;
  grdTable->setTextMatrix(r, kAmount, charges::Amount(line, b).toString(2));
}

// A box the user changes takes back the typed amounts it applies to and holds every line to the rule.
void frmAssessment::applySurcharges() {
  for (int r = 1; r < grdTable->Rows(); ++r) {
    // The flag is dropped before applyRule, which reads the line again and then no longer sees a
    // typed amount.
    if (charges::GivesWay(ruleLine(r))) facts(r).amountTyped = false;
    applyRule(r);
  }
  Compute_GrossTotal();
}

// The rule rewrites each line's amount and its Type.
void frmAssessment::chkStat_Click() {
  if (gIsMarkup) applySurcharges();
}

void frmAssessment::chkHoliday_Click() {
  if (gIsMarkup) applySurcharges();
}

void frmAssessment::chkStatFee_Click() {
  // Ticking the box changes no amount yet: it only opens the panel, and grdMarkup_Click applies
  // the percentage picked there. Unticking takes effect at once.
  if (chkStatFee->isChecked()) {
    pctMarkup->show();
    Get_Markup();
    return;
  }
  // Must come before applySurcharges, which reads the percentage through boxes(); the other way
  // round the old mark-up would stay in the amounts.
  MarkupPercent = 0;
  applySurcharges();
  pctMarkup->hide();
}

void frmAssessment::Get_Markup() { rates::Get_Markup(*grdMarkup); }

void frmAssessment::grdMarkup_Click() {
  bool ok = false;
  // Column 2 of the chosen row holds the percentage. Text that is no number leaves the current
  // mark-up and the open panel as they are.
  const double percent = grdMarkup->TextMatrix(grdMarkup->Row(), 2).trimmed().toDouble(&ok);
  if (!ok) return;  // the heading or an empty panel
  MarkupPercent = percent;
  applySurcharges();
  pctMarkup->hide();
}

namespace {

const QString kAssessment = QStringLiteral("Assessment");
const QString kMessage = QStringLiteral("Message");

// The number a cell starts with, 0 when none (as the grid's amounts are read).
double cellValue(const QString& cell) {
  QString text = cell.trimmed();
  text.remove(QLatin1Char(','));
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok ? v : 0;
}

QString noBlanks(QString text) {
  // Blanks inside the text go too, so "PA 12" becomes "PA12", and a cell of blanks alone counts as
  // empty.
  text.remove(QLatin1Char(' '));
  return text;
}

}  // namespace

bool frmAssessment::entryChecks() {
  // Either the code or the name is enough, which lets a doctor typed in by name pass.
  if (txtDoctor->text().isEmpty() && txtDoctorID->text().isEmpty()) {
    ui::MsgBox(QStringLiteral("Incomplete Data. Enter requesting doctor."), ui::vbInformation, kMessage);
    txtDoctorID->setFocus();
    return false;
  }
  // A wholly empty row passes; Move_NextCell leaves one behind after the last line. A row with
  // department "PA" and no code is refused, and the first refusal ends the check.
  for (int r = 1; r < grdTable->Rows(); ++r) {
    const QString dept = noBlanks(grdTable->TextMatrix(r, kDept));
    const QString code = noBlanks(grdTable->TextMatrix(r, kCode));
    const QString particular = noBlanks(grdTable->TextMatrix(r, kParticular));
    QString refusal;
    if (!particular.isEmpty() && code.isEmpty() && dept.isEmpty())
      refusal = QStringLiteral("Please check your entry for Department Code and Item Code.");
    else if (!code.isEmpty() && dept.isEmpty())
      refusal = QStringLiteral("Department Code is Missing. Please check your entry.");
    else if (!dept.isEmpty() && code.isEmpty())
      refusal = QStringLiteral("Item Code is Missing. Please check your entry.");
    if (!refusal.isEmpty()) {
      ui::MsgBox(refusal, ui::vbInformation);
      return false;
    }
  }
  return true;
}

bool frmAssessment::checkLinesByRule() {
  // The facts come from ruleLine and boxes(), the same sources applyRule uses, so the check and
  // the screen start from the same base, quantity and ticked boxes. Rows without a code are left
  // out.
  return charges::CheckLines(
      1, grdTable->Rows() - 1, [this](int r) { return !grdTable->TextMatrix(r, kCode).trimmed().isEmpty(); },
      [this](int r) { return ruleLine(r); }, boxes(), [this](int r) { return grdTable->TextMatrix(r, kAmount); },
      [this](int r) { return grdTable->TextMatrix(r, kCode); });
}

void frmAssessment::cmdSave_Click() {
  // Puts the cell still being edited into the grid first; otherwise the checks and the save would
  // read its old content.
  grdTable->CommitEdit();
  if (!entryChecks()) return;
  QString number;
  if (!Save_Assessment(number)) return;
  // Form_Unload asks whether to abandon the entry while this box holds text, so it is emptied
  // before the window closes.
  txtSname->clear();
  Unload();
}

void frmAssessment::cmdPrint_Click() {
  grdTable->CommitEdit();
  if (!entryChecks()) return;
  QString number;
  // A refused or failed save keeps the lines on the screen for correction.
  if (!Save_Assessment(number)) return;
  try {
    // The slip's table is emptied first, so that lines of an earlier slip do not appear on this
    // one.
    modStoredProcs::Clear_ChargeSlipTable();
    for (int r = 1; r < grdTable->Rows(); ++r) {
      const QString dept = grdTable->TextMatrix(r, kDept);
      if (dept.trimmed().isEmpty()) continue;
      // Department and code are joined into one item number: "PA" and "101" give "PA101".
      // ProcessedBy was set by Save_Assessment, which therefore has to run first.
      gConn->Execute(db::CallText(QStringLiteral("CLINICAL_AREA..spPulmo_DumpChargeSlip"),
                                  {dept + grdTable->TextMatrix(r, kCode), grdTable->TextMatrix(r, kParticular),
                                   grdTable->TextMatrix(r, kQuantity), grdTable->TextMatrix(r, kRoutinePrice),
                                   grdTable->TextMatrix(r, kAmount), ProcessedBy}));
    }
    gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), ProcessedBy,
                                         QStringLiteral("Save/Print Assessment for Patient: ") + txtSname->text() + QStringLiteral("( ") +
                                             number + QStringLiteral(" ) "));
    Print_Assessment(number);
  } catch (const std::exception& e) {
    // The assessment stays saved; only its slip is missing (the list reprints it).
    ui::MsgBox(QStringLiteral("Assessment slip not printed! ") + posting::FailureText(e), ui::vbCritical, kMessage);
  }
  txtSname->clear();
  Unload();
}

bool frmAssessment::Save_Assessment(QString& AssessmentNum) {
  const QString patientName = txtSname->text().trimmed() + QStringLiteral(", ") + txtFname->text().trimmed() + QLatin1Char(' ') +
                              txtMname->text().trimmed();
  // Three empty name boxes leave just the comma after trimming; any one part filled in gets past
  // this test.
  if (patientName.trimmed() == QLatin1String(",")) {
    ui::MsgBox(QStringLiteral("Please enter the patient's lastname."), ui::vbExclamation, kAssessment);
    return false;
  }
  const std::optional<QString> user = posting::ProcessedBy();
  // Without a confirmed user the save ends here, before a number is drawn.
  if (!user) return false;
  ProcessedBy = *user;

  struct Entry {
    QString dept, code, particular, stat, quantity, amount;
    double routinePrice;
  };
  // The lines are gathered and checked before the transaction starts, so that no message box keeps
  // it open while it waits for an answer.
  std::vector<Entry> entries;
  for (int r = 1; r < grdTable->Rows(); ++r) {
    const QString dept = grdTable->TextMatrix(r, kDept);
    const QString code = grdTable->TextMatrix(r, kCode);
    if (!dept.trimmed().isEmpty()) {
      if (code.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("itemid not entered"), ui::vbInformation);
        return false;
      }
      // An amount of 0 or less is refused, and so is an empty or unreadable one, which cellValue
      // reads as 0.
      if (cellValue(grdTable->TextMatrix(r, kAmount)) <= 0) {
        ui::MsgBox(QStringLiteral("Please enter the quantity for the exam ") + grdTable->TextMatrix(r, kParticular) + QLatin1Char('.'),
                   ui::vbExclamation, kAssessment);
        return false;
      }
    }
    // Reached with an empty code only by a row that has no department either, such as the empty
    // last row; it is skipped.
    if (code.trimmed().isEmpty()) continue;
    entries.push_back({dept, code, grdTable->TextMatrix(r, kParticular),
                       grdTable->TextMatrix(r, kType) == kStat ? QStringLiteral("Y") : QStringLiteral("N"),
                       grdTable->TextMatrix(r, kQuantity), grdTable->TextMatrix(r, kAmount),
                       cellValue(grdTable->TextMatrix(r, kRoutinePrice))});
  }
  // Nothing to assess: no number is used for an empty slip.
  if (entries.empty()) {
    ui::MsgBox(QStringLiteral("Item Code is Missing. Please check your entry."), ui::vbInformation);
    return false;
  }
  // Every line as the charge rule gives it, before anything is written.
  if (!checkLinesByRule()) return false;

  const QString today = clk::workstationNow().date().toString(QStringLiteral("MM/dd/yyyy"));
  QString number;
  QByteArray unknown;
  // An empty result means the save was made. The number is captured by reference, so the failure
  // message below can still name it.
  const QString failure = posting::InTransaction([&](db::Connection& conn) {
    number = Get_AssessmentNum(conn);
    // The number is issued once, before the lines, and each line then carries it.
    hospital_db::IssueAssessmentNum(conn, number);
    for (const Entry& e : entries) {
      conn.Execute(db::CallText(QStringLiteral("Clinical_Area..spPulmo_AssessmentEntry"),
                                {QString(), patientName, today, e.dept, e.code, e.quantity, e.amount, ProcessedBy, number,
                                 noBlanks(txtIdNum->text()), e.stat, noBlanks(txtDoctorID->text()), noBlanks(txtHospNum->text()),
                                 txtDoctor->text(), e.particular, db::FixedText(e.routinePrice, 2)}));
      gGlobal().SaveAuditTrail_UserLogFile(QStringLiteral("PA"), ProcessedBy,
                                           QStringLiteral("Save Assessment for Patient: ") + txtSname->text() + QStringLiteral("( ") +
                                               number + QStringLiteral(" - ") + e.code + QStringLiteral(" ) "));
    }
    LogUserUpdate(conn, ProcessedBy, gDeptCode, QStringLiteral("SAVE ASSESSMENT ") + number);
  }, &unknown);
  // The message gets the patient, the codes and the number if one was drawn, so the user can tell
  // which entry is in doubt. The lines stay on the screen.
  if (!failure.isEmpty()) {
    // the number the save drew is drawn again by the next save when this one was not made
    QStringList codes;
    for (const Entry& e : entries) codes << e.code;
    const QString idNum = noBlanks(txtIdNum->text());
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved! "), failure, unknown,
                             posting::UnconfirmedEntry(QStringLiteral("the assessment"),
                                                       idNum.isEmpty() ? patientName.trimmed() : QStringLiteral("%1 (%2)").arg(patientName.trimmed(), idNum),
                                                       codes, number.isEmpty() ? QString() : QStringLiteral("assessment ") + number),
                             ui::vbCritical, kMessage);
    return false;
  }
  ui::MsgBox(QStringLiteral("Data Successfully Saved!"), ui::vbOKOnly, kMessage);
  // Handed out only on success; the callers use it after a true result and not otherwise.
  AssessmentNum = number;
  return true;
}

// Inside the save's transaction: the number is taken and its counter advanced in one step, so a
// failed save gives it back and two saves never share it.
QString frmAssessment::Get_AssessmentNum(db::Connection& conn) {
  if (gIsForBIR) {
    const QString id = noBlanks(txtIdNum->text());
    // Only two kinds exist here: a numeric patient number gives "I", and everything else, "CASH"
    // and an empty number included, gives "O".
    const QString kind = !id.isEmpty() && db::IsNumericText(id) ? QStringLiteral("I") : QStringLiteral("O");
    // The number drawn is left in gChargeSlipFormat. When none can be drawn, the exception leaves
    // the save before the first line is written.
    if (!modGlobals::Draw_ChargeSlipFormat(conn, QStringLiteral("PA"), kind))
      throw db::DbError(QStringLiteral("There is no charge-slip number set up for the department."));
    return gChargeSlipFormat;
  }
  // The counter is appended without padding: 512 gives "PA512".
  return QStringLiteral("PA") + QString::number(db::DrawCounter(conn, hospital_db::kAssessmentCounter));
}

void frmAssessment::Print_Assessment(const QString& AssessmentNum) {
  // The name on the slip is that of the validated user where validation is switched on, else that
  // of the current user, or empty when there is none.
  const QString userName = gIsAllowValidate ? gValidatedUserName : (gCurrentUser ? gCurrentUser->employeename() : QString());
  // The report's values are passed by position, without names, so their order must stay as it is.
  // If the report does not open, nothing is shown.
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\ChargeSlipNew.rpt")), QStringLiteral("CLINICAL_AREA"),
                            {gCompany, gAddress, userName, AssessmentNum, txtIdNum->text(), gDeptCode, QStringLiteral("ORIGINAL COPY")}))
    return;
  modMain::Show_Report(false, QStringLiteral("Respiratory Therapy Assessment"), false);
}
