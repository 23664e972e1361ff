/*
 * Turns a code committed in the charge grid into a filled line: a shared search or drug object
 * finds the record, refusals are tested, and the cells of the current row are written. Exam and
 * other-revenue lines then go through priceRow, which applies a rule table and sets the base price
 * that later surcharges start from. Drug lines and doctor's-fee lines set their own prices. The
 * look-ups leave their result in global objects, so each record is read right after its search.
 * Most methods act on the grid's current row, which the caller must have set.
 */
#include "inpatient_requests/request_lines.h"

#include <QLabel>
#include <QLineEdit>
#include "inpatient_requests/holiday_marquee.h"

#include "core/charge_pricing.h"
#include "core/charge_rule.h"
#include "core/clsRevenueCode.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "core/rate_lookups.h"
#include "platform/components/code_search.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/db/conversions.h"
#include "platform/db/quote.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kDoctorMissing = QStringLiteral("Doctor code not exist!");
const QString kItemMissing = QStringLiteral("Item Code does not exist.");

// A box the screen never handed over reads as empty text, so look-ups can name it without a null
// test.
QString text(const QLineEdit* box) { return box ? box->text() : QString(); }

}  // namespace

QString RequestLines::idNum() const { return text(txtIdNum).trimmed(); }

// The code "MD" is tested before the department, so it opens the doctor list even on an EQ or OX
// row. Case is ignored but blanks are not.
void RequestLines::Load_ItemCode(const QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  search.SearchMode = true;
  const int row = grid_.Row();
  const QString dept = grid_.TextMatrix(row, kDept);
  if (Code.toUpper() == QLatin1String("MD"))
    loadDoctor();
  else if (dept == QLatin1String("EQ") || dept == QLatin1String("OX"))
    loadOtherRevenue(Code);
  else
    loadExam(Code);
}

void RequestLines::loadDoctor() {
  clsCodeSearch& search = *gCodeSearch;
  // The doctor list always opens unfiltered, whatever was typed.
  if (!search.SearchListing(QString(), clsCodeSearch::kDoctorListing)) {
    // Only a cancelled list is reported as an error; a search that fails in another way leaves the
    // row unchanged without a message.
    if (search.Cancelled) {
      ItemNotFound = true;
      ui::MsgBox(kDoctorMissing, ui::vbOKOnly, kMessage);
    }
    return;
  }
  const clsDoctorRecord& doctor = search.DoctorRecord;
  const int row = grid_.Row();
  grid_.setTextMatrix(row, kCode, doctor.ResultCode);
  grid_.setTextMatrix(row, kDescription, doctor.LastName + QLatin1Char(',') + doctor.FirstName + QLatin1Char(' ') + doctor.MiddleName);
  grid_.setTextMatrix(row, kQuantity, QStringLiteral("1"));
  grid_.setTextMatrix(row, kDept, QStringLiteral("MD"));
  // No price is written for a doctor here, so the cursor moves to where entry goes on: the type
  // for an out-patient, the amount otherwise.
  grid_.setCol(Outpatient ? kType : kAmount);
}

void RequestLines::loadOtherRevenue(const QString& code) {
  clsCodeSearch& search = *gCodeSearch;
  const int row = grid_.Row();
  // Narrows the search to the row's own section, OX or EQ, and must be set before the listing is
  // opened.
  search.OtherSectionID = grid_.TextMatrix(row, kDept) == QLatin1String("OX") ? QStringLiteral("OX") : QStringLiteral("EQ");
  if (!search.SearchListing(code, clsCodeSearch::kOtherRevenueListing)) {
    ItemNotFound = true;
    // The doctor's message belongs to doctor lines: an item line says its item is missing.
    ui::MsgBox(kItemMissing, ui::vbOKOnly, kMessage);
    grid_.setCol(kCode);
    return;
  }
  // Clears a refusal left by an earlier line, since callers read this flag after the look-up.
  ItemNotFound = false;
  const clsOtherRevenueRecord& item = search.OtherRevenueRecord;
  grid_.setTextMatrix(row, kCode, item.ResultCode);
  grid_.setTextMatrix(row, kDescription, item.OtherRevenue);
  grid_.setTextMatrix(row, kQuantity, QStringLiteral("1"));
  Check_DailyCharges(item.ResultCode);

  // The component leaves the chosen item's own flag in the exam record.
  if (Own) {
    // Own is tested before Outpatient, so a screen with its own pricing uses its own table even
    // when both are set. The amount, not the price, is the column the flag can open here.
    priceRow(*Own->otherRevenueRules, item.ResultCode, item, search.KVDExamRecord.Fixrate, kAmount);
    return;
  }
  priceRow(Outpatient ? pricing::OutpatientOtherRevenueRules() : pricing::InpatientOtherRevenueRules(), item.ResultCode, item, search.KVDExamRecord.Fixrate, kAmount);
}

