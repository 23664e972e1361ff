/*
 * Declares a search form made of a text box and a result grid, with ShowList as the step that
 * fills the grid.
 */
#pragma once
// The department's request slips, searched by patient or slip number; view only.
#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmChargeSlipSearch;
}

class frmChargeSlipSearch : public ui::Form {
  Q_OBJECT
 public:
  frmChargeSlipSearch();
  ~frmChargeSlipSearch() override;

  // Passed to ShowTransactions with the column widths, so it must follow the procedure's column
  // order.
  enum Column { kSlip = 8 };

  QLineEdit* txtTextSearch;
  ui::FlexGrid* grdList;
  QLabel* Label3;
  QLabel* Label5;

  void ShowList();

 protected:
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::frmChargeSlipSearch> ui_;
};
