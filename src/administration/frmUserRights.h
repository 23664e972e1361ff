#pragma once
// "User Rights": a privileged user finds a user, marks the rights of the catalogue that user
// holds and saves them as one rights text, the IDs of the held items in the list's order, each
// preceded by "|" (|1|3|12; "" for none), which the rights check reads. F12 opens the catalogue
// (frmProgSettings) in its place.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmUserRights;
}

class frmUserRights : public ui::Form {
  Q_OBJECT
 public:
  frmUserRights();
  ~frmUserRights() override;

  // A list entry: the description, 120 blanks, the catalogue ID; and the ID read back whole.
  static QString EntryText(const QString& description, const QString& itemId);
  static QString EntryID(const QString& entryText);

  QLabel* Label1;
  QGroupBox* Frame1;
  QLineEdit* txtEmployeeID;
  QPushButton* cmdSearch;
  QLineEdit* txtEmployee;
  QGroupBox* Frame2;
  QCheckBox* chkSelectAll;
  QListWidget* lstRights;
  QFrame* fmeUsers;
  ui::FlexGrid* grdUsers;
  QPushButton* cmdSave;
  QPushButton* cmdClose;

  void cmdSearch_Click();
  // Takes the grid's current row as the chosen user (double-click or Enter).
  void grdUsers_Choose();
  void chkSelectAll_Click();
  void cmdSave_Click();
  void cmdClose_Click();
  // F12: the catalogue in the editor's place; the editor closes with it.
  void OpenCatalogue();

 protected:
  void Form_Load() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load_Rights();
  void Search_Users();
  void Format_UserGrid();
  void Load_UserRights();
  // Nothing chosen: rights and Save disabled, both boxes empty, nothing marked.
  void OpeningState();
  // Typing into the ID box withdraws the choice: the marks would otherwise be saved for whatever
  // the box holds.
  void WithdrawChoice();

  // The employee code of the row chosen from the search; "" while none is chosen. A save writes
  // the rights of this user only, never what the ID box holds.
  QString m_chosenEmployee;

  std::unique_ptr<Ui::frmUserRights> ui_;
};
