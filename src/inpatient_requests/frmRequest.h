#pragma once
// In-patient request entry: the charge screen of one admitted patient. Its openers (the in-patient
// list, the cash in-patient list, the nurse-station list) reach it by name and hand it the
// properties below before they show it; the grid's lines are priced by RequestLines and posted
// by the posting unit (core/request_posting.h).
//
// Per line the screen remembers two things the grid's cells cannot tell: the line came from a
// cash receipt (its amount was paid and never changes), and the user typed its amount (the
// line's surcharges take it back).
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/form.h"

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class HolidayMarquee;
class QTimer;
class QToolButton;
class RequestLines;
class RequestingDoctor;
namespace ui {
class ChargeGrid;
class FlexGrid;
}  // namespace ui
namespace charges {
struct Boxes;
struct Line;
enum class Screen;
}  // namespace charges
namespace posting {
struct Line;
struct Request;
}  // namespace posting

class frmRequest : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString PatientType MEMBER PatientType)
  Q_PROPERTY(bool CashBasis MEMBER CashBasis)
  Q_PROPERTY(QString PatIdNum MEMBER PatIdNum)
  Q_PROPERTY(QString CashOrNum MEMBER CashOrNum)
  Q_PROPERTY(double CashPrice MEMBER CashPrice)
  Q_PROPERTY(bool NurseCommnunication MEMBER NurseCommnunication)
  Q_PROPERTY(QString NursingRemarks MEMBER NursingRemarks)
  Q_PROPERTY(QString RequestingNurse MEMBER RequestingNurse)
  Q_PROPERTY(QString RefNurseReq MEMBER RefNurseReq)

 public:
  frmRequest();
  ~frmRequest() override;

  // Handed over by the openers.
  QString PatientType = QStringLiteral("I");
  bool CashBasis = false;
  QString PatIdNum;
  QString CashOrNum;
  double CashPrice = 0;  // stored only
  bool NurseCommnunication = false;
  QString NursingRemarks;   // stored only
  QString RequestingNurse;  // stored only
  QString RefNurseReq;

  // Lays the grid out afresh for Rows rows, header included.
  void Initialize_TableInput(int Rows);
  // The 15 columns of a request grid: headings, widths, editors, formats and the locked columns
  // (the receivable screen lays its grid out the same way).
  static void LayOutRequestGrid(ui::ChargeGrid& grid);
  // The surcharge and mark-up switches a charge screen shows beside its grid, the Corvida mark of
  // the patient (an out-patient visit's from the visit's own record) and the names of the
  // stock-card departments.
  static void ShowGridSwitches(QCheckBox* stat, QCheckBox* holiday, QCheckBox* statFee, QLabel* corvida, QLabel* cs, QLabel* ph,
                               const QString& idNum, bool visit = false);

  // Controls.
  QLineEdit *txtLname, *txtFname, *txtMname, *txtBdate, *txtAge, *txtSex, *txtHeight, *txtWeight, *txtBloodType;
  QLineEdit *txtHospNum, *txtIdNum, *txtAdmDate, *txtRoom, *txtCompany, *txtDoctorID, *txtDoctor, *txtOrNo, *txtAmount;
  QLineEdit* txtGross;
  QLabel *lblOrNo, *lblAmount, *lblCorvida, *lblCS, *lblPH, *lblHoliday;
  ui::ChargeGrid* grdInput;
  QFrame* pctMarkup;
  ui::FlexGrid* grdMarkup;
  QToolButton* ToolbarButton1;
  QCheckBox *chkStat, *chkHoliday, *chkStatFee;
  QPushButton *cmdSave, *cmdSavePrint, *cmdClose, *cmdPrecaution, *cmdDoctor, *cmdViewCDF;
  QTimer *Timer1, *Timer3;
  HolidayMarquee* Timer2;

  // Form state the other pieces of the screen share.
  QString AttendingDoctorCode;
  QString RoomClassID;
  bool SocializedPricing = false;
  bool HasPendingLines = false;
  QStringList NurseRequestNums;
  bool IsSaved = false;
  double GrossTotal = 0;
  double MarkupPercent = 0;
  QString ChargeSlipNum;
  QDateTime PostDate;
  QString ExamFormType;
  int BlinkStep = 0;

  // Timer handlers (tests drive them directly).
  void Timer1_Timer();
  void Timer3_Timer();

  // Age text of a birth date, as the server computes it.
  static QString ComputeAge(const QString& BirthDate);
  // The patient's precautions, "" when none.
  static QString GetPrecaution(const QString& IdNum);

 protected:
  // A twin screen: its own form name and Designer layout (the same control names).
  frmRequest(const QString& formName, const std::function<void(QDialog*)>& layOut);

  // What a twin screen states differently.
  // Fills the header of the patient handed over; false: the screen does not open.
  virtual bool loadHeader();
  virtual QString openLogText() const;
  virtual QString exitLogText() const;
  // The pending nurse-station items of the patient.
  virtual QString nurseItemsStatement() const;
  // The posting's options for this screen, after the header and lines are filled in.
  virtual void fillRequest(posting::Request& request) const;
  // After Save or Save and Print.
  virtual void afterSave();
  // After the screen's unload.
  virtual void afterUnload();
  // The refusal of a quantity above the stock on hand.
  virtual QString stockLimitText(const QString& onHand) const;
  // The screen's entry in the charge rule's table.
  virtual charges::Screen chargeScreen() const;

  // Where a twin screen's road through the grid differs from this screen's.
  struct GridRoad {
    // An "MD" line's code is first the exam of that code, then a doctor.
    bool mdLineTakesExams = true;
    // A doctor named by "MD" typed as a line's code leaves the line's price and amount as they
    // are: the line waits for the doctor's fee, typed into its price.
    bool doctorWaitsForFee = false;
  };
  GridRoad m_road;

  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  // Grid events.
  void grdInput_EnterCell();
  void grdInput_Change();
  void grdInput_AfterEdit(int col);
  void grdInput_ValidateCell(int key);
  void refreshGross();
  void acceptDepartment(int row, bool& toAmount);
  bool isStockLine(int row) const;
  void relockPricedColumns();

  // Pre-fills.
  void prefillFromNurseRequest();
  void prefillFromCashReceipt();

  // Surcharges and mark-up.
  void chkStat_Click();
  void chkHoliday_Click();
  void chkStatFee_Click();
  void surcharge();
  charges::Boxes boxes() const;
  charges::Line ruleLine(int row) const;
  void applyRule(int row);
  void applyRuleToAll();
  void linePriced(int row);
  void retakeTypedAmounts(bool markupOnly);
  bool checkLinesByRule();
  void grdMarkup_Click();
  void ToolbarButton1_Click();

  // Precautions and the buttons.
  void cmdPrecaution_Click();
  void showPrecautions();
  bool checkBeforePosting();
  void cmdSave_Click();
  void cmdSavePrint_Click();
  void cmdClose_Click();
  void restartPendingPoll();

  // Posting.
  std::vector<posting::Line> gridLines() const;

 public:
  // What every charge screen's save buttons check before posting (the requesting doctor, each
  // line's department, code and amount, at least one line); false after telling the user. A line
  // whose doctor's fee is missing (`lineOf`) is left to the charge rule, which names it.
  static bool CheckLinesBeforePosting(ui::ChargeGrid& grid, QLineEdit* doctorId, QLineEdit* doctor,
                                      const std::function<charges::Line(int row)>& lineOf);
  // Every line with a code held to the charge rule, the first refused one named to the user.
  static bool CheckLinesByRule(const ui::ChargeGrid& grid, const std::function<charges::Line(int row)>& lineOf,
                               const charges::Boxes& boxes);
  // The grid's rows as posting lines, empty rows included.
  static std::vector<posting::Line> GridLines(const ui::ChargeGrid& grid);
  // The re-validated revenue of each line shown on its row, so the printed slip carries it.
  static void ShowRevenues(ui::ChargeGrid& grid, const std::vector<posting::Line>& lines);
  // The main window's pending-request poll starts again.
  static void RestartPendingPoll();
  // The nurse-request list, when loaded, lists afresh what is still waiting.
  static void RefreshNurseRequestList();

 private:
  void Save_Data();
  void Print_ChargeSlip();

  // Per-row facts the cells cannot tell; kept in step with the grid's rows.
  struct RowFacts {
    bool fromReceipt = false;  // paid on the receipt: its amount never changes
    bool amountTyped = false;  // the user's own amount: stands until the line or a box changes
    bool amountOpen = false;   // a department charged by the amount typed for it
    QString pricedCode;        // the code the line was priced for
    bool feeAwaited = false;   // a doctor named, the fee not typed yet: nothing to charge
    double holidayRate = 0;    // the holiday rate that priced the line
  };
  RowFacts& facts(int row);
  bool fact(int row, bool RowFacts::*which) const;
  void clearFacts();


 protected:
  std::unique_ptr<RequestLines> m_lines;
  RequestingDoctor* m_doctor = nullptr;

 private:
  std::vector<RowFacts> m_facts;
  bool SuspendGrossRefresh = false;
  bool SkipTypeCell = false;
};
