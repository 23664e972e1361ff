#pragma once
// The department's request transactions (the prepaid requests): the slips that match a search,
// coloured as cash patients' receipts or request slips, each with the picture of its printed
// mark; Print Request Form prints the chosen slip's request form and marks the slip printed.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QToolButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmTransaction;
}

class frmTransaction : public ui::Form {
  Q_OBJECT
 public:
  frmTransaction();
  ~frmTransaction() override;

  enum Column { kHospNum = 2, kSlip = 9, kPrinted = 10 };

  QLineEdit* txtTextSearch;
  ui::FlexGrid* grdList;
  QToolButton* tlbbtnSearch;
  QToolButton* ToolbarButton2;
  QLabel* Label2;  // "Print Request Form"
  QLabel* Label3;
  QLabel* Label5;

  // "0" once a search has found nothing, until a search fills the list again.
  QString EmptySearch;

  // Lists the transactions of the search box's text.
  void ShowList();
  // Prints the request form of the row the user chose and marks its slip printed.
  void Label2_Click();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::frmTransaction> ui_;
  bool listed_ = false;  // the grid has held a list
  bool chosen_ = false;  // the user has chosen a row of the present list
  bool filling_ = false;
};
