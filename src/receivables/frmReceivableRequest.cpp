/*
 * Takes late charges for one patient, posts them as a single request and can print the charge
 * slip. Form_Load clears the state, fills the header by patient type and hands that patient's
 * facts and this screen's price rules to RequestLines, which does the look-ups. An accepted cell
 * commit runs through grdInput_ValidateCell and then grdInput_AfterEdit. The grid holds the
 * visible text, while m_rows holds what the text cannot tell, such as the code a row was priced
 * for, and ruleLine joins the two for pricing and checking. Both save buttons commit the open
 * edit, run the checks and only then call Save_Data.
 */
#include "receivables/frmReceivableRequest.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/clsRevenueCode.h"
#include "core/charge_rule.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "core/rate_lookups.h"
#include "core/request_posting.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "inpatient_requests/frmRequest.h"
#include "inpatient_requests/holiday_marquee.h"
#include "inpatient_requests/request_header.h"
#include "inpatient_requests/request_lines.h"
#include "inpatient_requests/requesting_doctor.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "components/patient.h"
#include "components/patient_search.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/handler.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/msgbox.h"
#include "receivables/receivable_pricing.h"
#include "ui_frmReceivableRequest.h"

// The billed-patient search opens this screen by the text "frmReceivableRequest", so a renamed
// class needs that text changed with it.
KAVDELL_REGISTER_FORM(frmReceivableRequest)

namespace {

using C = RequestLines;
// The limit itself is accepted and anything above it is refused. The message in
// grdInput_ValidateCell spells the number out, so the two change together.
constexpr double kLargestQuantity = 32767;
const QString kMessage = QStringLiteral("Message");
const QStringList kTypes = {QStringLiteral("ROUTINE"), QStringLiteral("STAT")};

void log(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }

}  // namespace

frmReceivableRequest::frmReceivableRequest()
    : Form(QStringLiteral("frmReceivableRequest")), m_ui(std::make_unique<Ui::frmReceivableRequest>()) {
  // Creates the widgets. The control members below are plain pointers to them, so none can be
  // filled before this call.
  m_ui->setupUi(this);
  Ui::frmReceivableRequest& u = *m_ui;
  txtLname = u.txtLname;
  txtFname = u.txtFname;
  txtMname = u.txtMname;
  txtBdate = u.txtBdate;
  txtAge = u.txtAge;
  txtSex = u.txtSex;
  txtWeight = u.txtWeight;
  txtHeight = u.txtHeight;
  txtBloodType = u.txtBloodType;
  txtHospNum = u.txtHospNum;
  txtIdNum = u.txtIdNum;
  txtAdmDate = u.txtAdmDate;
  txtRoom = u.txtRoom;
  txtDoctorID = u.txtDoctorID;
  txtDoctor = u.txtDoctor;
  txtCompany = u.txtCompany;
  txtOrNo = u.txtOrNo;
  txtAmount = u.txtAmount;
  txtGross = u.txtGross;
  lblCorvida = u.lblCorvida;
  lblCS = u.lblCS;
  lblPH = u.lblPH;
  lblHoliday = u.lblHoliday;
  chkStat = u.chkStat;
  chkHoliday = u.chkHoliday;
  chkStatFee = u.chkStatFee;
  cmdSave = u.cmdSave;
  cmdSavePrint = u.cmdSavePrint;
  cmdClose = u.cmdClose;
  cmdDoctor = u.cmdDoctor;
  grdInput = u.grdInput;
  u.cmdCDF->hide();  // this screen makes no deposit-fund check
  u.pctMarkup->hide();
  u.cmdPrecaution->hide();

  Timer2 = new HolidayMarquee(this, lblHoliday);

  // RequestLines works on this screen's own grid and is given pointers to its boxes, not copies of
  // their text. The controls and the marquee must therefore exist before this block.
  m_lines = std::make_unique<RequestLines>(*grdInput);
  m_lines->txtIdNum = txtIdNum;
  m_lines->txtHospNum = txtHospNum;
  m_lines->txtRoom = txtRoom;
  m_lines->txtGross = txtGross;
  m_lines->lblHoliday = lblHoliday;
  m_lines->pctMarkup = u.pctMarkup;
  m_lines->Timer2 = Timer2;

  grdInput->onEnterCell([this](int, int) { grdInput_EnterCell(); });
  grdInput->onChange([this](int, int, const QString&) { grdInput_Change(); });
  grdInput->onValidateCell([this](int, int col, const QString&, int, bool& cancel) { grdInput_ValidateCell(col, cancel); });
  grdInput->onAfterEdit([this](int, int col) { grdInput_AfterEdit(col); });
  grdInput->onRowDeleted([this](int row) {
    // m_rows is indexed by grid row, so deleting row 2 must move the facts of row 3 down to 2, or
    // they would describe the wrong line. The list grows only when a row's facts are first written
    // and can be shorter than the grid, hence the bound check.
    if (row < int(m_rows.size())) m_rows.erase(m_rows.begin() + row);
    refreshTotal();
  });

  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmReceivableRequest::cmdClose_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmReceivableRequest::cmdSave_Click);
  ui::connectHandler(cmdSavePrint, &QPushButton::clicked, this, &frmReceivableRequest::cmdSavePrint_Click);
  m_doctor = new RequestingDoctor(this, txtDoctorID, txtDoctor, cmdDoctor, grdInput);
}

