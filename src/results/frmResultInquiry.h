#pragma once
// "List of Patients" of the result inquiry: finds a registered or a walk-in patient by last name
// or hospital number; Process opens the patient's result list when the patient has results.
#include <memory>

#include "platform/ui/form.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmResultInquiry;
}

class frmResultInquiry : public ui::Form {
  Q_OBJECT
 public:
  frmResultInquiry();
  ~frmResultInquiry() override;

  QComboBox* cboSearchBy;
  QLineEdit* txtTextSearch;
  QToolButton* tlbbtnSearch;
  QPushButton* cmdCashPatient;
  ui::FlexGrid* mfgrdPatient;
  QPushButton* cmdProcess;
  QPushButton* cmdClose;

  void Search(bool cash);
  void Process();
  // The statement a search runs; "" when the choice names no search.
  QString SearchStatement(bool cash) const;
  bool CashFlag() const { return m_cash; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  bool m_cash = false;
  std::unique_ptr<Ui::frmResultInquiry> ui_;
};
