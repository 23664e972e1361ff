#pragma once
// Which result form a request opens, by the site code and the exam's form type, and how a result
// form is opened: the numbers, Print Only and ShowRecord set before the form loads, then a modal
// showing. The work list opens waiting requests, the result list stored ones.
#include <QString>

#include <optional>

namespace results {

struct ResultFormChoice {
  QString form;
  bool showRecord = false;
  bool hidePrintOnly = false;
  bool operator==(const ResultFormChoice&) const = default;
};

// A request in status 'X', from the work list; nullopt: no form for it (nothing opens).
// `formType` as stored (blanks around it are not part of it).
std::optional<ResultFormChoice> FormForWaitingRequest(const QString& site, const QString& formType);
// A stored result reopened from the result list (ShowRecord always True, Print Only never hidden).
std::optional<ResultFormChoice> FormForStoredResult(const QString& site, const QString& formType);
// The sites whose result form does not depend on the form type, and that the result list finds
// through the result log book.
bool OpensOneFormWhateverTheType(const QString& site);

// Sets PatHospNum, PatIdNum, PatRequestNum, Print Only's visibility and ShowRecord on the form
// registered under choice.form, in this order, then shows it modally and returns once it has
// closed. A form not built yet is said so. False when nothing opened.
bool OpenResultForm(const ResultFormChoice& choice, const QString& hospNum, const QString& idNum, const QString& requestNum);

// The search texts' name split at the first comma. The work list keeps the comma at the end of
// the family name; the inquiry drops it. Nothing is trimmed: a blank after the comma starts the
// given name. No comma: the whole text is the family name and there is no given name.
struct NameSplit {
  QString family;
  std::optional<QString> given;
};
NameSplit SplitKeepingComma(const QString& text);
NameSplit SplitDroppingComma(const QString& text);

}  // namespace results
