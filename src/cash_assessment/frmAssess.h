#pragma once
// The early assessment grid: a patient's name and eight lines of exam codes looked up in the
// other-revenue catalogue, with quantities, amounts and their total. It keeps nothing: its
// buttons do nothing and its lines are lost when it closes.
#include <QString>

#include <array>
#include <memory>

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmAssess;
}

class frmAssess : public ui::Form {
  Q_OBJECT
 public:
  enum Column { kCode = 1, kName = 2, kPrice = 3, kQuantity = 4, kAmount = 5 };
  static constexpr int kLines = 8;

  frmAssess();
  ~frmAssess() override;

  QLineEdit *txtSname, *txtEntry, *txtGross;
  ui::FlexGrid* grdTable;
  QPushButton *cmdSave, *cmdPrint, *cmdClose;

  // Per column: the editor never lies over it; Enter there looks the code up; its key filter
  // (1 upper case, 2 numbers only, 0 and 3 none).
  std::array<bool, 7> ColLocked{};
  std::array<bool, 7> ColLookup{};
  std::array<int, 7> ColInputKind{};

  void grdTable_Click();
  void grdTable_EnterCell();
  void grdTable_LeaveCell();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Initialize_Table();
  void txtEntry_Change();
  void txtEntry_GotFocus();
  bool txtEntry_KeyDown(int key);
  bool txtEntry_KeyPress(QKeyEvent* event);
  bool Move_NextCell();
  void Search_Code(const QString& Code);
  bool Search_Exam(const QString& Code);
  bool Check_IfDuplicateRow(int Row, const QString& Code);
  void Compute_RowAmount();
  void Compute_GrossTotal();
  void moveTo(int row, int col);
  double cellNumber(int row, int col) const;

  std::unique_ptr<Ui::frmAssess> ui_;
};
