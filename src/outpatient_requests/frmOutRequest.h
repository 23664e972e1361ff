#pragma once
// Out-patient request entry: the charge screen of a registered out-patient visit (its number ends
// in "B") or of a walk-in cash patient (IdNumber is then the hospital number). The twin of the
// in-patient screen: grid editing, surcharges, mark-up, checks and posting are that screen's; this
// class states the header, the pricing of an out-patient, where its grid's road differs (its
// GridRoad) and how its save is posted.
//
//   ui::OpenForm("frmOutRequest", ui::Showing::Modal, [](ui::Form& f) {
//     f.setProperty("IdNumber", "56001B"); f.setProperty("CashBasis", false);
//     f.setProperty("NurseCommnunication", false); });
#include "inpatient_requests/frmRequest.h"

class frmOutRequest : public frmRequest {
  Q_OBJECT
  Q_PROPERTY(QString IdNumber MEMBER PatIdNum)
  Q_PROPERTY(bool ShowListPatient MEMBER ShowListPatient)

 public:
  frmOutRequest();

  bool ShowListPatient = false;  // stored only

  // Of the registered visit's header.
  QString VisitDoctorID;
  QString HmoFlag;

 protected:
  bool loadHeader() override;
  QString openLogText() const override;
  QString exitLogText() const override;
  QString nurseItemsStatement() const override;
  void fillRequest(posting::Request& request) const override;
  void afterSave() override;
  void afterUnload() override;
  QString stockLimitText(const QString& onHand) const override;
  charges::Screen chargeScreen() const override;
  void showEvent(QShowEvent* event) override;
};
