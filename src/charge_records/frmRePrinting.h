#pragma once
// "Re-Printing of ChargeSlip": a charge slip printed again. The user finds an in-patient by
// admission number or a registered out-patient through the registered-OPD pick list, chooses
// one of the patient's slips in the list and reprints it: this workstation's lines of the
// charge-slip work table are replaced by the slip's lines as posted, in one transaction, and
// ChargeSlipNew.rpt shows them marked "REPRINT COPY".
#include <memory>

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmRePrinting;
}

class frmRePrinting : public ui::Form {
  Q_OBJECT
 public:
  frmRePrinting();
  ~frmRePrinting() override;

  // The registered-OPD search with the text of txtRequestEntry(0): true when a registration
  // matched (the pick list was then shown), whether or not a row was chosen.
  bool Search_RegisteredOPD();

  QComboBox* cboPatientType;
  QLineEdit* txtRequestEntry_0;
  QPushButton* cmdBrowse;
  QLabel* lblRequestEntry_0;  // hospital number
  QLabel* lblRequestEntry_4;  // room
  QLabel* lblRequestEntry_5;  // name
  QLabel* lblRequestEntry_6;  // account and company
  ui::FlexGrid* grdInput;
  QPushButton* cmdRePrint;
  QPushButton* cmdCancel;

  void cmdRePrint_Click();

 protected:
  void Form_Load() override;

 private:
  void Load_PatientCharges(const QString& text);
  void Enable_Entry();
  // Shows the patient's slips; "No Charges." and an empty patient when there are none.
  void showSlips(const QString& statement, int columns);
  // "No Charges.": the patient and the list emptied.
  void noCharges();
  void clearPatient();
  void clearList();

  std::unique_ptr<Ui::frmRePrinting> ui_;
  bool m_loading = false;
};
