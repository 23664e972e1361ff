#pragma once
// "Displayer Window": a type-ahead pick list of registered out-patient visits. The caller sets
// Mode (1) and Proc or Neb, puts its text into txtSearchStr (which loads the window and, with
// AutoSearch ticked, fills the list) and shows it modally. When a row is chosen the window keeps
// its visit number in IDNum, sets gOPDRowChosen and, as it closes, looks the visit up in full and
// writes it into the caller's controls: the nebulization form (Neb), the patient ledger (Proc)
// or else the charge-slip re-printing form. A visit that is no longer found writes nothing and
// leaves gOPDRowChosen False.
#include <QString>
#include <QStringList>

#include "platform/db/recordset.h"
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}

class frmDisplayOutPatient : public ui::Form {
  Q_OBJECT
 public:
  frmDisplayOutPatient();

  int Mode = 0;       // write: 1 lists registered out-patient visits
  bool Proc = false;  // write: the chosen visit goes to the patient ledger
  bool Neb = false;   // write: the chosen visit goes to the nebulization form (tested first)
  QString IDNum;      // read: the visit number of the chosen row

  void Data_Displayer();
  void WriteToBox();
  void HitSelect();
  bool HighLight_DisplayRow(int row, bool highlight);
  void Highlight_SelectedRow();

  QCheckBox* chkAutoSearch;
  QLineEdit* txtSearchStr;
  QGroupBox* fraPatients;
  ui::FlexGrid* grdDispWindow;
  QPushButton* cmdSearch;
  QLabel* lblSTitle;
  QLabel* lblTitle;
  QLabel* lblHelpTip;
  QLabel* lblTotalCap;
  QLabel* lblTotal;

  // Data rows listed so far (the rest come as the list scrolls down).
  int RecordCount() const;

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Init_Grid();
  void chooseRow();
  void writeToCaller();
  void txtSearchStr_Change();

  bool m_searchFlag = true;
  bool m_chosen = false;
  db::Recordset m_rows;  // the visits listed (the grid holds the rows around those shown)
};