frmReceivableRequest::~frmReceivableRequest() = default;

bool frmReceivableRequest::invalidEntry() const { return m_lines->ItemNotFound; }

// ---------------------------------------------------------------------------------------------
// Load, header and layout

void frmReceivableRequest::Form_Load() {
  // State left by an earlier opening is reset before anything is loaded. A leftover ItemNotFound
  // would send the cursor back to the department, and a leftover SuspendTotal would stop the total
  // from following the amounts.
  m_lines->ItemNotFound = false;
  SuspendTotal = false;
  ReturnToCode = false;
  HolidayPrice = 0;
  Timer2->Restart();
  move(0, 0);
  lblHoliday->clear();
  SocializedPricing = modGlobals::GetSettingSocializedPricing();
  for (QLineEdit* box : {txtLname, txtFname, txtMname, txtBdate, txtAge, txtSex, txtWeight, txtHeight, txtBloodType, txtHospNum,
                         txtIdNum, txtAdmDate, txtRoom, txtDoctorID, txtDoctor, txtCompany, txtOrNo, txtAmount})
    box->clear();
  txtDoctor->setEnabled(false);
  txtGross->setText(QStringLiteral("0.00"));
  lblCorvida->hide();
  // Saving stays closed until commitCode runs for a line and opens both buttons.
  cmdSave->setEnabled(false);
  cmdSavePrint->setEnabled(false);
  AttendingDoctorID.clear();
  RoomClassID.clear();
  // What an earlier opening saved belongs to its own patient.
  ChargeSlipNo.clear();
  FormType.clear();

  if (!loadHeader()) {
    // Charges to a patient the screen cannot show would go to an empty hospital number.
    ui::MsgBox(QStringLiteral("Patient not found."), ui::vbOKOnly | ui::vbInformation, kMessage);
    // The return has to follow: the rest of the load would set up pricing and a grid for a patient
    // who was not found.
    Unload();
    return;
  }

  // Handed over only now because loadHeader fills RoomClassID. It does so for an admission; for a
  // visit or a walk-in the class stays empty.
  m_lines->PatientType = PType;
  m_lines->ChargeScreen = charges::Screen::ReceivableRequest;
  m_lines->RoomClassID = RoomClassID;
  m_lines->SocializedPricing = SocializedPricing;
  m_lines->LastCompanyPrice = 0;
  // The pricing callback below captures these copies by value, so it keeps using the patient
  // loaded here whatever the boxes show later. Form_Load builds it afresh at every opening.
  const QString patientType = PType;
  const QString idNum = txtIdNum->text();
  const QString room = txtRoom->text();
  m_lines->Own = RequestLines::OwnPricing{&receivables::ExamRules(), &pricing::InpatientOtherRevenueRules(),
                                          [idNum, room](pricing::PatientFacts& facts) { receivables::UseLookups(facts, idNum, room); },
                                          patientType != QLatin1String("I")};

  // Two rows are the heading and one empty entry row, which is where the cursor is put next.
  Initialize_TableInput(2);
  log(QStringLiteral("Open Request Entry Form; "));
  grdInput->setCol(C::kDept);
  grdInput->setRow(1);
  grdInput->setFocus();
}

