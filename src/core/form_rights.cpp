#include "core/form_rights.h"

#include <QLineEdit>

#include <initializer_list>
#include <utility>

#include "core/clsCheckAccess.h"
#include "core/globals.h"
#include "platform/components/current_user.h"
#include "platform/ui/entry_gate.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

namespace formrights {

namespace {

struct FormRight {
  const char* form;
  const char* right;
};
// The rights the main window asks on its own road into each screen.
constexpr FormRight kRights[] = {
    {"frmAssessment", "1"},      {"frmOutRequest", "2"},         {"frmRequest", "3"},          {"frmCancel", "8"},
    {"frmListAssessment", "18"}, {"frmReceivableRequest", "20"}, {"frmReceivableEntry", "20"},
};

// The text boxes saved as typed into a column, by form: the box and the column it goes into.
struct SavedBoxes {
  const char* form;
  const char* table;
  std::initializer_list<std::pair<const char*, const char*>> boxes;
};
const SavedBoxes kSavedBoxes[] = {
    {"frmAddWalkIn", "PATIENT_DATA..tbCashPatient",
     {{"txtLastName", "LastName"}, {"txtFirstName", "FirstName"}, {"txtMiddleName", "MiddleName"}, {"txtHouse", "Address1"},
      {"txtBarangay", "Address2"}, {"txtAge", "Age"}}},
    {"frmPatients", "PATIENT_DATA..tbCashPatient",
     {{"txtLastName", "LastName"}, {"txtFirstName", "FirstName"}, {"txtMiddleName", "MiddleName"}, {"txtHouse", "Address1"},
      {"txtBarangay", "Address2"}, {"txtAge", "Age"}}},
    {"frmCancel", "CLINICAL_AREA..tbPulmoMaster", {{"txtReason", "ReasonCancellation"}}},
    {"frmCancelResult", "CLINICAL_AREA..tbPulmoCancelledResults", {{"txtReason", "ReasonOfCancellation"}}},
    {"frmNebulization", "Clinical_Area..tbPulmoNebulization", {{"txtRemarks", "Remarks"}}},
};

bool beforeLoad(ui::Form& form) {
  FitBoxes(form);
  return MayOpen(form.Name());
}

const bool kGateInstalled = (ui::SetEntryGate(&beforeLoad), true);

}  // namespace

QString RightOf(const QString& formName) {
  for (const FormRight& f : kRights)
    if (formName == QLatin1String(f.form)) return QString::fromLatin1(f.right);
  return QString();
}

bool MayOpen(const QString& formName) {
  const QString right = RightOf(formName);
  // Nobody is signed in only before the program has started: no screen is reached then.
  if (right.isEmpty() || !gCurrentUser) return true;
  if (clsCheckAccess().WithRights(gCurrentUser->employeecode(), right)) return true;
  ui::MsgBox(QStringLiteral("Access denied"), ui::vbCritical);
  return false;
}

void FitBoxes(ui::Form& form) {
  if (!gConn) return;
  for (const SavedBoxes& saved : kSavedBoxes) {
    if (form.Name() != QLatin1String(saved.form)) continue;
    for (const auto& [box, column] : saved.boxes)
      if (auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(box)))
        ui::FitToColumns(*gConn, QString::fromLatin1(saved.table), {{edit, column}});
  }
}

}  // namespace formrights
