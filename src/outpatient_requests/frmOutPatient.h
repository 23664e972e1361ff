#pragma once
// The out-patient cash request form: the cash-patient listing fills its fields and its grid with
// the department's assessed exams and shows it modally; Save writes one request row per exam
// (after posting the cash payment of a receipt) and the doctors' fees, all in one transaction.
// The lines are saved as the listing filled them, except the quantity that the save asks for on a
// line without an amount: that line's amount is then its assessed price times the quantity.
#include <QSet>
#include <QString>
#include <array>
#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace Ui {
class frmOutPatient;
}
namespace ui {
class FlexGrid;
}

class frmOutPatient : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(bool NursingRequest MEMBER NursingRequest)
  Q_PROPERTY(QString Account MEMBER Account)
  Q_PROPERTY(QString CompanyClassID MEMBER CompanyClassID)
  Q_PROPERTY(bool CashRequest MEMBER CashRequest)

 public:
  frmOutPatient();
  ~frmOutPatient() override;

  bool NursingRequest = false;
  QString Account;         // stored only
  QString CompanyClassID;  // stored only
  bool CashRequest = false;  // stored only

  // Lays the grid out with one empty line.
  Q_INVOKABLE void InitTable();
  // The save; RefNo receives the reference written into the rows. False: nothing was written.
  bool Save_Requests(QString& RefNo);

  // The cell editor (tests drive it as the user does).
  void grdTable_EnterCell();
  void grdTable_LeaveCell();

  QLineEdit *txtHospNo, *txtOPDNo, *txtRoomNo, *txtSname, *txtFname, *txtMname, *txtBirth, *txtAge, *txtHouse, *txtBarangay,
      *txtTown, *txtDoctor, *txtDoctorID, *txtOrNo, *txtTotal, *txtEntry;
  QCheckBox* chkPortable;
  QPushButton *cmdSave, *cmdPrint, *cmdClose, *cmdDoctor, *cmdFilm;
  ui::FlexGrid* grdTable;

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cmdSave_Click();
  void cmdClose_Click();
  bool checkLines(bool byReceipt);
  void saveLines(bool byReceipt, QString& RefNo);

  std::unique_ptr<Ui::frmOutPatient> m_ui;
  std::array<bool, 9> LockedColumns{};
  int m_editRow = -1, m_editCol = -1;  // the cell under the editor
  QSet<int> m_askedRows;                // the lines whose quantity the save has asked for
};