// Picks the look-up by PType and keeps what the header boxes do not hold: the attending doctor for
// "I" and "O", the room class for "I". A walk-in leaves both empty. Any other type returns false
// without a look-up, so Form_Load reports it as a patient not found.
bool frmReceivableRequest::loadHeader() {
  const RequestHeader header = RequestHeader::Of(*this);
  if (PType == QLatin1String("I")) {
    const std::optional<RequestHeader::Admission> admission = header.LoadAdmission(IdNumber);
    if (!admission) return false;
    AttendingDoctorID = admission->attendingDoctor;
    RoomClassID = admission->roomClassID;
    return true;
  }
  if (PType == QLatin1String("O")) {
    const std::optional<RequestHeader::Visit> visit = header.LoadVisit(IdNumber);
    if (!visit) return false;
    AttendingDoctorID = visit->doctorId;
    return true;
  }
  return PType == QLatin1String("W") && header.LoadWalkIn(IdNumber);
}

// Trimming serves the check only; the text is passed on as it came.
QString frmReceivableRequest::ComputeAge(const QString& BirthDate) {
  // No birth date, or one that is not a date, tells no age.
  if (BirthDate.trimmed().isEmpty() || !db::ParseDateText(BirthDate.trimmed())) return QString();
  return frmRequest::ComputeAge(BirthDate);
}

void frmReceivableRequest::Initialize_TableInput(int Rows) {
  grdInput->setCols(15);
  grdInput->setRows(1);  // the old lines go
  // At least one entry row stays below the heading: Rows of 0 or 1 still gives 2.
  grdInput->setRows(std::max(Rows, 2));
  grdInput->setEntryRow(true);
  // The facts go with the old lines. Kept, they would attach themselves to new lines that land on
  // the same row numbers.
  m_rows.clear();
  frmRequest::LayOutRequestGrid(*grdInput);
  // Set after the shared layout, so that this screen's whole-number format has the last word.
  grdInput->setColFormat(C::kQuantity, QStringLiteral("0"));

  frmRequest::ShowGridSwitches(chkStat, chkHoliday, chkStatFee, lblCorvida, lblCS, lblPH, txtIdNum->text(), PType == QLatin1String("O"));
}

// Counterpart of the Restart in Form_Load.
void frmReceivableRequest::Form_Unload(bool&) { Timer2->stop(); }

void frmReceivableRequest::cmdClose_Click() {
  log(QStringLiteral("Click Exit; "));
  Unload();
}

// ---------------------------------------------------------------------------------------------
// Save, Save and Print

frmReceivableRequest::RowFacts& frmReceivableRequest::rowFacts(int row) {
  // Grows the list on demand: the first write to row 3 makes entries 0 to 3, entry 0 standing for
  // the heading. The reference is good only until the list grows or a row is deleted, so fetch it
  // again instead of keeping it. To read without growing, use rowFactsOf, which gives defaults for
  // a row not yet stored.
  if (row >= int(m_rows.size())) m_rows.resize(row + 1);
  return m_rows[row];
}

