#pragma once
// "Clear Patient": one admission's discharge notice, and the department's clearance of the patient
// for discharge with remarks. The opener sets IDNum (a Qt property) and shows it modally; a
// notice already cleared is shown read-only. The clearance and its user-update log entry are
// written in one transaction; the user recorded is the one the access-code gate handed over as
// UserID, or else the signed-in user.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace Ui {
class frmClearPatient;
}

class frmClearPatient : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString IDNum READ IDNum WRITE setIDNum)
  Q_PROPERTY(QString UserID READ UserID WRITE setUserID)
 public:
  frmClearPatient();
  ~frmClearPatient() override;

  QString IDNum() const { return m_idNum; }
  // Set after the form has loaded (the hand-over by name prepares a loaded form), it shows that
  // admission's notice.
  void setIDNum(const QString& id);
  // The user who clears: the one handed over (until the form closes), else the signed-in user.
  QString UserID() const;
  void setUserID(const QString& user) { m_assignedUser = user.trimmed(); }

  // The remarks as they go to the server: apostrophes turned into backquotes.
  static QString ClearRemarksText(const QString& typed);
  static constexpr int kMaxRemarks = 30;

  QLabel* lblTitle;
  QLineEdit* txtHospNo;
  QLineEdit* txtAdmNo;
  QLineEdit* txtAdmDate;
  QLineEdit* txtRoomNo;
  QLineEdit* txtDoctor;
  QLineEdit* txtSname;
  QLineEdit* txtFname;
  QLineEdit* txtMname;
  QLineEdit* txtNoticeDate;
  QLineEdit* txtOrderDate;
  QLineEdit* txtDischargeNurse;
  QPlainTextEdit* txtRemarks;
  QLineEdit* txtClearDate;
  QLineEdit* txtClearedBy;
  QPlainTextEdit* txtClearRemarks;
  QPushButton* cmdSave;
  QPushButton* cmdIgnore;

  void cmdSave_Click();
  void cmdIgnore_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  void loadNotice();
  void clearBoxes();
  void log(const char* text);
  std::unique_ptr<Ui::frmClearPatient> ui_;
  QString m_idNum;
  QString m_assignedUser;
};
