/*
 * Enters charges for the patient picked in the search list and posts them as requests and bills.
 * Form_Load fills the header and the grid, taking lines from nurse orders or a paid receipt when
 * those flags are set. Each committed cell passes through grdInput_ValidateCell and
 * grdInput_AfterEdit, which price the line by look-up and charge rule and refresh the gross.
 * Save_Data checks the lines first and then writes them in one transaction. m_rows holds, by grid
 * row, what the cells can't show: the code that was priced and whether the amount stands as
 * entered.
 */
#include "receivables/frmReceivableEntry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/charge_rule.h"
#include "core/globals.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "core/report_runner.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "platform/components/key_press.h"
#include "components/patient.h"
#include "platform/db/conversions.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "receivables/frmReceivableSearch.h"
#include "receivables/receivable_pricing.h"
#include "ui_frmReceivableEntry.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmReceivableEntry)

namespace {

using Col = frmReceivableEntry::Col;
const QString kMessage = QStringLiteral("Message");
const QString kStation = QStringLiteral("STATION");
const QString kStatBedside = QStringLiteral("STAT/BEDSIDE");

void log(const QString& text) { gLogFile().Update_LogFile(gEmployeeCode, text); }

// Numbers as the statements carry them: 1500, 1500.5.
QString plain(double v) { return QString::number(v, 'g', 15); }

// "#####.00": no leading zero, so nothing reads ".00".
QString hashFormat(double v) {
  QString text = db::FixedText(v, 2);
  // 0.50 becomes .50 and -0.50 becomes -.50 with its sign kept, while 1500.00 stays as it is.
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
  return text;
}

// "##,###.00": digit grouping, no leading zero.
QString groupedFormat(double v) {
  // The value is rounded to two places before it is grouped: 1234.5 reads 1,234.50.
  QString text = db::Currency::rounded(v, 2).toGroupedString(2);
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  return text;
}

// A date as the header shows it ("" for Null or empty).
QString dateText(const db::Field& field) {
  const QString text = field.Text().trimmed();
  if (text.isEmpty()) return QString();
  // Text that can't be read as a date is shown as it came, so the user still sees what is stored.
  const std::optional<QDateTime> at = db::ParseDateText(text);
  return at ? at->toString(QStringLiteral("MM/dd/yyyy")) : text;
}

// "I" for an admission (a numeric number), "O" for a visit.
QString patientKind(const QString& idNum) { return db::IsNumericText(idNum.trimmed()) ? QStringLiteral("I") : QStringLiteral("O"); }

QString doctorName(const clsDoctorRecord& d) { return d.LastName + QLatin1Char(',') + d.FirstName + QLatin1Char(' ') + d.MiddleName; }

}  // namespace

frmReceivableEntry::frmReceivableEntry() : Form(QStringLiteral("frmReceivableEntry")), m_ui(std::make_unique<Ui::frmReceivableEntry>()) {
  m_ui->setupUi(this);
  Ui::frmReceivableEntry& u = *m_ui;
  // These members are only second names for the widgets that setupUi() has made, so they can't be
  // used before that call.
  txtLname = u.txtLname;
  txtFname = u.txtFname;
  txtMname = u.txtMname;
  txtAge = u.txtAge;
  txtSex = u.txtSex;
  txtBdate = u.txtBdate;
  txtHeight = u.txtHeight;
  txtWeight = u.txtWeight;
  txtHospNum = u.txtHospNum;
  txtIdNum = u.txtIdNum;
  txtAdmDate = u.txtAdmDate;
  txtRoom = u.txtRoom;
  txtDoctorID = u.txtDoctorID;
  txtDoctor = u.txtDoctor;
  txtOrNo = u.txtOrNo;
  txtAmount = u.txtAmount;
  txtGross = u.txtGross;
  lblOrNum = u.lblOrNum;
  lblAmount = u.lblAmount;
  fmSenior = u.fmSenior;
  chkPortable = u.chkPortable;
  grdInput = u.grdInput;
  cmdSave = u.cmdSave;
  cmdSavePrint = u.cmdSavePrint;
  cmdClose = u.cmdClose;
  cmdDoctor = u.cmdDoctor;

  // The row is not passed on: the handlers read it from grdInput->Row() and so count on the edited
  // row being the current one.
  grdInput->onEnterCell([this](int, int) { grdInput_EnterCell(); });
  grdInput->onChange([this](int, int, const QString&) { grdInput_Change(); });
  grdInput->onValidateCell([this](int, int col, const QString&, int key, bool&) { grdInput_ValidateCell(col, key); });
  grdInput->onAfterEdit([this](int, int col) { grdInput_AfterEdit(col); });
  ui::connectHandler(cmdDoctor, &QPushButton::clicked, this, &frmReceivableEntry::cmdDoctor_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmReceivableEntry::cmdClose_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmReceivableEntry::cmdSave_Click);
  ui::connectHandler(cmdSavePrint, &QPushButton::clicked, this, &frmReceivableEntry::cmdSavePrint_Click);
  // The typed doctor's name is kept in capitals.
  if (gKeyPress) gKeyPress->AllUppers(txtDoctor);
  // Only Enter in this box is treated specially; eventFilter passes all other events on to the
  // base class.
  txtDoctorID->installEventFilter(this);
}

frmReceivableEntry::~frmReceivableEntry() = default;

