#pragma once
// The pick window of the outside components (code search, patient listing, drug list): a search
// box over a list that the component fills from its own query. Typing narrows the list; Enter, a
// double-click or Select chooses the current row; Cancel, Esc or the close box leave without a
// choice.
//
//   auto& w = ui::form<frmCodeSearchList>();
//   w.Caption = "Towns"; w.SearchText = ""; w.Search = [](const QString& t) { return ...rows...; };
//   w.ShowModal();
//   if (w.Valid) ... w.ResultCode (the first column of the chosen row) ...
#include <QString>
#include <functional>

#include "platform/db/recordset.h"
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}

class ComponentListWindow : public ui::Form {
  Q_OBJECT
 public:
  explicit ComponentListWindow(const QString& name);

  // Set before showing.
  QString Caption;
  QString SearchText;
  // The rows for a search text; the first column is the key handed back.
  std::function<db::Recordset(const QString&)> Search;

  // Read after it closes.
  bool Valid = false;
  QString ResultCode;

  QLineEdit* txtSearch;
  ui::FlexGrid* grdList;
  QPushButton* cmdSelect;
  QPushButton* cmdCancel;

  // Lists the rows for the search box's text.
  void Refresh();
  void cmdSelect_Click();
  int RecordCount() const { return m_records; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int m_records = 0;
  bool m_quiet = false;
};

// The code-search component's window.
class frmCodeSearchList : public ComponentListWindow {
  Q_OBJECT
 public:
  frmCodeSearchList() : ComponentListWindow(QStringLiteral("frmCodeSearchList")) {}
};

// The patient-listing component's window.
class frmPatientListing : public ComponentListWindow {
  Q_OBJECT
 public:
  frmPatientListing() : ComponentListWindow(QStringLiteral("frmPatientListing")) {}
};

// The drug and supply pick list's window.
class frmDrugList : public ComponentListWindow {
  Q_OBJECT
 public:
  frmDrugList() : ComponentListWindow(QStringLiteral("frmDrugList")) {}
};
