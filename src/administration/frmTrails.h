#pragma once
// "User Audit Trails": the department's audit entries between two days, of every user or of one,
// in a list sorted by the column whose header is clicked (each click flips the order).
#include <memory>

#include "platform/ui/form.h"

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace Ui {
class frmTrails;
}

class frmTrails : public ui::Form {
  Q_OBJECT
 public:
  frmTrails();
  ~frmTrails() override;

  QFrame* vkFrame2;
  QLabel* vkLabel2;
  QLineEdit* txtUserID;
  QLabel* vkLabel1;
  QDateEdit* dptStart;
  QDateEdit* dptEnd;
  QPushButton* cmdPrint;
  QGroupBox* vkFrame1;
  QTreeWidget* ListView1;

  // "&Search Logs".
  void cmdPrint_Click();
  void ListView1_ColumnClick(int column);

 protected:
  void Form_Load() override;

 private:
  void Load_Trails();

  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  std::unique_ptr<Ui::frmTrails> ui_;
};