bool frmReceivableEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtDoctorID && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { txtDoctorID_KeyPress(); });
      // Returning true ends the key here, so the box does not handle the same Enter a second time.
      return true;
    }
  }
  return Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Load

QString frmReceivableEntry::searchListCell() const {
  // A search window that is not loaded has no selection to offer; the empty result makes Form_Load
  // give up.
  frmReceivableSearch& search = ui::form<frmReceivableSearch>();
  if (!search.IsLoaded()) return QString();
  const ui::FlexGrid& list = *search.grdTable;
  const int row = list.Row();
  // A listed patient: a data row that holds an admission or visit number.
  if (row < 1 || row >= list.Rows() || list.Cols() <= 2 || list.TextMatrix(row, 2).trimmed().isEmpty()) return QString();
  return list.TextMatrix(row, list.Col()).trimmed();
}

void frmReceivableEntry::Form_Load() {
  move(0, 0);
  // The state is reset at each load rather than in the constructor, so nothing of an earlier
  // patient stays behind when the same form object is loaded again.
  Saved = false;
  SuspendTotal = false;
  // This has to be false before the early Unload() below, or Form_Unload would ask about changes
  // on a form that never opened.
  AskOnClose = false;
  SlipNumber.clear();
  DoctorCode.clear();
  RequestNumbers.clear();
  for (QLineEdit* box : {txtLname, txtFname, txtMname, txtAge, txtSex, txtBdate, txtHeight, txtWeight, txtHospNum, txtIdNum, txtAdmDate,
                         txtRoom, txtDoctorID, txtDoctor, txtOrNo, txtAmount})
    box->clear();
  txtDoctor->setReadOnly(true);
  cmdDoctor->setEnabled(true);
  txtGross->setText(QStringLiteral("0.00"));
  for (QWidget* w : std::initializer_list<QWidget*>{lblOrNum, lblAmount, txtOrNo, txtAmount, cmdSave, cmdSavePrint}) w->setEnabled(false);
  fmSenior->hide();
  chkPortable->setChecked(false);

  IdNumber = searchListCell();
  if (IdNumber.isEmpty()) {
    // Without a patient the charges would go to nobody.
    ui::MsgBox(QStringLiteral("Select a billed patient in the search list first."), ui::vbOKOnly | ui::vbInformation, kMessage);
    Unload();
    return;
  }
  loadHeader();
  // This comes before both loaders, since it empties the grid and m_rows and sets the column locks
  // that the loaders then tighten.
  Initialize_TableInput();
  if (NurseCommnunication) {
    loadNurseLines();
  } else {
    // A blank entry means that no nurse order stands behind the row, and Save_Data then uses the
    // request number it draws itself.
    RequestNumbers = QStringList(6, QString());
  }
  // Running after the nurse lines, this replaces them when both flags are set and the receipt has
  // lines.
  if (CashBasis) loadPaidLines();
  // The hospital number is read from the box that loadHeader filled, so this can't move ahead of
  // it.
  fmSenior->setVisible(Is_SeniorCitizen(txtHospNum->text().trimmed()));
  log(QStringLiteral("Open Recievable Entry Form; "));
}

void frmReceivableEntry::loadHeader() {
  const QString statement = db::Sql(QStringLiteral("Radiology..spGlobal_BilledPatients %1"), IdNumber);
  db::Recordset rs = CashBasis ? gCurrentUser->Execute(statement) : gCurrentUser->sqlconnection()->Execute(statement);
  if (!rs.IsOpen() || rs.Eof()) return;
  txtIdNum->setText(IdNumber);
  txtHospNum->setText(rs[QStringLiteral("HospNum")].Text());
  const QString admitted = dateText(rs[QStringLiteral("AdmDate")]);
  if (CashBasis) {
    txtAdmDate->setText(admitted);
    txtLname->setText(rs[QStringLiteral("LastName")].Text());
    txtFname->setText(rs[QStringLiteral("FirstName")].Text());
    txtMname->setText(rs[QStringLiteral("MiddleName")].Text());
    txtAge->setText(rs[QStringLiteral("Age")].Text());
    txtSex->setText(rs[QStringLiteral("Sex")].Text());
    const QString born = dateText(rs[QStringLiteral("BirthDate")]);
    if (!born.isEmpty()) txtBdate->setText(born);
  } else {
    if (!admitted.isEmpty()) txtAdmDate->setText(admitted);
    DoctorCode = rs[QStringLiteral("DoctorID")].Text();
    // For a billed patient the name, age, sex and birth date come from the patient master, not
    // from this record. If the master is not there or has no such patient, those boxes stay blank.
    if (gPatientMaster && gPatientMaster->LoadPatient(rs[QStringLiteral("HospNum")].Text())) {
      txtLname->setText(gPatientMaster->LastName);
      txtFname->setText(gPatientMaster->FirstName);
      txtMname->setText(gPatientMaster->MiddleName);
      txtAge->setText(gPatientMaster->Age);
      txtSex->setText(gPatientMaster->Sex);
      txtBdate->setText(gPatientMaster->BirthDate);
    }
  }
  txtRoom->setText(rs[QStringLiteral("RoomID")].Text());
  rs.Close();
}