// Describes one grid row to the charge rule. Amounts worked out during entry and the checks before
// a save both come through here, so a line is judged by the same facts it was priced with.
charges::Line frmReceivableRequest::ruleLine(int r) const {
  const RowFacts f = rowFactsOf(r);
  const QString code = grdInput->TextMatrix(r, C::kCode).trimmed();
  charges::Line line;
  line.screen = charges::Screen::ReceivableRequest;
  // A line counts as priced only while its code is the one the look-up succeeded for. After "A100"
  // is overtyped with "B200", pricedCode is still "A100" and the line is unpriced until the new
  // look-up succeeds. The test for an empty code matters because an untouched row has an empty
  // pricedCode too, and the two would match.
  line.priced = f.amountOpen || (!code.isEmpty() && f.pricedCode == code);
  // The price the line's bill carries, holiday surcharge included.
  line.base = db::Currency::rounded(db::LeadingNumber(grdInput->TextMatrix(r, C::kPrice)), 2);
  line.quantity = grdInput->TextMatrix(r, C::kQuantity).trimmed();
  line.takesSurcharge = false;
  line.feeAwaited = !f.amountOpen && charges::AwaitsDoctorsFee(grdInput->TextMatrix(r, C::kDept), line.base);
  // Only an amount that is the user's own is passed on as typed. For a computed amount the field
  // keeps its default.
  if (f.amountOpen || f.amountTyped) line.typed = db::Currency::typed(db::LeadingNumber(grdInput->TextMatrix(r, C::kAmount)));
  return line;
}

bool frmReceivableRequest::checkBeforePosting() {
  return frmRequest::CheckLinesBeforePosting(*grdInput, txtDoctorID, txtDoctor, [this](int r) { return ruleLine(r); });
}

bool frmReceivableRequest::checkLinesByRule() const {
  return frmRequest::CheckLinesByRule(*grdInput, [this](int r) { return ruleLine(r); }, charges::Boxes{});
}

void frmReceivableRequest::cmdSave_Click() {
  // Text still in the cell editor must reach the grid first, since the checks and the posting read
  // the grid's cells.
  grdInput->CommitEdit();
  if (!checkBeforePosting() || !checkLinesByRule()) return;
  const bool saved = Save_Data();
  // The log entry and the poll restart follow a failed save as well; only the closing depends on
  // the result.
  log(QStringLiteral("Click Save; "));
  frmRequest::RestartPendingPoll();
  // A refused gate or a failed save keeps the lines on the screen.
  if (saved) Unload();
}

void frmReceivableRequest::cmdSavePrint_Click() {
  grdInput->CommitEdit();
  if (!checkBeforePosting() || !checkLinesByRule()) return;
  // A successful save closes the form inside Print_ChargeSlip. The two calls that follow use no
  // member of the form, and anything added after them should keep to that.
  if (Save_Data()) Print_ChargeSlip();
  log(QStringLiteral("Click Save and Print; "));
  frmRequest::RestartPendingPoll();
}

posting::Request frmReceivableRequest::PostingRequest() const {
  posting::Request request;
  request.patientType = PType;
  request.patientKind = PType;
  // Kind and type are the same on this screen. The number in patIdNum is the one the caller passed
  // in, while idNum is the one shown in the header box.
  request.patIdNum = IdNumber;
  request.hospNum = txtHospNum->text();
  request.idNum = txtIdNum->text();
  request.lastName = txtLname->text();
  request.firstName = txtFname->text();
  request.room = txtRoom->text();
  request.doctorId = txtDoctorID->text();
  request.doctorName = txtDoctor->text();
  request.attendingDoctorCode = AttendingDoctorID;
  request.examFormType = FormType;
  request.departmentSlipAlways = true;
  request.userLogAction = QStringLiteral("IPD SAVE REQUEST ");
  // Visits and walk-ins post under different rules from admissions. Save_Data copies the holiday
  // price into the lines for every patient type, but billsHolidayPrice is set only here.
  if (PType != QLatin1String("I")) {
    request.unflaggedDepts = {QStringLiteral("RU"), QStringLiteral("RN")};
    request.emptyDeptIsDepartment = true;
    request.billsHolidayPrice = true;
  }
  return request;
}

