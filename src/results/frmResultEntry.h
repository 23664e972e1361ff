#pragma once
// "List of Patients ": the work list of requests waiting for their result (status 'X'). A search
// by name, admission or hospital number lists them; Process re-checks the chosen request and
// opens the result form of the site and the exam's form type. While gIsCancelMode is set the same
// list serves request cancellation and Process opens frmCancel.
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
class frmResultEntry;
}

class frmResultEntry : public ui::Form {
  Q_OBJECT
 public:
  // The grid's columns that Process reads.
  enum Column { kRequestNum = 5, kHospNum = 7, kIdNum = 8 };

  frmResultEntry();
  ~frmResultEntry() override;

  QComboBox* cboSearchBy;
  QLineEdit* txtTextSearch;
  QToolButton* tlbbtnSearch;
  ui::FlexGrid* mfgrdPatient;
  QPushButton* cmdProcess;
  QPushButton* cmdRefresh;
  QPushButton* cmdClose;

  void LoadPatients();
  void Search();
  void Process();
  void cmdRefresh_Click();
  void cmdClose_Click();

  // The statement the search runs for the current choice, text and mode; "" when the choice has
  // no search in this mode.
  QString SearchStatement() const;

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_searched = false;
  std::unique_ptr<Ui::frmResultEntry> ui_;
};