void frmReceivableEntry::Initialize_TableInput() {
  // The facts are kept by row number, so they must go together with the rows they describe.
  m_rows.clear();
  grdInput->setCols(kCols);
  grdInput->setRows(1);  // the old lines go
  grdInput->setRows(2);
  grdInput->setEntryRow(true);
  grdInput->setColWidths({400, 1000, 1000, 2800, 1400, 1000, 1500, 1500, 0, 0, 0, 0});
  const std::pair<int, const char*> headings[] = {{kDept, "Dept.ID"}, {kCode, "Code"},        {kDescription, "Description"},
                                                  {kType, "Type"},    {kQuantity, "Quantity"}, {kRevenue, "Revenue"},
                                                  {kPrice, "Amt/Item"}, {kAmount, "Amount"}};
  for (const auto& [col, text] : headings) grdInput->setTextMatrix(0, col, QString::fromLatin1(text));

  QStringList revenues;
  // HS is kept off the list the user picks from; loadNurseLines writes it into its lines itself.
  db::Recordset rs = gCurrentUser->Execute(
      QStringLiteral("Select RevenueID from Build_File..tbcorevenuecode where PAActive = 'Y' and revenueid <> 'HS' "));
  for (; !rs.Eof(); rs.MoveNext()) revenues << rs[QStringLiteral("RevenueID")].Text();
  // The lists serve every line, not only the first.
  grdInput->setColEditor(kDept, ui::ChargeGrid::List, revenues);
  grdInput->setColEditor(kCode, ui::ChargeGrid::Entry);
  grdInput->setColEditor(kType, ui::ChargeGrid::List, {kStatBedside, kStation});
  for (int col : {kQuantity, kPrice, kAmount}) grdInput->setColEditor(col, ui::ChargeGrid::Number);
  for (int col : {kPrice, kAmount}) grdInput->setColFormat(col, QStringLiteral("0.00"));

  // A lock covers a whole column, not one cell. The user fills department, code, type and
  // quantity, and the look-up fills the rest; grdInput_EnterCell and Validate_DoctorCode change
  // the locks on price and amount later.
  for (int col : {kDept, kCode, kType, kQuantity}) grdInput->setColLocked(col, false);
  for (int col : {0, int(kDescription), int(kAmount), int(kRevenue), int(kPrice), 9, 10, 11}) grdInput->setColLocked(col, true);
}

void frmReceivableEntry::loadNurseLines() {
  gCurrentUser->CursorLocation = 3;
  db::Recordset rs = gCurrentUser->Execute(db::Sql(QStringLiteral("Cardio..sp_hrtcommsearchexam %1"), IdNumber));
  // The count is needed up front, because the grid and RequestNumbers are sized before the records
  // are read.
  const int n = rs.IsOpen() ? int(rs.RecordCount()) : 0;
  if (n > 0) {
    // The two extra rows are the heading and one blank line at the end: three orders give five
    // rows, with the orders in rows 1 to 3 and row 4 empty.
    grdInput->setRows(n + 2);
    for (int col : {kCode, kDescription, kType, kQuantity, kAmount, kRevenue}) grdInput->setColLocked(col, true);
    // One entry more than there are orders lets the list be indexed by grid row; entry 0 belongs
    // to the heading and stays blank.
    RequestNumbers = QStringList(n + 1, QString());
    for (int i = 1; !rs.Eof(); rs.MoveNext(), ++i) {
      grdInput->setTextMatrix(i, kDept, QStringLiteral("HS"));
      grdInput->setTextMatrix(i, kCode, rs[QStringLiteral("ItemID")].Text());
      grdInput->setTextMatrix(i, kDescription, rs[QStringLiteral("Exam")].Text());
      grdInput->setTextMatrix(i, kType, kStation);
      grdInput->setTextMatrix(i, kQuantity, rs[QStringLiteral("Quantity")].Text());
      grdInput->setTextMatrix(i, kAmount, rs[QStringLiteral("Amount")].Text());
      grdInput->setTextMatrix(i, kPrice, rs[QStringLiteral("Amount")].Text());
      grdInput->setTextMatrix(i, kRevenue, QStringLiteral("HS"));
      RequestNumbers[i] = rs[QStringLiteral("Requestnum")].Text();
      // The station's order is the line: its amount stands as ordered.
      rowFacts(i) = {grdInput->TextMatrix(i, kCode).trimmed(), true};
    }
    refreshTotal();
  } else {
    RequestNumbers = QStringList(1, QString());
  }
  grdInput->setCol(kDept);
  grdInput->setRow(1);
  rs.Close();
  // Saving and the question on closing are switched on whether or not orders were found.
  cmdSave->setEnabled(true);
  cmdSavePrint->setEnabled(true);
  AskOnClose = true;
}