bool frmReceivableRequest::Save_Data() {
  // Settled first: without a user to post under, nothing is collected or posted.
  const std::optional<QString> user = posting::ProcessedBy();
  if (!user) return false;
  std::vector<posting::Line> lines = frmRequest::GridLines(*grdInput);
  posting::CheckRevenues(lines);
  // The facts are found by the grid row the line carries, not by its place in the list, so the two
  // need not run in parallel.
  for (posting::Line& line : lines)
    line.holidayPrice = rowFactsOf(line.row).holidayPrice;

  const posting::Request request = PostingRequest();
  // While this is set, grdInput_Change and grdInput_AfterEdit leave the total alone.
  SuspendTotal = true;
  const posting::Outcome outcome = posting::Post(request, lines, *user);
  SuspendTotal = false;
  if (!outcome.saved) return false;
  // Only what was posted is shown: a refused or failed save leaves the lines as the user entered them.
  frmRequest::ShowRevenues(*grdInput, lines);
  // Print_ChargeSlip takes the slip number from here, so it must be stored before success is
  // reported.
  ChargeSlipNo = outcome.chargeSlipNum;
  FormType = outcome.examFormType;
  return true;
}

void frmReceivableRequest::Print_ChargeSlip() {
  // Call only after Save_Data has returned true: the slip number comes from that save, and the
  // lines are read again from the grid, which by then shows the posted revenues.
  posting::SlipPrint slip;
  slip.chargeSlipNum = ChargeSlipNo;
  slip.lastName = txtLname->text();
  slip.firstName = txtFname->text();
  slip.idNum = txtIdNum->text();
  slip.copyLabel.clear();
  // A validated user takes precedence over the logged-in one. With neither, the slip's user fields
  // keep their defaults.
  if (gIsAllowValidate) {
    slip.userId = gValidatedUserID;
    slip.userName = gValidatedUserName;
  } else if (gCurrentUser) {
    slip.userId = gCurrentUser->employeecode();
    slip.userName = gCurrentUser->employeename();
  }
  posting::PrintChargeSlip(slip, frmRequest::GridLines(*grdInput));
  // The charges are committed whatever the print did: closing keeps them from being posted twice.
  Unload();
}

// ---------------------------------------------------------------------------------------------
// The grid

void frmReceivableRequest::relockPricedColumns() {
  // Locks belong to a whole column, not to a cell, so they hold for the current row only and are
  // set again when the cursor enters a cell or the row's department or flag may have changed. On
  // an "MD" row the price is open and the amount locked, unless the fixed-rate column says "N",
  // which opens both.
  const int r = grdInput->Row();
  const bool free = grdInput->TextMatrix(r, C::kFixRate) == QLatin1String("N");
  const bool amountOpen = rowFactsOf(r).amountOpen;
  // Price and Amount open for the line whose flag or department opens them, and only for it.
  grdInput->setColLocked(C::kPrice, !(free || grdInput->TextMatrix(r, C::kDept) == QLatin1String("MD")));
  grdInput->setColLocked(C::kAmount, !(free || amountOpen));
}

void frmReceivableRequest::grdInput_EnterCell() {
  relockPricedColumns();
  const int col = grdInput->Col();
  // These three columns are not for typing; the cursor goes back to the department.
  if (col == C::kDescription || col == C::kWithItems || col == C::kLocation) grdInput->setCol(C::kDept);
  // A one-time order: if the cell entered is Type, the cursor returns to the code. The flag is
  // dropped whichever cell is entered. Col() is read again because the line above may have moved
  // the cursor.
  if (ReturnToCode) {
    if (grdInput->Col() == C::kType) grdInput->setCol(C::kCode);
    ReturnToCode = false;
  }
  if (grdInput->Col() != C::kDept && m_lines->ItemNotFound) {
    // Cleared before the cursor moves, so that the refusal sends the cursor back once and not
    // again.
    m_lines->ItemNotFound = false;
    grdInput->setCol(C::kDept);
  }
}

void frmReceivableRequest::grdInput_Change() {
  if (grdInput->Col() == C::kAmount && !SuspendTotal) refreshTotal();
}