void RequestLines::loadExam(const QString& code) {
  clsCodeSearch& search = *gCodeSearch;
  const int row = grid_.Row();
  search.OtherSectionID = gDeptCode;
  if (!search.SearchListing(code, clsCodeSearch::kExamListing)) {
    ItemNotFound = true;
    ui::MsgBox(kItemMissing, ui::vbOKOnly, kMessage);
    // After a cancelled list the user returns to the code; when nothing matched, to the
    // department.
    grid_.setCol(search.Cancelled ? kCode : kDept);
    return;
  }
  ItemNotFound = false;
  const clsKVDExamRecord& exam = search.KVDExamRecord;
  // The checks below use the code the search returned, not the text typed, so a duplicate is
  // caught even if the user typed something else to reach it.
  const QString found = exam.ResultCode;
  if ((Outpatient || Own || gAllowUnrestrictedValidation) && rates::Check_IfRestrictedExam(found)) {
    ItemNotFound = true;
    ui::MsgBox(QStringLiteral("Non-Emergency items cannot be charged for CASH-BASIS patient(s). Please proceed to Cash Assessment entry."),
               ui::vbOKOnly, kMessage);
    grid_.setCol(kCode);
    return;
  }
  // Compared under gDeptCode because the row's own department cell is not written until the line
  // is accepted. All refusals come before the first write, so a refused exam leaves the row's
  // cells as they were.
  if (Check_IfItemExist(found, gDeptCode)) {
    ItemNotFound = true;
    ui::MsgBox(QStringLiteral("You have already entered that item code"), ui::vbOKOnly, kMessage);
    grid_.setCol(kCode);
    return;
  }
  grid_.setTextMatrix(row, kCode, found);
  grid_.setTextMatrix(row, kDescription, exam.KVDExam);
  grid_.setTextMatrix(row, kQuantity, QStringLiteral("1"));
  Check_DailyCharges(found);

  grid_.setTextMatrix(row, kDept, gDeptCode);
  if (Own) {
    // The reload has to come before priceRow, which takes its switches from the globals while
    // pricing this line.
    if (Own->reloadHmoSwitch) modGlobals::Load_HMOSocializedPricing();
    priceRow(*Own->examRules, found, exam, exam.Fixrate, kPrice);
  } else if (Outpatient) {
    // A switch changed since the last line counts from this line on.
    modGlobals::Load_HMOSocializedPricing();
    priceRow(pricing::OutpatientExamRules(), found, exam, exam.Fixrate, kPrice);
  } else {
    priceRow(pricing::InpatientExamRules(), found, exam, exam.Fixrate, kPrice);
  }
  // Must follow priceRow: the surcharge reads the price, base price and amount written there. On
  // other days the greeting label is emptied.
  if (modMain::HolidayToday())
    Apply_HolidayRate();
  else if (lblHoliday)
    lblHoliday->setText(QString());
}

// Builds the patient's facts, attaches the memo and one set of look-ups, then lets the rule table
// price the item. The result goes into base price, price and amount alike, since the callers have
// just set the quantity to 1.
void RequestLines::priceRow(const pricing::RuleTable& rules, const QString& code, const clsItemRates& record, const QString& flag,
                            int editableColumn) {
  pricing::PatientFacts facts(PatientType, RoomClassID);
  // the patient as every look-up below names it
  facts_.startLine({PatientType, RoomClassID, text(txtIdNum), text(txtRoom), HmoFlag, Outpatient ? QStringLiteral("O") : QString(),
                    Own ? QStringLiteral("own") : QString()},
                   grid_.Row() == 1);
  facts.useMemo(&facts_);
  // Exactly one set of look-ups is attached, in the same order of precedence as the callers choose
  // their rule table; the two choices must stay in step or a line is priced with another kind of
  // patient's facts.
  if (Own)
    Own->useLookups(facts);
  else if (Outpatient)
    pricing::UseOutpatientLookups(facts, idNum(), HmoFlag);
  else
    pricing::UseInpatientLookups(facts, text(txtIdNum), text(txtRoom));
  pricing::ItemLine line(code, record, facts, pricing::Switches::FromGlobals());
  const QString price = pricing::Price(rules, line).toString(2);
  const int row = grid_.Row();
  // A fixed-rate flag "N" lets the user edit the priced column.
  grid_.setColLocked(editableColumn, flag != QLatin1String("N"));
  grid_.setTextMatrix(row, kFixRate, flag);
  // All three start equal; Apply_HolidayRate later raises price and amount but leaves the base, so
  // applying it again gives the same result.
  grid_.setTextMatrix(row, kBasePrice, price);
  grid_.setTextMatrix(row, kPrice, price);
  grid_.setTextMatrix(row, kAmount, price);
}