void frmReceivableEntry::loadPaidLines() {
  // The receipt boxes are disabled by Form_Load and come into use only for a cash patient.
  for (QWidget* w : std::initializer_list<QWidget*>{lblOrNum, lblAmount, txtOrNo, txtAmount}) w->setEnabled(true);
  txtOrNo->setText(CashOrNum);
  db::Recordset rs = gCurrentUser->Execute(db::Sql(QStringLiteral("Cardio..sp_hrtgetcashexam %1"), CashOrNum));
  const int n = rs.IsOpen() ? int(rs.RecordCount()) : 0;
  db::Currency total;
  if (n > 0) {
    // Going down to the heading first drops the lines already in the grid, and m_rows is cleared
    // with them so that no old fact is applied to a new line.
    grdInput->setRows(1);
    grdInput->setRows(n + 2);
    m_rows.clear();
    // The paid lines are what was paid: nothing in them can be changed.
    for (int col : {kDept, kCode, kDescription, kType, kQuantity, kAmount, kRevenue, kPrice}) grdInput->setColLocked(col, true);
    for (int i = 1; !rs.Eof(); rs.MoveNext(), ++i) {
      grdInput->setTextMatrix(i, kDept, rs[QStringLiteral("RevenueID")].Text());
      grdInput->setTextMatrix(i, kCode, rs[QStringLiteral("ItemID")].Text());
      grdInput->setTextMatrix(i, kDescription, rs[QStringLiteral("Exam")].Text());
      grdInput->setTextMatrix(i, kType, kStation);
      grdInput->setTextMatrix(i, kQuantity, rs[QStringLiteral("Quantity")].Text());
      grdInput->setTextMatrix(i, kAmount, rs[QStringLiteral("Amount")].Text());
      grdInput->setTextMatrix(i, kRevenue, QStringLiteral("HS"));
      // With the code recorded as priced and the amount standing, ruleLine passes the paid amount
      // on as typed instead of leaving it to be worked out from the price.
      rowFacts(i) = {grdInput->TextMatrix(i, kCode).trimmed(), true};
      // The amounts are added as they are, without the quantity: lines of 150.00 and 200.50 make
      // 350.50, however many items each stands for.
      total += db::Currency::fromVariant(rs[QStringLiteral("Amount")].Value());
    }
  }
  rs.Close();
  txtGross->setText(groupedFormat(total.toDouble()));
  txtAmount->setText(groupedFormat(total.toDouble()));
  cmdSave->setEnabled(true);
  cmdSavePrint->setEnabled(true);
}

