#pragma once
// The ward request status lists: the department's pharmacy requests (frmPHStatus) or central-supply
// requests (frmCSRStatus) with their processing status, searched by admission number or last
// name. Revoke cancels a request nobody has processed yet; Print by Patient prints the requests of
// the selected request's patient. The two lists are one class; WardStatusSettings holds what
// differs.
#include <QIcon>
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace Ui {
class WardRequestStatus;
}

struct WardStatusSettings {
  const char* formName;
  const char* caption;
  const char* title;
  const char* procedure;
  const char* report;
  const char* viewerTitle;
  const char* formLog;  // the form's name in the activity log
};

class WardRequestStatus : public ui::Form {
  Q_OBJECT
 public:
  // The list's columns; column 0 is the item's text, the patient's name.
  enum Column { kName = 0, kRequestDate, kCode, kItemName, kItemDesc, kQuantity, kAmount, kRemarks, kRequestNum, kRefNum,
                kRecordStatus, kIdNum, kHospNum };
  // The data role of column 0 that holds the item's icon key: "paid", "pending" or "revoke".
  static constexpr int kIconKeyRole = Qt::UserRole + 1;

  explicit WardRequestStatus(const WardStatusSettings& settings);
  ~WardRequestStatus() override;

  QLabel* Label2;
  QLabel* Label3;
  QLabel* lblLabel;
  QLineEdit* txtSearch;
  QComboBox* cmbSearch;
  QTreeWidget* lvwListAssessment;
  QPushButton* btnCancel;
  QPushButton* btnPrint;
  QPushButton* btnClose;

  void Load_RequestStatus(const QString& SearchText);
  void btnCancel_Click();
  void btnPrint_Click();
  void btnClose_Click();

  // The icon of a status key, and the key of a RecordStatus.
  QIcon icon(const QString& key) const;
  static QString IconKey(const QString& recordStatus);

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void log(const QString& text) const;

  const WardStatusSettings& settings_;
  std::unique_ptr<Ui::WardRequestStatus> ui_;
};

class frmPHStatus : public WardRequestStatus {
  Q_OBJECT
 public:
  frmPHStatus();
};

class frmCSRStatus : public WardRequestStatus {
  Q_OBJECT
 public:
  frmCSRStatus();
};
