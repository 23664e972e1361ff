#pragma once
// Request cancellation: one charged request that still waits for its result, shown with its
// patient, revoked in full or, as a credit memo, for a smaller quantity. The result work list in
// cancellation mode sets PatHospNum, PatIdNum and PatRequestNum and shows it modally. The revoke
// itself is the posting unit's (core/request_revocation.h); the form gathers and reports.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui {
class frmCancel;
}

class frmCancel : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString PatHospNum MEMBER PatHospNum)
  Q_PROPERTY(QString PatIdNum MEMBER PatIdNum)
  Q_PROPERTY(QString PatRequestNum MEMBER PatRequestNum)
 public:
  frmCancel();
  ~frmCancel() override;

  QString PatHospNum, PatIdNum, PatRequestNum;

  // Loaded with the request; emptied at each opening.
  QString ChargedIdNum;  // the admission or visit the request row was posted to
  QString ItemID, NurseRequestNum, RevenueID, LocationID, StockCardRevenueID, ChargeRevenueID, ItemType;
  double UnitPrice = 0;
  double ChargedQuantity = 0;
  double ChargedAmount = 0;

  QLabel* lblHeader;
  QLineEdit *txtLname, *txtFname, *txtMname;
  QLineEdit *txtHospNum, *txtIdNum, *txtAdmDate, *txtRoom, *txtRequestNum, *txtTransDate;
  QLineEdit *txtCslip, *txtDesc, *txtPrice, *txtQuantity;
  QLineEdit* txtReason;
  QPushButton *cmdCM, *cmdRevoke, *cmdCancel;

  void cmdCM_Click();
  void cmdRevoke_Click();
  void cmdCancel_Click();
  // After each edit of the quantity: never above what was charged.
  void txtQuantity_Change();
  // Leaving the quantity box: a quantity of nothing or above the charge is put back.
  void txtQuantity_Validate();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadPatient();
  void loadRequest();
  void restoreQuantity();
  void showPrice();

  std::unique_ptr<Ui::frmCancel> ui_;
};
