#pragma once
// The cash patient pick list of the cash assessment: confined patients and open visits whose last
// name starts with the search text. The opener sets gCashSearchText and shows it modally; a
// chosen patient on cash basis is written straight into the assessment entry's boxes (reached by
// name, "frmAssessment": txtSname, txtFname, txtMname, txtHospNum, txtIdNum, txtRoomClassID,
// txtRoomID, txtDoctorID, txtDoctor; its cmdSave, cmdPrint and cmdClose are enabled) and
// gRoomClassID before the list closes.
#include <QString>

#include <memory>

#include "platform/db/recordset.h"
#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmCashWalkIn;
}

class frmCashWalkIn : public ui::Form {
  Q_OBJECT
 public:
  frmCashWalkIn();
  ~frmCashWalkIn() override;

  // The department's cash patients of that last name (trimmed), by position: hospital number,
  // admission or visit number, last, first, middle name, admission date, doctor code and name.
  db::Recordset PatientList(const QString& Name);

  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* txtCash;
  QToolButton* cmdSearch;
  ui::FlexGrid* MSHflexCash;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QPushButton* cmdRegister;

  void cmdSearch_Click();
  // Takes the grid's current row: refused when it is not on cash basis; a blank row, or one whose
  // admission or visit is gone, is passed over without a word.
  void cmdOK_Click();
  void cmdCancel_Click();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onCashBasis(const QString& number, bool admission, bool& found);
  std::unique_ptr<Ui::frmCashWalkIn> ui_;
  QString m_idNum;   // the number of the row being chosen
  QString m_roomID;  // the room of the admission chosen last
};
