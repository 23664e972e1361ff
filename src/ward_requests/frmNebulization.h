#pragma once
// "Nebulization": the aerosol therapy treatments given to one patient, numbered per patient, and
// the patient's respiratory therapists of the three shifts. The user loads an in-patient by
// admission number or a registered out-patient through the registered-OPD pick list, adds or
// edits a treatment in the entry panel, saves it with the therapists in one transaction, and
// prints the treatment sheet PrintNebulization.RPT.
#include <QDateTime>
#include <QString>
#include <array>
#include <memory>

#include "platform/db/connection.h"
#include "platform/ui/form.h"

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmNebulization;
}

namespace nebulization {

struct Treatment {
  QString idNum;
  QDateTime ordered, given, timeGiven;  // wall-clock values
  QString medicine, remarks, user;
  int counter = 0;  // 0: a new treatment, numbered when it is saved
};
using Therapists = std::array<QString, 3>;  // 6am - 2pm, 2pm - 10pm, 10pm - 6am

// Saves the treatment and the patient's therapists in one transaction on conn; a new treatment
// takes the patient's highest number plus one, inside the transaction, so two workstations
// never share one. Apostrophes in the texts are stored as "`". Returns the treatment's number;
// throws after rolling back.
int SaveTreatment(db::Connection& conn, const Treatment& treatment, const Therapists& therapists);

}  // namespace nebulization

class frmNebulization : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString Company MEMBER Company)
  Q_PROPERTY(QString AccountNum MEMBER AccountNum)
 public:
  frmNebulization();
  ~frmNebulization() override;

  // The registered-OPD search with the entry text: true when a registration matched (the pick
  // list was then shown), whether or not a row was chosen.
  bool Search_RegisteredOPD();
  // Lists the current patient's treatments and reads the patient's therapists.
  void Grid_Initialize();

  QString Company;
  QString AccountNum;

  // The patient loaded ("" until one is) and the number of the treatment in the entry panel.
  QString IdNum() const { return m_idNum; }
  int Counter() const { return m_counter; }

  QComboBox* cboPatientType;
  QLineEdit* txtRequestEntry;
  QLabel* txtHospNum;
  QLabel* txtLname;
  QLabel* txtFname;
  QLabel* txtMname;
  ui::FlexGrid* grdNeb;
  QGroupBox* pctEntry;
  QDateTimeEdit* dtpOrderDate;
  QDateEdit* dtpDateGiven;
  QTimeEdit* dtpTimeGiven;
  QLineEdit* txtMedicine;
  QLineEdit* txtRemarks;
  QToolButton* Image3;
  std::array<QLineEdit*, 3> txtPulmoTherapist{};  // txtPulmoTherapist1 to 3
  QPushButton* cmdPrint;
  QPushButton* cmdSave;
  QPushButton* cmdAdd;
  QPushButton* cmdEdit;
  QPushButton* cmdExit;

  void cmdAdd_Click();
  void cmdEdit_Click();
  void cmdSave_Click();
  void cmdPrint_Click();

 protected:
  void Form_Load() override;

 private:
  void Enable_Entry();
  void loadPatient();
  void showNames(const QString& hospNum);
  void editRow(int row);
  bool refuseWithoutPatient();
  void closeEntry();
  void showEmptyList();
  nebulization::Therapists therapists() const;

  std::unique_ptr<Ui::frmNebulization> ui_;
  QString m_idNum;
  int m_counter = 0;
  bool m_loading = false;
};
