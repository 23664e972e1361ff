#pragma once
// Cash assessment entry: a cash patient's exams, medicines, supplies and doctor's fees priced
// before the patient pays. The patient comes from the walk-in search, the regular-patient
// search or the cash in-patient pick list (which writes into this form's boxes by their names);
// the lines are typed in the charge grid and priced on their code.
#include <QString>

#include <memory>
#include <vector>

#include "core/charge_pricing.h"
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class HolidayMarquee;
class QToolButton;
class QFrame;
class RequestLines;
namespace charges {
struct Boxes;
struct Line;
}  // namespace charges
namespace db {
class Connection;
}
namespace ui {
class ChargeGrid;
class FlexGrid;
}  // namespace ui
namespace Ui {
class frmAssessment;
}

class frmAssessment : public ui::Form {
  Q_OBJECT
 public:
  // Columns of grdTable.
  enum Column {
    kDept = 1,
    kCode = 2,
    kParticular = 3,
    kType = 4,
    kPrice = 5,
    kQuantity = 6,
    kAmount = 7,
    kWithItems = 8,
    kFixRate = 9,
    kSearchInventory = 10,
    kLocation = 11,
    kInventoryCode = 12,
    kRoutinePrice = 13,
  };

  frmAssessment();
  ~frmAssessment() override;

  QRadioButton* optType[3];
  QLineEdit *txtSname, *txtFname, *txtMname, *txtHospNum, *txtIdNum, *txtRoomClassID, *txtRoomID;
  QGroupBox* fraExams;
  QLineEdit *txtDoctorID, *txtDoctor, *txtGross;
  QToolButton* cmdDoctor;
  ui::ChargeGrid* grdTable;
  QCheckBox *chkStat, *chkHoliday, *chkStatFee;
  QFrame* pctMarkup;
  ui::FlexGrid* grdMarkup;
  QToolButton* ToolbarButton1;
  QPushButton *cmdPrint, *cmdSave, *cmdClose;
  QLabel* lblHoliday;
  HolidayMarquee* Timer2;

  // Form state, fresh at each opening.
  bool SocializedPricing = false;
  QString StationID;  // station of the room of the last in-patient picked
  double MarkupPercent = 0;

  // The nursing station of a room, "" when the room is unknown.
  QString Get_StationID(const QString& RoomID);
  // Fills the mark-up panel from the mark-up table.
  void Get_Markup();

  // The user recorded by the last save attempt.
  QString ProcessedBy;
  // Saves the grid's coded lines under a new assessment number (handed back in AssessmentNum);
  // False, after telling the user, when refused or rolled back.
  bool Save_Assessment(QString& AssessmentNum);

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Initialize_Table();
  void txtSname_Enter();
  bool Search_CashPatient();
  bool Search_RegularPatient();
  void txtDoctorID_Enter();
  void cmdDoctor_Click();

  // Grid editing.
  void grdTable_EnterCell(int row, int col);
  void grdTable_AfterEdit(int row, int col);
  void acceptDepartment(int row);
  void Search_Code(int row);
  bool Search_Exam(const QString& Code);
  bool Search_DrugSupply(const QString& Code, const QString& LocationID);
  bool Search_DoctorFee(const QString& Code);
  bool stockLimitExceeded(int row);
  void Move_NextCell();
  bool amountOpen(int row) const;
  bool isStockLine(int row) const;
  void Compute_GrossTotal();

  // Surcharges and mark-up.
  bool takesSurcharge(int row) const;
  void applySurcharges();
  // The charge rule on this screen's lines.
  struct LineFacts {
    QString pricedCode;        // the code the line was priced for
    bool byHand = false;       // a department without items, charged by the amount typed
    bool amountTyped = false;  // the user's own amount: stands until the line or a box changes
    double holidayRate = 0;    // the holiday rate that priced the line
  };
  LineFacts& facts(int row);
  charges::Boxes boxes() const;
  charges::Line ruleLine(int row) const;
  void applyRule(int row);
  bool checkLinesByRule();
  std::vector<LineFacts> m_lines_;
  bool m_moveOn = true;  // the commit was by Enter or Tab
  void chkStat_Click();
  void chkHoliday_Click();
  void chkStatFee_Click();
  void grdMarkup_Click();

  // Save and print.
  bool entryChecks();
  void cmdSave_Click();
  void cmdPrint_Click();
  QString Get_AssessmentNum(db::Connection& conn);
  void Print_Assessment(const QString& AssessmentNum);

  std::unique_ptr<Ui::frmAssessment> ui_;
  std::unique_ptr<RequestLines> m_lines;
  pricing::FactMemo m_facts;  // the patient's look-ups, from one exam line of the assessment to the next
  int m_commitKey = 0;  // the key that ended the last edit
};
