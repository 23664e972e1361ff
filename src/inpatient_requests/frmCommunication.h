#pragma once
// "Communication File": the requests the nurse stations have sent the department and that still
// wait. Process takes one up in the request screen of the patient's kind (frmRequest or
// frmOutRequest, by name); Print Request prints the nurse request form; Revoke cancels the
// request; at site KOV, Recognize prints the requests another doctor ordered. Opened modeless
// by the main window; it closes itself when no request is left.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmCommunication;
}

class frmCommunication : public ui::Form {
  Q_OBJECT
 public:
  // The list's columns, by position.
  enum Column {
    kIdNum = 0,
    kPatientName = 1,
    kStation = 3,
    kRequestDate = 5,
    kNursingRemarks = 6,
    kRequestingNurse = 7,
    kPatientType = 8,
    kRequestCode = 9,
    kRefNurseReq = 10,
    kRefNurseReqKov = 11,
    kPrinted = 12,
    kHighlight = 13,
  };

  frmCommunication();
  ~frmCommunication() override;

  // The row last taken by Process or Revoke (Recognize sets the last two), trimmed.
  QString SelIdNum;
  QString SelPatientType;
  QString SelRefCode;

  ui::FlexGrid* mfgrdPatient;
  QPushButton* cmdChoose;
  QPushButton* cmdCancel;
  QPushButton* cmdRevoke;
  QPushButton* cmdPrint;
  QPushButton* cmdRecognize;
  QLabel* lblInstruction;
  QLabel* lblLegend;
  QLabel* lblPrintedColor;
  QLabel* lblPrinted;

  void Load_Communication();
  void cmdChoose_Click();
  void cmdCancel_Click();
  void cmdPrint_Click();
  void cmdRecognize_Click();
  void cmdRevoke_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  QString cell(int row, int col) const;
  // Marks the current row's request printed through `procedure` and shows its form `report`.
  void printRequest(const QString& procedure, const QString& report, bool audit);

  std::unique_ptr<Ui::frmCommunication> ui_;
};
