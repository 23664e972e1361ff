#pragma once
// The line look-ups of the in-patient request screen: a committed code becomes a priced line of
// the charge grid. Load_ItemCode fills doctor, equipment/oxygen and exam lines (exam prices
// through the in-patient rule table of charge_pricing.h), Search_DrugSupply medicine and supply
// lines, Apply_HolidayRate adds the holiday surcharge. The screen owns the controls read and
// written here and hands them over once:
//
//   lines_ = std::make_unique<RequestLines>(*grdInput);
//   lines_->txtIdNum = txtIdNum; lines_->txtHospNum = txtHospNum; lines_->txtRoom = txtRoom;
//   lines_->txtGross = txtGross; lines_->lblHoliday = lblHoliday; lines_->pctMarkup = pctMarkup;
//   lines_->Timer2 = Timer2;  // the screen's HolidayMarquee
//   lines_->RoomClassID = roomClass;                   // at load
//   lines_->Load_ItemCode(grdInput->TextMatrix(row, 2));
//   if (lines_->ItemNotFound) ...
//
// Prices are written as plain two-decimal numbers ("1380.00"); column 13 keeps the line's base
// price, before any surcharge.
#include <QString>
#include <functional>
#include <optional>

#include "core/charge_pricing.h"
#include "core/charge_rule.h"
#include "platform/db/values.h"

class QLabel;
class QLineEdit;
class HolidayMarquee;
class QWidget;
namespace ui {
class ChargeGrid;
}

class RequestLines {
 public:
  // Columns of the request grid.
  enum Column {
    kFixRate = 0,
    kDept = 1,
    kCode = 2,
    kDescription = 3,
    kType = 4,
    kPrice = 5,
    kQuantity = 6,
    kAmount = 7,
    kWithItems = 11,
    kLocation = 12,
    kBasePrice = 13,
    kInventoryCode = 14,
  };

  explicit RequestLines(ui::ChargeGrid& grid) : grid_(grid) {}

  // The screen's controls and state.
  QLineEdit* txtIdNum = nullptr;    // admission number
  QLineEdit* txtHospNum = nullptr;  // hospital number
  QLineEdit* txtRoom = nullptr;
  QLineEdit* txtGross = nullptr;
  QLabel* lblHoliday = nullptr;
  QWidget* pctMarkup = nullptr;
  HolidayMarquee* Timer2 = nullptr;  // the holiday greeting's marquee
  QString PatientType = QStringLiteral("I");
  charges::Screen ChargeScreen = charges::Screen::InPatientRequest;  // how its quantities count
  QString RoomClassID;              // rate class of the admission's room
  bool SocializedPricing = false;   // read at load
  double LastCompanyPrice = 0;      // of the last company-price look-up
  // An out-patient visit or a walk-in: the out-patient layers and patient facts, the restricted
  // exams refused for every patient, medicines at the out-patient selling price, a doctor named by
  // "MD" typed as the code going on to the Type, and a medicine refused for want of stock keeping
  // its code.
  bool Outpatient = false;
  QString HmoFlag;                  // the out-patient visit header's own HMO flag
  // A screen with its own pricing: its rule tables and patient facts in place of the in- and
  // out-patient ones, its exams restricted for every patient, the HMO-socialized switch read
  // afresh for each exam line, and medicines without the formulary and stock checks.
  struct OwnPricing {
    const pricing::RuleTable* examRules = nullptr;
    const pricing::RuleTable* otherRevenueRules = nullptr;
    std::function<void(pricing::PatientFacts&)> useLookups;
    bool reloadHmoSwitch = false;
  };
  std::optional<OwnPricing> Own;

  // True after a look-up that found nothing or refused the code.
  bool ItemNotFound = false;

  // Fills the current row from the code typed in it.
  void Load_ItemCode(const QString& Code);
  // Shows the remark of an earlier charge of the item today, if any; pricing goes on.
  void Check_DailyCharges(const QString& Code);
  // The holiday surcharge on the current row, from its base price.
  void Apply_HolidayRate();
  // The current row's amount before any surcharge: its price times its counted quantity.
  db::Currency Compute_Amount() const;
  // True when a line other than the current row holds the department and code, compared exactly.
  bool Check_IfItemExist(const QString& Code, const QString& Dept) const;
  // True when a line other than Row holds the department and code, compared exactly. A row
  // without a code (the empty entry row) is never a duplicate.
  bool Check_IfDuplicateRow(int Row, const QString& Dept, const QString& Code) const;

  // An exam of the current row's department (a doctor's-fee department's own exams) by its
  // exact code: no pick list, so a code that is no such exam goes on to the doctor listing.
  // Found: the line is that exam at its rate (RateF for a special admission), quantity 1.
  // An exam already on another line: "Exam already selected.", the code cell emptied.
  enum class ExamSearch { NotAnExam, Found, AlreadySelected };
  ExamSearch Search_Exam(QString& Code);

  // Writes the department just validated by gRevenueCode() into the row; True when the department
  // has no items and is charged by the amount typed for it.
  bool AcceptDepartment(int row);
  // A doctor's fee line on the current row from the doctor's code: the doctor named, price and
  // amount 0 (the fee is typed as the price). "Invalid Doctor!" when the look-up was cancelled.
  // True when a doctor was chosen.
  bool Load_DoctorLine(const QString& Code);
  // The code committed on a doctor's-fee line ("MD"): the department's exam of exactly this code
  // (Search_Exam), else the doctor listing (Load_DoctorLine), so one pick list at most. An exam
  // another line holds, and a code neither look-up found, end with "Invalid Code.". True when the
  // line was filled.
  bool Load_DoctorFeeLine(QString& Code);
  // An amount below the row's price is raised to it, with a message.
  void ApplyPriceFloor(int row);

  // Looks a medicine or supply up for the current row; True when the row was filled.
  bool Search_DrugSupply(QString& Code, QString& Location);
  // Sets gOnHand to the item's stock at the location (0 without a stock row).
  void Check_OnHand(const QString& Item, const QString& Location);

 private:
  void loadDoctor();
  void loadOtherRevenue(const QString& code);
  void loadExam(const QString& code);
  // Prices the current row by the rules and writes its flag, base price, price and amount.
  void priceRow(const pricing::RuleTable& rules, const QString& code, const clsItemRates& record, const QString& flag,
                int editableColumn);
  QString idNum() const;
  void showGross();

  ui::ChargeGrid& grid_;
  pricing::FactMemo facts_;  // the patient's look-ups, from one line of the request to the next
};