void RequestLines::Check_DailyCharges(const QString& Code) {
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_Pulmo_SearchDailyCharges %1,%2"),
        text(txtHospNum).trimmed(), Code));
  if (rs.IsOpen() && !rs.Eof()) ui::MsgBox(rs[QStringLiteral("Remarks")].Text(), ui::vbOKOnly | ui::vbInformation, kMessage);
}

// Only a PA line with both a price and an amount is surcharged, but the total, the mark-up panel
// and the greeting are updated for every line. With a base of 1380.00 and a rate of 30, the price
// becomes 1380 + 1380 x 0.30 = 1794.00.
void RequestLines::Apply_HolidayRate() {
  grid_.setCol(kFixRate);
  const int row = grid_.Row();
  const QString price = grid_.TextMatrix(row, kPrice).trimmed();
  if (grid_.TextMatrix(row, kDept) == QLatin1String("PA") && !price.isEmpty() && !grid_.TextMatrix(row, kAmount).trimmed().isEmpty()) {
    // From the base price, so a surcharge never lands on another one.
    const QString base = grid_.TextMatrix(row, kBasePrice).trimmed();
    // A line without a base price falls back on its current price.
    const db::Currency unit = db::Currency::fromText(base.isEmpty() ? price : base);
    grid_.setTextMatrix(row, kPrice, db::Currency::rounded(unit.toDouble() + unit.toDouble() * (gHolidayRate / 100.0), 2).toString(2));
    // Takes the unsurcharged unit and the rate separately; passing the raised price here would
    // count the surcharge twice.
    grid_.setTextMatrix(row, kAmount, charges::RuleAmount(charges::CountedQuantity(grid_.TextMatrix(row, kQuantity), ChargeScreen), unit, gHolidayRate).toString(2));
  }
  // Has to come after the amount is written, or the total would show the old figure.
  showGross();
  if (pctMarkup) pctMarkup->hide();
  grid_.setCol(kType);
  if (lblHoliday) lblHoliday->setText(gHolidayGreeting);
  if (Timer2) {
    Timer2->start();
    // Runs the first step at once instead of waiting for the timer's interval.
    Timer2->Tick();
  }
}

db::Currency RequestLines::Compute_Amount() const {
  const int row = grid_.Row();
  // Counts the quantity the same way as Apply_HolidayRate, so both agree on how many units a line
  // charges; the zero means no percentage is added.
  return charges::RuleAmount(charges::CountedQuantity(grid_.TextMatrix(row, kQuantity), ChargeScreen), db::Currency::fromText(grid_.TextMatrix(row, kPrice)), 0);
}

void RequestLines::showGross() {
  // Starts at row 1 to leave out the heading row. The total is grouped for reading, as in
  // 1,380.00, unlike the plain numbers in the cells.
  if (txtGross) txtGross->setText(grid_.ColumnTotal(kAmount, 1, grid_.Rows() - 1).toGroupedString(2));
}

bool RequestLines::Check_IfItemExist(const QString& Code, const QString& Dept) const {
  return Check_IfDuplicateRow(grid_.Row(), Dept, Code);
}

bool RequestLines::Check_IfDuplicateRow(int Row, const QString& Dept, const QString& Code) const {
  for (int r = 1; r < grid_.Rows(); ++r) {
    // An empty row (the entry row at the end) is no line to be a duplicate of.
    if (r == Row || grid_.TextMatrix(r, kCode).isEmpty()) continue;
    if (grid_.TextMatrix(r, kDept) == Dept && grid_.TextMatrix(r, kCode) == Code) return true;
  }
  return false;
}

