#pragma once
// The older receivable entry: late charges to the billed patient chosen in the billed-patient
// search (the search list's current cell names the patient), optionally preloaded with the heart
// station's pending orders (NurseCommnunication) or with the lines paid on an official receipt
// (CashBasis, CashOrNum). Exam, doctor and other-revenue lines are looked up through the code
// search and priced by LegacyEntryRules; the save posts them in one transaction and the slip
// prints through PulmoChargeSlip_New.rpt. Reached by name only:
//
//   patients::ShowWithProperties("frmReceivableEntry", {{"CashBasis", true}, {"CashOrNum", "OR-50211"}}, patients::Modal);
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

#include "core/request_posting.h"
#include "platform/ui/form.h"

struct clsItemRates;
namespace charges {
struct Line;
}
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class ChargeGrid;
}
namespace Ui {
class frmReceivableEntry;
}

class frmReceivableEntry : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString IdNumber MEMBER IdNumber)
  Q_PROPERTY(bool CashBasis MEMBER CashBasis)
  Q_PROPERTY(bool NurseCommnunication MEMBER NurseCommnunication)
  Q_PROPERTY(QString CashOrNum MEMBER CashOrNum)
  Q_PROPERTY(double CashPrice MEMBER CashPrice)
  Q_PROPERTY(QVariant ChargeSlip READ chargeSlip WRITE setChargeSlip)

 public:
  frmReceivableEntry();
  ~frmReceivableEntry() override;

  // Grid columns.
  enum Col { kDept = 1, kCode = 2, kDescription = 3, kType = 4, kQuantity = 5, kPrice = 6, kAmount = 7, kRevenue = 8, kCols = 12 };

  // Properties set by whoever opens the form (IdNumber is replaced by the search list's cell).
  QString IdNumber;
  bool CashBasis = false;
  bool NurseCommnunication = false;
  QString CashOrNum;
  double CashPrice = 0;
  QVariant chargeSlip() const { return m_chargeSlip; }
  void setChargeSlip(const QVariant& value) { m_chargeSlip = value.toString(); }

  // Form state.
  QString DoctorCode;
  QStringList RequestNumbers;  // the station's request number of each preloaded line, by grid row
  bool AskOnClose = false;
  bool Saved = false;
  bool SuspendTotal = false;
  QString SlipNumber;  // of the last committed save ("" for a cash-basis save)

  void Initialize_TableInput();
  // True when the patient master marks the hospital number as a senior citizen's.
  static bool Is_SeniorCitizen(const QString& HospNum);
  // Posts the grid's lines in one transaction; true when committed (the user was told so).
  bool Save_Data();

  // Controls.
  QLineEdit *txtLname, *txtFname, *txtMname, *txtAge, *txtSex, *txtBdate, *txtHeight, *txtWeight;
  QLineEdit *txtHospNum, *txtIdNum, *txtAdmDate, *txtRoom, *txtDoctorID, *txtDoctor, *txtOrNo, *txtAmount, *txtGross;
  QLabel *lblOrNum, *lblAmount;
  QGroupBox* fmSenior;
  QCheckBox* chkPortable;
  ui::ChargeGrid* grdInput;
  QPushButton *cmdSave, *cmdSavePrint, *cmdClose, *cmdDoctor;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString searchListCell() const;
  void loadHeader();
  void loadNurseLines();
  void loadPaidLines();
  void refreshTotal();
  std::vector<posting::Line> gridLines() const;

  void grdInput_EnterCell();
  void grdInput_AfterEdit(int col);
  void grdInput_ValidateCell(int col, int key);
  void grdInput_Change();
  void lookUpCode(int row);
  void Search_Exam(const QString& Code);
  void Search_OtherRevenue(const QString& Code);
  void Validate_DoctorCode(const QString& Code);
  void fillDoctorLine(int row);
  void itemNotFound();
  void fillItemLine(int row, const QString& dept, const QString& code, const QString& name, const QString& revenue, const clsItemRates& rates);
  void priceLine(int row, const QString& code, const clsItemRates& rates);
  // The charge rule's view of a line, and its amount written by the rule.
  charges::Line ruleLine(int row) const;
  void applyRule(int row);
  void cmdDoctor_Click();
  void txtDoctorID_KeyPress();
  void cmdClose_Click();
  void cmdSave_Click();
  void cmdSavePrint_Click();
  void Print_ChargeSlip();

  std::unique_ptr<Ui::frmReceivableEntry> m_ui;
  QString m_chargeSlip;
  // Per row, what the cells cannot tell: the code the line was looked up for, and an amount that
  // stands as it came (a preloaded line's, a doctor's fee typed) until the line is changed.
  struct RowFacts {
    QString pricedCode;
    bool amountStands = false;
  };
  std::vector<RowFacts> m_rows;
  RowFacts& rowFacts(int row);
};