// Adds up the whole Amount column from row 1, below the heading, instead of adjusting the old
// total, so edits and deleted rows need no bookkeeping.
void frmReceivableRequest::refreshTotal() { txtGross->setText(grdInput->ColumnTotal(C::kAmount, 1, grdInput->Rows() - 1).toGroupedString(2)); }

// The grid raises ValidateCell and then AfterEdit for every accepted commit: the look-ups and
// checks run here, once.
void frmReceivableRequest::grdInput_ValidateCell(int col, bool& cancel) {
  const int r = grdInput->Row();
  // Enter on the department or code of a priced line is no change: the line, a typed amount too, stands.
  const bool priced = !rowFactsOf(r).pricedCode.isEmpty() && rowFactsOf(r).pricedCode == grdInput->TextMatrix(r, C::kCode).trimmed();
  // Without this return validateDepartment would reset the row's facts, and commitCode would price
  // the line again and drop the typed amount.
  if ((col == C::kDept || col == C::kCode) && priced && !grdInput->CommitChanged()) return;
  switch (col) {
    case C::kDept:
      validateDepartment(r);
      break;
    case C::kCode:
      commitCode(r);
      break;
    case C::kType:
      ReturnToCode = true;
      break;
    case C::kQuantity: {
      // The limit is tested before the quantity is turned into whole units, so 32767.4 is refused
      // too. The early return leaves amount and total as they were.
      const double typed = db::LeadingNumber(grdInput->TextMatrix(r, C::kQuantity));
      if (typed > kLargestQuantity) {
        ui::MsgBox(QStringLiteral("The quantity cannot be more than 32767."), ui::vbOKOnly | ui::vbInformation, kMessage);
        cancel = true;
        return;
      }
      // The line is charged for the quantity counted: whole units, none or fewer counting one, a
      // part below a half none.
      grdInput->setTextMatrix(r, C::kQuantity, charges::ChargedQuantityText(grdInput->TextMatrix(r, C::kQuantity), charges::Screen::ReceivableRequest));
      // A new quantity ends the user's own amount; Enter on an unchanged one keeps it. This must
      // come before ruleLine, which reads the flag: with it still set, a typed 400.00 would be
      // handed to the rule again. Lines of an open-amount department are not recomputed.
      if (grdInput->CommitChanged()) rowFacts(r).amountTyped = false;
      if (ruleLine(r).priced && !rowFactsOf(r).amountOpen)
        grdInput->setTextMatrix(r, C::kAmount, charges::Amount(ruleLine(r), charges::Boxes{}).toString(2));
      grdInput->setCol(C::kAmount);
      refreshTotal();
      break;
    }
    case C::kPrice:
      // A fee or free-rate price typed by hand: the amount follows it.
      if (grdInput->CommitChanged()) rowFacts(r).amountTyped = false;
      if (ruleLine(r).priced && !rowFactsOf(r).amountOpen)
        grdInput->setTextMatrix(r, C::kAmount, charges::Amount(ruleLine(r), charges::Boxes{}).toString(2));
      refreshTotal();
      break;
    case C::kAmount:
      if (grdInput->TextMatrix(r, C::kAmount).trimmed().isEmpty()) grdInput->setTextMatrix(r, C::kAmount, QStringLiteral("0"));
      applyAmountRule(r);
      // Any accepted commit in this column marks the amount as the user's own. It then stands
      // until the quantity, price, code or department changes.
      rowFacts(r).amountTyped = true;
      break;
    default:
      break;
  }
}

void frmReceivableRequest::grdInput_AfterEdit(int col) {
  // A line priced by its code counts in the total at once, as on the request screen.
  if (col == C::kCode && !SuspendTotal) refreshTotal();
  if (col == C::kType) grdInput->setCol(C::kQuantity);
}

