#pragma once
// "List of Patients" in front of the send-to-pharmacy form: confined patients searched by last
// name ("LAST, FIRST" for both names), admission number or hospital number; Process refuses a
// closed account and one under cash basis, and otherwise sends the admission to frmSendPharmacy.
#include <QString>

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
class frmListPharmacy;
}

class frmListPharmacy : public ui::Form {
  Q_OBJECT
 public:
  frmListPharmacy();
  ~frmListPharmacy() override;

  QComboBox* cboPatientType;
  QComboBox* cboSearchBy;
  QLineEdit* txtTextSearch;
  QToolButton* tlbbtnSearch;
  ui::FlexGrid* mfgrdPatient;
  QPushButton* cmdProcess;
  QPushButton* cmdClose;

  // The statement of a search: the patient type's letter, the search mode's text, the search text.
  static QString SearchStatement(const QString& type, const QString& searchBy, const QString& text);

  void tlbbtnSearch_Click();
  void cmdProcess_Click();
  void cmdClose_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusSearch();
  std::unique_ptr<Ui::frmListPharmacy> ui_;
};
