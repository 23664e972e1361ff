#pragma once
// The registered out-patient pick of the forms that find a patient by a registered visit (the
// charge-slip reprint, the patient ledger, the nebulization log): the typed text is searched;
// when any registration matches, the pick list frmDisplayOutPatient is shown with it, and a row
// chosen there is written by the pick list straight into the form its routing flags name.
//
//   if (!charge_records::SearchRegisteredOPD(txtRequestEntry->text(), charge_records::kLedgerPick))
//     ... no registration matched ...
//   else if (gOPDRowChosen) ... the pick list's IDNum is the chosen visit ...
//
// The pick list keeps its flags from one use to the next, so every caller sets each flag that
// could send its pick to another form.
#include <QString>

#include <optional>

namespace charge_records {

struct RegisteredOpdPick {
  const char* database;     // how the caller writes the search's database
  bool listLayout;          // lays the pick list out as the "Registered OPD List"
  std::optional<bool> proc; // the pick goes to the patient ledger (nullopt: left as it is)
  bool neb;                 // the pick goes to the nebulization log (looked at first)
};

inline constexpr RegisteredOpdPick kRePrintingPick{"CLINICAL_AREA", false, false, false};
inline constexpr RegisteredOpdPick kLedgerPick{"Clinical_area", true, true, false};
inline constexpr RegisteredOpdPick kNebulizationPick{"Clinical_area", true, std::nullopt, true};

// True when a registration matched the text (the pick list has then been shown and closed,
// whether or not a row was chosen); false when none did (nothing shown).
bool SearchRegisteredOPD(const QString& entryText, const RegisteredOpdPick& pick);

}  // namespace charge_records
