#pragma once
// "Package Charges": the package requests of the nurse stations that wait for their charge slip,
// the details of the one clicked, and the print of its slip, which stamps the request printed.
#include <QString>

#include <array>
#include <memory>

#include "platform/ui/form.h"

class QAbstractButton;
class QLabel;
class QToolButton;
namespace db {
class Recordset;
}
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmListOfPackage;
}

class frmListOfPackage : public ui::Form {
  Q_OBJECT
 public:
  // The list's columns the form reads.
  enum Column {
    kHospNum = 1,
    kIdNum = 2,
    kPatientName = 3,
    kExam = 4,
    kTransDate = 7,
    kRefNum = 10,
    kRequestNum = 12,
    kPackageName = 13,
  };

  frmListOfPackage();
  ~frmListOfPackage() override;

  ui::FlexGrid* grdRequest;
  std::array<QLabel*, 7> lblDetails;
  QToolButton *btnRefresh, *btnPrint, *btnExit;  // the toolbar's buttons, keys "REFRESH", "Print", "exit"

  void grdRequest_Click();
  void Toolbar1_ButtonClick(QAbstractButton* Button);

 protected:
  void Form_Load() override;

 private:
  void Load_PackageList();
  void Refresh_PackageList();
  void Print_PackageChargeSlip();
  void bindList(db::Recordset& rs);
  void showPlaceholders();
  bool hasDataRow() const;

  std::unique_ptr<Ui::frmListOfPackage> ui_;
};