bool frmReceivableEntry::Is_SeniorCitizen(const QString& HospNum) {
  db::Recordset rs = gCurrentUser->sqlconnection()->Execute(db::Sql(QStringLiteral("SELECT * FROM PATIENT_DATA..tbMaster Where HospNum = %1"), HospNum));
  if (!rs.IsOpen() || rs.Eof()) return false;
  // The flag is compared as text because it may arrive as 1 or as true; a missing record or a Null
  // counts as no.
  const QVariant v = rs[QStringLiteral("SeniorCitizen")].Value();
  if (v.isNull()) return false;
  const QString text = v.toString().trimmed();
  return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void frmReceivableEntry::Form_Activate() {
  if (CashBasis) {
    if (cmdSavePrint->isVisible()) cmdSavePrint->setFocus();
  } else if (grdInput->isEnabled() && grdInput->isVisible()) {
    grdInput->setFocus();
  }
}

void frmReceivableEntry::Form_Unload(bool& cancel) {
  // A saved form, or one that never set AskOnClose, closes without a question. The save handlers
  // and the early exit in Form_Load rely on this.
  if (Saved || !AskOnClose) return;
  if (ui::MsgBox(QStringLiteral("Save changes?"), ui::vbYesNo | ui::vbQuestion, kMessage) == ui::vbYes) cancel = true;
  log(QStringLiteral("Exit Recievable Entry Form; "));
}

void frmReceivableEntry::cmdClose_Click() {
  // The exit button asks even where loading left the flag off, as it does for an entry without
  // nurse orders.
  AskOnClose = true;
  log(QStringLiteral("Click Exit; "));
  Unload();
}

// ---------------------------------------------------------------------------------------------
// The grid

void frmReceivableEntry::refreshTotal() {
  // Row 0 is the heading and is left out of the sum; the blank entry row is included.
  txtGross->setText(grdInput->ColumnTotal(kAmount, 1, grdInput->Rows() - 1).toString(2));
}

void frmReceivableEntry::grdInput_EnterCell() {
  // The lock belongs to the column but a fixed rate belongs to the item in the row, so it is
  // worked out again each time a price cell is entered.
  if (grdInput->Col() != kPrice) return;
  // A fixed-rate item's price is not typed over.
  grdInput->setColLocked(kPrice, modStoredProcs::Check_IfFixRate(grdInput->TextMatrix(grdInput->Row(), kCode)));
}

void frmReceivableEntry::grdInput_Change() {
  // Save_Data sets SuspendTotal while its transaction is open, which keeps changes in the grid
  // from recalculating the gross meanwhile.
  if (grdInput->Col() == kAmount && !SuspendTotal) refreshTotal();
}

frmReceivableEntry::RowFacts& frmReceivableEntry::rowFacts(int row) {
  // The list grows on demand up to the row asked for. Growing can move the entries, so a returned
  // reference should not be kept across another call.
  if (row >= int(m_rows.size())) m_rows.resize(row + 1);
  return m_rows[row];
}

charges::Line frmReceivableEntry::ruleLine(int r) const {
  // This method is const and can't grow m_rows, so a row without an entry gets blank facts: no
  // code priced, and the default for the amount.
  const RowFacts f = r < int(m_rows.size()) ? m_rows[r] : RowFacts{};
  const auto cell = [&](int c) { return grdInput->TextMatrix(r, c).trimmed(); };
  const QString dept = cell(kDept);
  charges::Line line;
  line.screen = charges::Screen::ReceivableEntry;
  // These departments have no look-up: their lines are priced by hand.
  const bool byHand = dept == QLatin1String("RN") || dept == QLatin1String("RU") || dept == QLatin1String("HN");
  // The look-up's price counts only while the cell still holds the code it was made for. If A1 was
  // priced and the cell now reads B2, the line is unpriced until B2 has been looked up.
  line.priced = !cell(kCode).isEmpty() && (byHand || f.pricedCode == cell(kCode));
  line.base = db::Currency::rounded(db::LeadingNumber(cell(kPrice)), 2);
  line.quantity = cell(kQuantity);
  line.takesSurcharge = false;
  line.ownPercent = receivables::LegacyEntryPercent(cell(kType));
  // The amount cell is handed to the rule only when it stands as entered; otherwise the rule works
  // from price, quantity and type, and an old amount has no say.
  if (f.amountStands) line.typed = db::Currency::typed(db::LeadingNumber(cell(kAmount)));
  return line;
}

void frmReceivableEntry::applyRule(int r) {
  // Save_Data checks the lines with the same ruleLine and empty Boxes, so the amount shown and the
  // amount checked come from one calculation. A change to either input has to be made in both
  // places.
  grdInput->setTextMatrix(r, kAmount, hashFormat(charges::Amount(ruleLine(r), charges::Boxes{}).toDouble()));
}

// The grid raises ValidateCell and then AfterEdit for every accepted commit: the look-up runs in
// AfterEdit alone, once.
// However the cell is left, a changed quantity, price or type gives the line's amount by the
// charge rule at once; only Enter moves on to the amount. A doctor's fee typed as the amount
// stands until the line changes.
void frmReceivableEntry::grdInput_ValidateCell(int col, int key) {
  const int r = grdInput->Row();
  // A type chosen on a line that has no amount yet gives none, because there is nothing to
  // recalculate.
  if (col == kQuantity || col == kPrice || (col == kType && !grdInput->TextMatrix(r, kAmount).trimmed().isEmpty())) {
    // The request and the bill get the quantity that was charged: the number typed.
    if (col == kQuantity)
      grdInput->setTextMatrix(r, kQuantity, charges::ChargedQuantityText(grdInput->TextMatrix(r, kQuantity), charges::Screen::ReceivableEntry));
    // The flag is cleared before the rule runs, since ruleLine would otherwise pass the old amount
    // back in as the typed one.
    rowFacts(r).amountStands = false;
    applyRule(r);
    if (key == 13 && col != kType) grdInput->setCol(kAmount);
  } else if (col == kAmount) {
    // From now on the typed figure is what the rule receives, until a quantity, price or type is
    // committed or a look-up fills the row again.
    rowFacts(r).amountStands = true;
  }
  refreshTotal();
}

void frmReceivableEntry::grdInput_AfterEdit(int col) {
  if (col != kCode) return;
  // The look-up fills the other cells of the row and may move the current column, so the gross is
  // refreshed only after it.
  lookUpCode(grdInput->Row());
  cmdSave->setEnabled(true);
  cmdSavePrint->setEnabled(true);
  refreshTotal();
}

void frmReceivableEntry::lookUpCode(int r) {
  const QString dept = grdInput->TextMatrix(r, kDept);
  const QString code = grdInput->TextMatrix(r, kCode);
  // The department decides which listing is searched. RN, RU and HN have none, and ruleLine names
  // the same three as priced by hand, so the two lists must be changed together.
  if (dept == QLatin1String("PA")) {
    Search_Exam(code);
  } else if (dept == QLatin1String("MD")) {
    Validate_DoctorCode(code);
  } else if (dept != QLatin1String("RN") && dept != QLatin1String("RU") && dept != QLatin1String("HN")) {
    Search_OtherRevenue(code);
  }
}

void frmReceivableEntry::fillDoctorLine(int r) {
  const clsDoctorRecord& d = gCodeSearch->DoctorRecord;
  grdInput->setTextMatrix(r, kDept, QStringLiteral("MD"));
  grdInput->setTextMatrix(r, kCode, d.ResultCode);
  grdInput->setTextMatrix(r, kDescription, doctorName(d));
  grdInput->setTextMatrix(r, kType, kStation);
  grdInput->setTextMatrix(r, kQuantity, QStringLiteral("1"));
  grdInput->setTextMatrix(r, kRevenue, QStringLiteral("MD"));
  // The line counts as priced although price and amount are left untouched: the fee is typed
  // afterwards, either as a price that goes through the rule or as an amount that then stands.
  rowFacts(r) = {d.ResultCode.trimmed(), false};
}

void frmReceivableEntry::priceLine(int r, const QString& code, const clsItemRates& rates) {
  pricing::PatientFacts facts(patientKind(txtIdNum->text()), QString());
  const bool portable = chkPortable->isChecked();
  // The check box is read once, before pricing, and the rules get that value through the look-up
  // when they ask for it.
  facts.setLookup(pricing::Fact::Portable, [portable] { return portable; });
  pricing::ItemLine line(code, rates, facts, pricing::Switches::FromGlobals());
  const QString price = hashFormat(pricing::Price(receivables::LegacyEntryRules(), line).toDouble());
  // Price and amount start out equal because fillItemLine has just set the quantity to 1.
  grdInput->setTextMatrix(r, kAmount, price);
  grdInput->setTextMatrix(r, kPrice, price);
}

void frmReceivableEntry::Search_Exam(const QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  const int r = grdInput->Row();
  search.SearchMode = true;
  // MD entered as the code of a PA line opens the doctor listing, and a chosen doctor turns the
  // line into an MD line.
  if (Code == QLatin1String("md") || Code == QLatin1String("MD")) {
    if (search.SearchListing(QString(), clsCodeSearch::kDoctorListing)) {
      fillDoctorLine(r);
      grdInput->setCol(kQuantity);
    } else if (search.Cancelled) {
      ui::MsgBox(QStringLiteral("Doctor code not exist!"), ui::vbOKOnly, kMessage);
      grdInput->setCol(kDept);
    }
    return;
  }
  // gCodeSearch is shared by all the look-ups here, so the section is set before each item search
  // and not taken over from the last one.
  search.OtherSectionID = gDeptCode;
  if (!search.SearchListing(Code, clsCodeSearch::kExamListing)) return itemNotFound();
  const clsKVDExamRecord& exam = search.KVDExamRecord;
  fillItemLine(r, gDeptCode, exam.ResultCode, exam.KVDExam, QStringLiteral("LR"), exam);
}

void frmReceivableEntry::itemNotFound() {
  // Someone who closed the listing knows why nothing was found, so no message follows and the
  // current cell stays where it is.
  if (gCodeSearch->Cancelled) return;
  ui::MsgBox(QStringLiteral("Item Code does not exist."), ui::vbOKOnly, kMessage);
  grdInput->setCol(kDept);
}

void frmReceivableEntry::fillItemLine(int r, const QString& dept, const QString& code, const QString& name, const QString& revenue,
                                      const clsItemRates& rates) {
  grdInput->setTextMatrix(r, kCode, code);
  grdInput->setTextMatrix(r, kDescription, name);
  grdInput->setTextMatrix(r, kType, kStation);
  grdInput->setTextMatrix(r, kQuantity, QStringLiteral("1"));
  // A patient paying on a receipt is not warned about earlier charges.
  if (!txtOrNo->text().startsWith(QLatin1String("OR"))) modStoredProcs::Check_CurrentCharges(txtIdNum->text(), dept, code, name);
  priceLine(r, code, rates);
  // Recording the code makes ruleLine accept the price, and the false drops an amount typed for
  // the item that was in this row before.
  rowFacts(r) = {code.trimmed(), false};
  grdInput->setTextMatrix(r, kRevenue, revenue);
  grdInput->setCol(kType);
}

void frmReceivableEntry::Search_OtherRevenue(const QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  const int r = grdInput->Row();
  const QString dept = grdInput->TextMatrix(r, kDept);
  search.SearchMode = true;
  // For these items the line's department serves as the section to search, and below as the line's
  // revenue code as well.
  search.OtherSectionID = dept;
  if (!search.SearchListing(Code, clsCodeSearch::kOtherRevenueListing)) return itemNotFound();
  const clsOtherRevenueRecord& item = search.OtherRevenueRecord;
  fillItemLine(r, dept, item.ResultCode, item.OtherRevenue, dept, item);
}

void frmReceivableEntry::Validate_DoctorCode(const QString&) {
  clsCodeSearch& search = *gCodeSearch;
  const int r = grdInput->Row();
  search.SearchMode = true;
  if (search.SearchListing(QString(), clsCodeSearch::kDoctorListing)) {
    fillDoctorLine(r);
    // The doctor's fee is typed.
    grdInput->setColLocked(kAmount, false);
    // Both locks are lifted for the whole column; for the price, grdInput_EnterCell decides again
    // when a price cell is entered.
    grdInput->setColLocked(kPrice, false);
    grdInput->setCol(kQuantity);
  } else if (search.Cancelled) {
    ui::MsgBox(QStringLiteral("Doctor code not exist!"), ui::vbOKOnly, kMessage);
    grdInput->setCol(kDept);
  }
}

// ---------------------------------------------------------------------------------------------
// Requesting doctor

void frmReceivableEntry::cmdDoctor_Click() {
  clsCodeSearch& search = *gCodeSearch;
  // A search without a result leaves the doctor chosen earlier in place, in the boxes and in
  // DoctorCode.
  if (!search.SearchListing(txtDoctorID->text(), clsCodeSearch::kDoctorListing)) return;
  txtDoctor->setText(doctorName(search.DoctorRecord));
  txtDoctorID->setText(search.DoctorRecord.ResultCode);
  DoctorCode = search.DoctorRecord.ResultCode;
}

void frmReceivableEntry::txtDoctorID_KeyPress() {
  // Code 0 makes the name box writable and clears it for typing. Save_Data recognises the same 0
  // and sends the typed name along.
  if (txtDoctorID->text() == QLatin1String("0")) {
    // A doctor who is not in the list: his name is typed.
    cmdDoctor->setEnabled(false);
    txtDoctor->setReadOnly(false);
    txtDoctor->clear();
    txtDoctor->setFocus();
    return;
  }
  cmdDoctor_Click();
}

// ---------------------------------------------------------------------------------------------
// Save, Save and Print

void frmReceivableEntry::cmdSave_Click() {
  // A cell still being edited is committed first, so its value and the amount that follows from it
  // are in the grid before Save_Data reads it.
  grdInput->CommitEdit();
  // A refused or failed save keeps the form open with its lines.
  if (!Save_Data()) return;
  // Set before Unload(), because Form_Unload reads it to decide whether to ask.
  Saved = true;
  log(QStringLiteral("Click Save; "));
  Unload();
}

void frmReceivableEntry::cmdSavePrint_Click() {
  grdInput->CommitEdit();
  if (!Save_Data()) return;
  // Printing needs the slip number that Save_Data leaves in SlipNumber and the lines still in the
  // grid, so it belongs between the save and Unload().
  Print_ChargeSlip();
  Saved = true;
  log(QStringLiteral("Click Save and Print; "));
  Unload();
}

std::vector<posting::Line> frmReceivableEntry::gridLines() const {
  std::vector<posting::Line> lines;
  for (int r = 1; r < grdInput->Rows(); ++r) {
    posting::Line l;
    // Skipped rows make the position in the vector differ from the grid row. The row is kept
    // because RequestNumbers is indexed by it.
    l.row = r;
    l.dept = grdInput->TextMatrix(r, kDept);
    l.code = grdInput->TextMatrix(r, kCode);
    l.description = grdInput->TextMatrix(r, kDescription);
    l.type = grdInput->TextMatrix(r, kType);
    l.quantity = grdInput->TextMatrix(r, kQuantity);
    l.amount = grdInput->TextMatrix(r, kAmount);
    // A row without a code is no line: blank rows between lines are skipped.
    if (!l.IsEmpty()) lines.push_back(l);
  }
  return lines;
}

bool frmReceivableEntry::Save_Data() {
  // Both boxes are required, also for a doctor who is not in the list: there the code is 0 and the
  // name is the typed one.
  if (txtDoctor->text().isEmpty() || txtDoctorID->text().isEmpty()) {
    ui::MsgBox(QStringLiteral("Pls. supply requesting doctor."), ui::vbInformation, kMessage);
    txtDoctorID->setFocus();
    return false;
  }
  std::vector<posting::Line> lines = gridLines();
  if (lines.empty()) {
    ui::MsgBox(QStringLiteral("Item is Missing. Please check your entry."), ui::vbOKOnly | ui::vbInformation);
    return false;
  }
  // Every check and every window comes before the transaction: nothing waits for the user while
  // it is open.
  struct Posted {
    const posting::Line* line;
    double quantity, amount;
  };
  // Every line as the charge rule has it, before anything is looked up again or written.
  const auto code = [this](int r) { return grdInput->TextMatrix(r, kCode); };
  // The check covers each row that has a code, comparing against the cells as shown; if it fails,
  // nothing has been written yet.
  if (!charges::CheckLines(
          1, grdInput->Rows() - 1, [&](int r) { return !code(r).trimmed().isEmpty(); }, [this](int r) { return ruleLine(r); },
          charges::Boxes{}, [this](int r) { return grdInput->TextMatrix(r, kAmount); }, code))
    return false;
  // The entries point into `lines`, so that vector must not grow or be rearranged until the save
  // is over.
  std::vector<Posted> posted;
  for (posting::Line& l : lines) {
    const posting::LineValues values = posting::CheckLine(l);
    if (!values.refusal.isEmpty()) {
      ui::MsgBox(QStringLiteral("Data Not Successfully Saved! ") + values.refusal, ui::vbCritical, kMessage);
      return false;
    }
    // An exam code is looked up once more so that the listing's own spelling of it is posted. If
    // the search finds nothing, the code from the grid stays.
    if (l.dept == QLatin1String("PA")) {
      clsCodeSearch& search = *gCodeSearch;
      search.SearchMode = true;
      search.OtherSectionID = gDeptCode;
      if (search.SearchListing(l.code, clsCodeSearch::kExamListing)) l.code = search.KVDExamRecord.ResultCode;
    }
    posted.push_back({&l, values.quantity, values.amount});
  }

  DoctorCode = txtDoctorID->text().trimmed();
  // A doctor from the list is identified by the code alone, so the separate name is empty unless
  // the code is 0.
  const QString typedDoctor = DoctorCode == QLatin1String("0") ? txtDoctor->text() : QString();
  const QString idNum = txtIdNum->text();
  const QString kind = patientKind(idNum);
  const QString hospNum = txtHospNum->text().trimmed();
  const QString room = txtRoom->text().trimmed();
  const QString user = gCurrentUser->employeecode();
  QString slip;
  QDateTime savedAt;

  SuspendTotal = true;
  QByteArray unknown;
  const QString failure = posting::InTransaction([&](db::Connection& conn) {
    // The time is read from the server once, so the bills written by one save carry the same
    // moment, whatever this machine's clock says.
    savedAt = posting::ServerTime(conn);
    const QString billedAt = db::UsDateTimeText(savedAt);
    // One slip number covers all lines of the save. A cash entry draws none; its PA requests carry
    // the receipt number in that place.
    slip = CashBasis ? QString() : posting::NextDepartmentSlip(conn);
    for (const Posted& p : posted) {
      const posting::Line& l = *p.line;
      const QString code = l.code.trimmed();
      const QString quantity = plain(p.quantity), amount = plain(p.amount);
      // Unlike the slip, a request number is drawn anew for each line.
      const QString requestNum = posting::NextRequestNumber(conn);
      if (l.dept == QLatin1String("PA")) {
        // This argument has three cases: blank for a cash entry, the order's own number for a row
        // that came from a nurse order, and otherwise the number just drawn. The size check
        // matters because the user can add rows beyond those in RequestNumbers.
        QString place10 = requestNum;
        if (CashBasis) place10.clear();
        else if (NurseCommnunication && l.row < RequestNumbers.size() && !RequestNumbers.at(l.row).isEmpty()) place10 = RequestNumbers.at(l.row);
        conn.Execute(db::CallText(QStringLiteral("CLINICAL_AREA..sp_pulmoaddrequest"),
                                  {hospNum, idNum.trimmed(), requestNum, code, amount, DoctorCode, QStringLiteral("O"), CashBasis ? CashOrNum : slip,
                                   user, place10, QString(), quantity, QStringLiteral("0"), l.dept, QString(), QString(), QStringLiteral("0"),
                                   txtDoctor->text()}));
        // A cash entry gets its request but no bill.
        if (!CashBasis)
          conn.Execute(db::CallText(QStringLiteral("Clinical_Area..sp_pulmoaddbill"),
                                    {QStringLiteral("O"), idNum, billedAt, slip, code, amount, gDeptCode, user, quantity, QString(),
                                     QStringLiteral("D"), room, txtDoctorID->text(), txtDoctor->text()}));
      } else if (l.dept == QLatin1String("MD")) {
        // A doctor's fee is written as a bill only, without a request.
        conn.Execute(db::CallText(QStringLiteral("Clinical_Area..sp_pulmoaddbill"),
                                  {QStringLiteral("O"), idNum, billedAt, slip, code, amount, QStringLiteral("MD"), user, quantity,
                                   QStringLiteral("PA"), QStringLiteral("P"), room}));
      } else if (l.dept == QLatin1String("HK") || l.dept == QLatin1String("HM") || l.dept == QLatin1String("HP") ||
                 l.dept == QLatin1String("HN")) {
        // These four departments share one request call, but only HK also gets a bill here.
        conn.Execute(db::CallText(QStringLiteral("Cardio..sp_hrtaddrequest"),
                                  {hospNum, idNum.trimmed(), requestNum, code, amount, DoctorCode, kind, slip, user, requestNum, QString(),
                                   quantity, QStringLiteral("0"), QString(), QStringLiteral("0"), typedDoctor, QString(), QString(), QString(),
                                   l.dept, QStringLiteral("N")}));
        if (l.dept == QLatin1String("HK"))
          conn.Execute(db::CallText(QStringLiteral("Cardio..sp_addbill"),
                                    {kind, idNum, billedAt, slip, code, amount, QStringLiteral("HK"), user, quantity, QStringLiteral("HS"),
                                     QStringLiteral("D"), DoctorCode, typedDoctor}));
      }
    }
    // Being part of the same transaction, this update takes effect only together with the lines.
    conn.Execute(db::CallText(QStringLiteral("Billing..sp_Tibra_UpdateReceivableOtherInfo"), {idNum.trimmed(), QStringLiteral("0")}));
  }, &unknown);
  // This is reset before the result is looked at, so the gross follows the grid again when a
  // failed save leaves the form open.
  SuspendTotal = false;
  // An empty text means that the save went through.
  if (!failure.isEmpty()) {
    // the slip the save drew is drawn again by the next save when this one was not made
    QStringList codes;
    // The codes are those that were to be written, after the second look-up, and may differ from
    // the grid's. With patient, slip and time they describe the entry whose outcome may be
    // unconfirmed.
    for (const Posted& p : posted) codes << p.line->code;
    QString patient = QStringLiteral("%1, %2 (%3)").arg(txtLname->text().trimmed(), txtFname->text().trimmed(), idNum.trimmed());
    if (CashBasis) patient += QStringLiteral(" on receipt ") + CashOrNum.trimmed();
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved! "), failure, unknown,
                             posting::UnconfirmedEntry(QStringLiteral("the charges"), patient, codes,
                                                       slip.isEmpty() ? QString() : QStringLiteral("charge slip ") + slip, savedAt),
                             ui::vbCritical, kMessage);
    return false;
  }
  // The member is set only after success, so Print_ChargeSlip never prints a number from a failed
  // save.
  SlipNumber = slip;
  ui::MsgBox(QStringLiteral("Data Successfully Saved!"), ui::vbOKOnly, kMessage);
  AskOnClose = false;
  return true;
}

void frmReceivableEntry::Print_ChargeSlip() {
  const QString user = gCurrentUser->employeecode();
  // An exception let out of here would end cmdSavePrint_Click before it unloads the form, leaving
  // lines on screen that are already posted and could be saved a second time.
  try {
    posting::FillChargeSlipTable(gridLines(), user);
  } catch (const std::exception& e) {
    // The save is committed whatever the print does.
    ui::MsgBox(QStringLiteral("Charge slip not printed! ") + posting::FailureText(e), ui::vbCritical, kMessage);
    return;
  }
  // The report receives these values by position, so their order has to agree with its parameters.
  // If it can't be opened, the caller still closes the form, since the charges are already saved.
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\PulmoChargeSlip_New.rpt")), QStringLiteral("CLINICAL_AREA"),
                            {SlipNumber, txtIdNum->text(), QStringLiteral("PA"), user, gCompany, gAddress}))
    return;
  modMain::Show_Report(false, QStringLiteral("Charge Slip Printing"), false);
}
