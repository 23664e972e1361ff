#pragma once
// "Cancel Result": takes a stored result back so that its request can be given a new one. The
// number typed is retrieved with its patient and examination; the cancellation records who, when
// and why, removes the result and returns the request to the work list, all in one transaction,
// always for the request that was retrieved.
#include <memory>

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
namespace Ui {
class frmCancelResult;
}

class frmCancelResult : public ui::Form {
  Q_OBJECT
 public:
  frmCancelResult();
  ~frmCancelResult() override;

  QLineEdit *txtTransNum, *txtHospnum, *txtRefNum, *txtPatientName, *txtExamName, *txtReason;
  QPushButton *cmdRetrieve, *btnSave;

  void Retrieve();
  void btnSave_Click();

  const QString& CancelIdNum() const { return m_idNum; }
  const QString& CancelRevenueID() const { return m_revenueId; }
  const QString& CancelItemCode() const { return m_itemCode; }
  const QString& CancelItemName() const { return m_itemName; }
  const QString& CancelUser() const { return m_user; }

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ClearRetrieved();
  bool Complete() const;
  void OpenReason(bool open);
  bool Revoked() const;

  std::unique_ptr<Ui::frmCancelResult> ui_;
  QString m_requestNum, m_idNum, m_revenueId, m_itemCode, m_itemName, m_user;
};