void frmReceivableRequest::validateDepartment(int r) {
  // A refused department is emptied and the cursor put back on it, and the row's facts stay
  // untouched. An accepted one starts the row's facts anew, so that no price or code of the former
  // department carries over.
  if (!gRevenueCode().ValidateRevenue(grdInput->TextMatrix(r, C::kDept))) {
    // The total keeps following the amounts: a refused department suspends nothing.
    m_lines->ItemNotFound = true;
    grdInput->setTextMatrix(r, C::kDept, QString());
    grdInput->setCol(C::kDept);
    return;
  }
  // The department now stands: an earlier refusal no longer sends the cursor back to it.
  m_lines->ItemNotFound = false;
  // A department without items is charged by the amount typed for it.
  rowFacts(r) = RowFacts{};
  rowFacts(r).amountOpen = m_lines->AcceptDepartment(r);
  // Must follow the line above, because the Amount lock depends on amountOpen.
  relockPricedColumns();
  grdInput->setCol(rowFacts(r).amountOpen ? C::kAmount : C::kCode);
  // Set after the cursor move, since grdInput_EnterCell drops the flag at the next cell entered.
  ReturnToCode = true;
}

void frmReceivableRequest::commitCode(int r) {
  grdInput->setCellEditor(r, C::kType, ui::ChargeGrid::List, kTypes);
  cmdSave->setEnabled(true);
  cmdSavePrint->setEnabled(true);
  const QString dept = grdInput->TextMatrix(r, C::kDept);
  QString code = grdInput->TextMatrix(r, C::kCode);
  // A duplicate is cleared before any pricing. An older pricedCode may remain in the row's facts,
  // but it no longer matches the emptied cell, so ruleLine treats the line as unpriced.
  if (m_lines->Check_IfItemExist(code, dept)) {
    ui::MsgBox(QStringLiteral("You have already entered that item."), ui::vbOKOnly | ui::vbInformation, kMessage);
    grdInput->setTextMatrix(r, C::kCode, QString());
    grdInput->setCol(C::kCode);
    return;  // no look-up of a code just cleared
  }
  bool priced = false;
  if (dept == QLatin1String("MD")) {
    priced = m_lines->Load_DoctorFeeLine(code);
    // The doctor's fee is typed as the price.
    relockPricedColumns();
  } else if (dept == gDeptCode || dept == QLatin1String("EQ") || dept == QLatin1String("OX")) {
    // Load_ItemCode reports failure through this flag. One left over from an earlier refusal would
    // make a good code look refused.
    m_lines->ItemNotFound = false;
    m_lines->Load_ItemCode(code);
    priced = !m_lines->ItemNotFound;
    // Read again instead of reusing dept, so that a department changed by the look-up counts.
    const QString now = grdInput->TextMatrix(r, C::kDept);
    if (now == gDeptCode && !m_lines->ItemNotFound && grdInput->Col() == C::kCode) grdInput->setCol(C::kType);
    // Each visit's exam bill carries its own line's surcharged price, kept with the row.
    rowFacts(r).holidayPrice = 0;
    if (now == gDeptCode && !m_lines->ItemNotFound && gIsHolidayToday) {
      // HolidayPrice holds only the latest one; the row's own copy is what Save_Data posts.
      HolidayPrice = db::Number(grdInput->TextMatrix(r, C::kPrice));
      rowFacts(r).holidayPrice = HolidayPrice;
    }
    relockPricedColumns();
  } else if (!grdInput->TextMatrix(r, C::kLocation).isEmpty()) {
    QString location = grdInput->TextMatrix(r, C::kLocation);
    priced = m_lines->Search_DrugSupply(code, location);
    if (priced)
      grdInput->setCol(C::kType);
    else
      ReturnToCode = true;
  }
  if (priced) {
    // Taken from the grid, not from code, and trimmed just as ruleLine and grdInput_ValidateCell
    // trim it for their comparison. Recording it is what makes the line count as priced.
    rowFacts(r).pricedCode = grdInput->TextMatrix(r, C::kCode).trimmed();
    rowFacts(r).amountTyped = false;
  }
}

void frmReceivableRequest::applyAmountRule(int r) {
  // The floor comes first, so that the total includes whatever amount it leaves in the row.
  m_lines->ApplyPriceFloor(r);
  refreshTotal();
}
