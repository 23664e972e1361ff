#pragma once
// "Precautions Entry": the precautions staff must take with a patient, kept by the hospital's
// patient history (per admission, or per out-patient visit for a number ending in an upper-case
// "B"). The opener sets IDNum (a Qt property), shows it modally and reads the precautions again
// afterwards. Every change passes the user-validation gate, whatever the settings say.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace Ui {
class frmPrecautions;
}

class frmPrecautions : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString IDNum READ IDNum WRITE setIDNum)
 public:
  frmPrecautions();
  ~frmPrecautions() override;

  QString IDNum() const { return m_idNum; }
  // Set after the form has loaded, it shows that number's precautions.
  void setIDNum(const QString& id);

  // The precautions of the admission or visit, "" when it has no history row or none recorded.
  // A failure is shown ("Warning") and gives "".
  QString GetPrecaution(const QString& IdNum);
  // The history table of a number: the out-patient history for a visit ("...B"), else the
  // admission history.
  static QString HistoryTable(const QString& IdNum);

  QLabel* lblNote;
  QLabel* lblDetails;
  QPlainTextEdit* txtPrecautions;
  QPushButton* cmdBtn[2];  // 0 "Close", 1 "Edit" / "Save"

  void cmdBtn_Click(int Index);

 protected:
  void Form_Load() override;

 private:
  void save();
  std::unique_ptr<Ui::frmPrecautions> ui_;
  QString m_idNum;
};
