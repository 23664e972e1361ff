#pragma once
// Receivable entry: late charges for one billed admission ("I") or out-patient visit ("O"), or a
// walk-in ("W", by the number the cash-patient search knows). The billed-patient search sets
// IdNumber and PType and shows it modally. The grid is the shared charge grid; its lines are
// looked up and priced by RequestLines with this screen's own rule tables (receivable_pricing.h).
//
//   patients::ShowWithProperties("frmReceivableRequest", {{"IdNumber", "240110"}, {"PType", "I"}}, patients::Modal);
#include <QString>

#include <memory>
#include <vector>

#include "core/request_posting.h"
#include "platform/ui/form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class HolidayMarquee;
class RequestLines;
class RequestingDoctor;
namespace charges {
struct Line;
}  // namespace charges
namespace ui {
class ChargeGrid;
}
namespace Ui {
class frmReceivableRequest;
}

class frmReceivableRequest : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString IdNumber MEMBER IdNumber)
  Q_PROPERTY(QString PType MEMBER PType)

 public:
  frmReceivableRequest();
  ~frmReceivableRequest() override;

  QString IdNumber;
  QString PType;

  // The age text of a birth date as the server computes it; "" for an empty or invalid date.
  static QString ComputeAge(const QString& BirthDate);
  // Lays the grid out afresh for Rows rows, header included, and sets the screen's switches.
  void Initialize_TableInput(int Rows);

  // Form state.
  bool SocializedPricing = false;
  QString AttendingDoctorID;
  QString RoomClassID;
  bool SuspendTotal = false;
  bool ReturnToCode = false;
  double HolidayPrice = 0;
  // The last look-up or department refused the line.
  bool invalidEntry() const;

  // Controls.
  QLineEdit *txtLname, *txtFname, *txtMname, *txtBdate, *txtAge, *txtSex, *txtWeight, *txtHeight, *txtBloodType;
  QLineEdit *txtHospNum, *txtIdNum, *txtAdmDate, *txtRoom, *txtDoctorID, *txtDoctor, *txtCompany, *txtOrNo, *txtAmount, *txtGross;
  QLabel *lblCorvida, *lblCS, *lblPH, *lblHoliday;
  QCheckBox *chkStat, *chkHoliday, *chkStatFee;
  QPushButton *cmdSave, *cmdSavePrint, *cmdClose, *cmdDoctor;
  ui::ChargeGrid* grdInput;
  HolidayMarquee* Timer2;

  // The patient and this screen's posting rules, as its saves hand them to the posting unit.
  posting::Request PostingRequest() const;

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  bool loadHeader();

  void grdInput_EnterCell();
  void grdInput_Change();
  void grdInput_ValidateCell(int col, bool& cancel);
  void grdInput_AfterEdit(int col);
  void commitCode(int row);
  void validateDepartment(int row);
  void applyAmountRule(int row);
  void refreshTotal();
  void relockPricedColumns();
  void cmdClose_Click();
  void cmdSave_Click();
  void cmdSavePrint_Click();
  bool Save_Data();
  void Print_ChargeSlip();

  std::unique_ptr<Ui::frmReceivableRequest> m_ui;
  std::unique_ptr<RequestLines> m_lines;
  RequestingDoctor* m_doctor = nullptr;
  // Per row, kept in step with the rows.
  struct RowFacts {
    bool amountOpen = false;   // a department charged by the amount typed for it
    double holidayPrice = 0;   // the holiday-surcharged unit price its visit's bill carries (0: not surcharged)
    QString pricedCode;        // the code the line was priced for
    bool amountTyped = false;  // the user's own amount: stands until the line changes
  };
  std::vector<RowFacts> m_rows;
  RowFacts& rowFacts(int row);
  RowFacts rowFactsOf(int row) const { return row < int(m_rows.size()) ? m_rows[row] : RowFacts{}; }
  // The charge rule on this screen's lines (no surcharge boxes act here).
  charges::Line ruleLine(int row) const;
  // The save buttons' checks of the request family, then every line against the charge rule, the
  // first refused one named; false when one was.
  bool checkBeforePosting();
  bool checkLinesByRule() const;
  // Of the last committed save.
  QString ChargeSlipNo;
  QString FormType;
};
