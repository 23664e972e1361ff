#pragma once
// "Discharge Notice": the discharge notices the nursing stations raised, with their clearance by
// the department shown as an icon. The main window shows it modally, then reads Valid and IDNum
// (as Qt properties): Valid is True only when a notice was chosen whose patient has no pending
// requests in the department (and, at site KOV, the access-code gate accepted a user, who is
// then recorded as the one who clears).
#include <QIcon>
#include <QMap>
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QPushButton;
class QTreeWidget;
namespace Ui {
class frmDischargeNotice;
}

class frmDischargeNotice : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString IDNum READ IDNum)
  Q_PROPERTY(bool Valid READ Valid)
 public:
  frmDischargeNotice();
  ~frmDischargeNotice() override;

  QString IDNum() const { return m_idNum; }  // the admission of the notice chosen last; "" after Close
  bool Valid() const { return m_valid; }

  // True when the admission still has requests of the department waiting.
  static bool HasPendingRequests(const QString& IdNum);

  QLabel* lblTitle;
  QTreeWidget* lvwRequest;
  QLabel* imgCheck;
  QLabel* imgUncheck;
  QLabel* imgClear;
  QLabel* imgOpen;
  QPushButton* cmdSelect;
  QPushButton* cmdClose;

  // The pictures of the status image list, by key: "clear", "open", "Check", "Uncheck".
  QMap<QString, QIcon> imlStatus;

  void Load_Notices();
  void cmdSelect_Click();
  void cmdClose_Click();

 protected:
  void Form_Load() override;

 private:
  std::unique_ptr<Ui::frmDischargeNotice> ui_;
  QString m_idNum;
  bool m_valid = false;
};
