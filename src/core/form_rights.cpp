#include "core/form_rights.h"

#include <QLineEdit>

#include <initializer_list>
#include <utility>

#include "core/clsCheckAccess.h"
#include "core/globals.h"
#include "components/current_user.h"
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

// The text boxes saved as typed into a column, by form: the box and the column it goes into, and
// for a form's run of numbered value boxes (txtEntry_0, txtEntry_1 ...) the first column they fill
// (Result0, Result1 ...).
struct NumberedBoxes {
  const char* box = nullptr;
  const char* column = nullptr;
  int count = 0;
  int firstColumn = 0;
};
struct SavedBoxes {
  const char* form;
  const char* table;
  std::initializer_list<std::pair<const char*, const char*>> boxes;
  NumberedBoxes numbered = {};
};
constexpr const char* kCashPatient = "PATIENT_DATA..tbCashPatient";
constexpr const char* kResult = "CLINICAL_AREA..tbPulmoResult";
const SavedBoxes kSavedBoxes[] = {
    {"frmAddWalkIn", kCashPatient,
     {{"txtLastName", "LastName"}, {"txtFirstName", "FirstName"}, {"txtMiddleName", "MiddleName"}, {"txtHouse", "Address1"},
      {"txtBarangay", "Address2"}, {"txtAge", "Age"}}},
    {"frmPatients", kCashPatient,
     {{"txtLastName", "LastName"}, {"txtFirstName", "FirstName"}, {"txtMiddleName", "MiddleName"}, {"txtHouse", "Address1"},
      {"txtBarangay", "Address2"}, {"txtAge", "Age"}}},
    {"frmWalkInUpdate", kCashPatient,
     {{"txtLastName", "LastName"}, {"txtFirstName", "FirstName"}, {"txtMiddleName", "MiddleName"}, {"txtAddress1", "Address1"},
      {"txtAddress2", "Address2"}, {"txtAge", "Age"}}},
    {"frmCancel", "CLINICAL_AREA..tbPulmoMaster", {{"txtReason", "ReasonCancellation"}}},
    {"frmCancelResult", "CLINICAL_AREA..tbPulmoCancelledResults", {{"txtReason", "ReasonOfCancellation"}}},
    {"frmNebulization", "Clinical_Area..tbPulmoNebulization", {{"txtRemarks", "Remarks"}}},
    {"frmProgSettings", "CLINICAL_AREA..tbPulmoUserSettings", {{"txtDescription", "Description"}}},
    {"frmResult", kResult, {}, {"txtEntry_", "Result", 11}},
    {"frmResultVer1", kResult, {}, {"txtEntry_", "Result", 15}},
    {"frmResultVer2", kResult, {{"txtDiagnosis", "Diagnosis"}}, {"txtEntry_", "Result", 11}},
    {"frmResultVer3", kResult, {{"txtCaseNum", "CaseNum"}}, {"txtEntry_", "Result", 18}},
    {"frmResult_KOV", kResult, {}, {"txtEntry_", "Result", 15}},
    {"frmResult_RAB", kResult, {}, {"txtEntry_", "Result", 15}},
    {"frmResult_ZELT", kResult, {}, {"txtEntry_", "Result", 15}},
    {"frmResult_BRIK", kResult, {{"txtCaseNum", "CaseNum"}}, {"txtEntry_", "Result", 18}},
    {"frmABGResult_VUQ", kResult, {{"txtCaseNum", "CaseNum"}}, {"txtEntry_", "Result", 18}},
    {"frmVBG_VUQ", kResult, {{"txtCaseNum", "CaseNum"}}, {"txtEntry_", "Result", 18}},
    // NOZAV's one value editor over its grid fills Result0 to Result14, all of one length.
    {"frmResult_NOZAV", kResult, {{"txtCaseNum", "CaseNum"}, {"txtEntryABG", "Result0"}}},
    {"frmResult_TUPIR", kResult, {}, {"txtResult_", "Result", 8, 1}},
    {"frmResultPeak", kResult, {{"txtHeight", "Result0"}}, {"txtTrials_", "Result", 3, 1}},
    // The blood-gas form's value boxes fill Result1 to Result4 and Result7 to Result11; every
    // ResultN column has the same length.
    {"frmABGResult", kResult,
     {{"txtSample", "SampleNum"}, {"txtAccession", "AccessionNum"}, {"txtSampleType", "SampleType"}, {"txtTemp", "Temperature"},
      {"txtResult19", "Result19"}},
     {"txtResult_", "Result", 9, 1}},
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

QList<SavedBox> SavedBoxList() {
  QList<SavedBox> all;
  for (const SavedBoxes& saved : kSavedBoxes) {
    const QString form = QString::fromLatin1(saved.form), table = QString::fromLatin1(saved.table);
    for (const auto& [box, column] : saved.boxes) all.push_back({form, table, QString::fromLatin1(box), QString::fromLatin1(column)});
    const NumberedBoxes& n = saved.numbered;
    for (int i = 0; i < n.count; ++i)
      all.push_back({form, table, QLatin1String(n.box) + QString::number(i), QLatin1String(n.column) + QString::number(n.firstColumn + i)});
  }
  return all;
}

void FitBoxes(ui::Form& form) {
  if (!gConn) return;
  for (const SavedBox& saved : SavedBoxList()) {
    if (form.Name() != saved.form) continue;
    if (auto* edit = form.findChild<QLineEdit*>(saved.box))
      ui::FitToColumns(*gConn, saved.table, {{edit, saved.column.toLatin1().constData()}});
  }
}

}  // namespace formrights
