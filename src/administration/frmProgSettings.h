#pragma once
// "RADIOLOGY: Access Settings": the catalogue of rights the rights editor offers. Items are added
// (their ID made by the database), renamed and set active or inactive; none is deleted. Reached
// only through F12 in the rights editor.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmProgSettings;
}

class frmProgSettings : public ui::Form {
  Q_OBJECT
 public:
  frmProgSettings();
  ~frmProgSettings() override;

  QFrame* Frame1;
  QLabel* Label1;
  QFrame* Frame2;
  QLineEdit* txtSearchText;
  QPushButton* cmdSearch;
  ui::FlexGrid* grdAccess;
  QGroupBox* fmeProperties;
  QLineEdit* txtCode;
  QLineEdit* txtDescription;
  QCheckBox* chkStatus;
  QPushButton* cmdAdd;
  QPushButton* cmdSave;
  QPushButton* cmdEdit;
  QPushButton* cmdClose;

  void cmdSearch_Click();
  // Shows the grid's current item in the item boxes.
  void grdAccess_Click();
  void cmdAdd_Click();
  void cmdEdit_Click();
  void cmdSave_Click();
  void cmdClose_Click();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  void Search_Access();
  void Format_AccessGrid();
  void Clear_Properties();

  std::unique_ptr<Ui::frmProgSettings> ui_;
};