// Tries the code in the row's own department and reports one of three outcomes, so the caller can
// tell a duplicate from a code that is no exam. The department cell is not rewritten, as the
// search was made with it.
RequestLines::ExamSearch RequestLines::Search_Exam(QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  const int row = grid_.Row();
  const QString dept = grid_.TextMatrix(row, kDept);
  search.SearchMode = true;
  search.OtherSectionID = dept;
  if (!search.FindCode(Code, clsCodeSearch::kExamListing)) return ExamSearch::NotAnExam;
  const clsKVDExamRecord exam = search.KVDExamRecord;
  // Comes before the duplicate test, so the remark can appear even for an exam that is then
  // refused.
  Check_DailyCharges(exam.ResultCode);
  if (Check_IfDuplicateRow(row, dept, exam.ResultCode)) {
    ui::MsgBox(QStringLiteral("Exam already selected."), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Assessment"));
    // Empties the cell the cursor is on, so the caller must be on the code column; the caller's
    // own copy of the code is cleared with it.
    grid_.setTextMatrix(row, grid_.Col(), QString());
    Code.clear();
    return ExamSearch::AlreadySelected;
  }
  const double rate = modGlobals::Check_IfSpecialAdmission(idNum()) ? exam.RateF : exam.RateA;
  // Rounded once and used for all three price cells, so they cannot differ: a rate of 450.5 is
  // written as 450.50.
  const QString price = db::Currency::rounded(rate, 2).toString(2);
  grid_.setTextMatrix(row, kCode, exam.ResultCode);
  grid_.setTextMatrix(row, kDescription, exam.KVDExam);
  grid_.setTextMatrix(row, kFixRate, exam.Fixrate);
  // The rate is the line's price, so that its quantity and surcharges count from it.
  grid_.setTextMatrix(row, kBasePrice, price);
  grid_.setTextMatrix(row, kPrice, price);
  grid_.setTextMatrix(row, kQuantity, QStringLiteral("1"));
  grid_.setTextMatrix(row, kAmount, price);
  return ExamSearch::Found;
}

// Finds the drug, then runs the refusals in order: not found, formulary, stock, inactive. The
// price is chosen only after them, and the row is filled last, so True means every check was
// passed.
bool RequestLines::Search_DrugSupply(QString& Code, QString& Location) {
  const int row = grid_.Row();
  gDrugList->DrugsORCSR = false;
  // A numeric code is used as typed; other text opens the drug list and the item picked there
  // replaces it.
  const QString item = db::IsNumericText(Code) ? Code : gDrugList->ShowList(Code, true, Location);
  clsDrugItem& drug = *gDrug->Drug;
  const bool found = SocializedPricing ? drug.SearchDrug(item, Location, QVariant(), text(txtIdNum)) : drug.SearchDrug(item, Location);
  if (!found) {
    ui::MsgBox(QStringLiteral("Item not found on file."), ui::vbOKOnly | ui::vbInformation);
    return false;
  }
  // Asks only when the setting is on, the drug's classification is checked, the patient qualifies
  // and the drug is not on the list. Answering No keeps the code but clears description, prices
  // and quantity.
  if (!Own && gActivatePNF && modGlobals::Check_ClassificationType(drug.DrugCode) && modGlobals::Check_IfValidPHICPatient(text(txtIdNum)) &&
      !modGlobals::Check_IfPNF(drug.DrugCode)) {
    if (ui::MsgBox(drug.DrugName + QStringLiteral(" is not under PNF List. Do you want to Proceed?"), ui::vbYesNo | ui::vbQuestion) ==
        ui::vbNo) {
      grid_.setTextMatrix(row, kCode, item);
      for (int c : {kDescription, kPrice, kBasePrice, kQuantity}) grid_.setTextMatrix(row, c, QString());
      return false;
    }
  }
  // The setting reads "allow zero on hand" but has always meant that zero stock is refused.
  if (!Own && gAllowZeroOnHand && drug.Invent.stockOnHand <= 0) {
    ui::MsgBox(drug.DrugName + QStringLiteral(" has no stocks left. The system can't process the specified item."),
               ui::vbOKOnly | ui::vbInformation);
    // An out-patient's line keeps the code of the item refused.
    grid_.setTextMatrix(row, kCode, Outpatient ? item : QString());
    for (int c : {kDescription, kPrice, kBasePrice, kLocation, kQuantity}) grid_.setTextMatrix(row, c, QString());
    return false;
  }
  // Unlike the stock refusal, this one leaves the row's cells untouched.
  if (drug.Status) {
    ui::MsgBox(QStringLiteral("Record is inactive...please reenter..."), ui::vbOKOnly | ui::vbExclamation, kMessage);
    return false;
  }
  db::Currency price = pricing::ItemLine::cents(Outpatient ? db::Number(drug.Invent.SellingPriceOut) : drug.Invent.SellingPriceIn);
  // A visit's company account is on the visit's own record, an admission's on the admission's.
  if (gClientName.trimmed() == QLatin1String("ZELT") &&
      (Outpatient ? rates::GetVisitCompanyPrice(text(txtIdNum)) : rates::GetCompanyPrice(text(txtIdNum)))) {
    db::Recordset rs = CurrentUserConnection().Execute(
        db::Sql(QStringLiteral("Inventory..sp_Get_CompanyPrice %1,%2"),
        item, Location));
    // An item without a company price keeps its selling price, not the last item's company price.
    if (rs.IsOpen() && !rs.Eof()) {
      // Changed only when a company price was found, so it can still hold the price of an earlier
      // item.
      LastCompanyPrice = db::Number(rs[QStringLiteral("CompanyPrice")].Value());
      price = pricing::ItemLine::cents(LastCompanyPrice);
    }
  }
  // The amount is not written here; Compute_Amount derives it from the price and quantity set
  // below.
  grid_.setTextMatrix(row, kCode, item);
  grid_.setTextMatrix(row, kDescription, drug.DrugName);
  grid_.setTextMatrix(row, kPrice, price.toString(2));
  grid_.setTextMatrix(row, kBasePrice, price.toString(2));
  grid_.setTextMatrix(row, kLocation, Location);
  grid_.setTextMatrix(row, kQuantity, QStringLiteral("1"));
  return true;
}

void RequestLines::Check_OnHand(const QString& Item, const QString& Location) { modGlobals::Get_OnHand(Item, Location); }

bool RequestLines::AcceptDepartment(int row) {
  const clsRevenueCode& revenue = gRevenueCode();
  const QString id = revenue.RevenueID();
  grid_.setTextMatrix(row, kDept, id);
  grid_.setTextMatrix(row, kInventoryCode, revenue.InventoryCode());
  grid_.setTextMatrix(row, kDescription, revenue.Revenue());
  grid_.setTextMatrix(row, kWithItems, revenue.WithItems());
  grid_.setTextMatrix(row, kLocation, revenue.LocationID());
  // The row is filled whatever the answer. True needs every test to pass: a department flagged "Y"
  // for items, one that searches inventory, or one of the three excluded ids gives False.
  return revenue.WithItems() != QLatin1String("Y") && !revenue.SearchInventory() && id != gRevenueIDPH && id != gRevenueIDCS &&
         id != QLatin1String("PA");
}

bool RequestLines::Load_DoctorLine(const QString& Code) {
  clsCodeSearch& search = *gCodeSearch;
  const int r = grid_.Row();
  search.SearchMode = true;
  if (search.SearchListing(Code, clsCodeSearch::kDoctorListing)) {
    const clsDoctorRecord& doctor = search.DoctorRecord;
    grid_.setTextMatrix(r, kCode, doctor.ResultCode);
    grid_.setTextMatrix(r, kDescription, doctor.LastName + QLatin1Char(',') + doctor.FirstName);
    // Zeros rather than blanks give the line a valid number in each money cell until the fee is
    // typed.
    grid_.setTextMatrix(r, kAmount, QStringLiteral("0"));
    grid_.setTextMatrix(r, kQuantity, QStringLiteral("1"));
    grid_.setTextMatrix(r, kPrice, QStringLiteral("0"));
    grid_.setTextMatrix(r, kBasePrice, QStringLiteral("0"));
    return true;
  }
  // A search that fails without being cancelled is silent here; Load_DoctorFeeLine adds its own
  // message for any failure.
  if (search.Cancelled) ui::MsgBox(QStringLiteral("Invalid Doctor!"), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Invalid Code"));
  return false;
}

// The doctor listing is tried only when the code is no exam. A duplicate exam skips it, leaves
// filled false and so gets "Invalid Code." after the message from Search_Exam.
bool RequestLines::Load_DoctorFeeLine(QString& Code) {
  bool filled = false;
  switch (Search_Exam(Code)) {
    case ExamSearch::Found:
      return true;
    case ExamSearch::AlreadySelected:
      break;
    case ExamSearch::NotAnExam:
      filled = Load_DoctorLine(Code);
      break;
  }
  if (!filled) ui::MsgBox(QStringLiteral("Invalid Code."), ui::vbOKOnly | ui::vbExclamation);
  return filled;
}

void RequestLines::ApplyPriceFloor(int row) {
  // Compared as numbers, because as text "900.00" would rank above "1000.00". With a price of
  // 500.00, an amount of 450.00 becomes 500.00, while an equal or higher amount stays.
  if (db::Number(grid_.TextMatrix(row, kPrice)) > db::Number(grid_.TextMatrix(row, kAmount))) {
    ui::MsgBox(QStringLiteral("You cannot enter amount lesser than the price."), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
    grid_.setTextMatrix(row, kAmount, grid_.TextMatrix(row, kPrice));
  }
}
