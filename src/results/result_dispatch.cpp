/*
 * Maps a site code and a form type to the form to open, then opens it. The two choosers return the
 * form's name with its two flags, or nullopt when nothing is to open, and OpenResultForm hands the
 * patient's numbers and these flags to the form before showing it. The stored-result chooser
 * relies on the waiting-request one for type "A", so a new site usually needs a line in the latter
 * and an entry in NamedSite.
 */
#include "results/result_dispatch.h"

#include <QWidget>

#include "platform/ui/form.h"
#include "platform/ui/hand_over.h"

namespace results {

namespace {

const QString kVer3 = QStringLiteral("frmResultVer3");

// Sites with a result form of their own for some form type; another site gets frmResultVer3.
bool NamedSite(const QString& site) {
  // A site listed here gets no fallback: for a type without a line of its own, nothing opens. RAB
  // is listed although it uses frmResultVer3, so a blank type opens nothing there.
  static const QStringList named{"ZELT", "QASLEN", "QASTOR", "YAL", "GORVE", "RAB", "TUPIR", "VUQ", "BRIK", "NOZAV"};
  return named.contains(site);
}

}  // namespace

bool OpensOneFormWhateverTheType(const QString& site) {
  return site == QLatin1String("ZELT") || site == QLatin1String("QASLEN") || site == QLatin1String("QASTOR");
}

static QString OneFormOf(const QString& site) {
  return site == QLatin1String("ZELT") ? QStringLiteral("frmResult_ZELT") : QStringLiteral("frmABGResult");
}

std::optional<ResultFormChoice> FormForWaitingRequest(const QString& site, const QString& storedType) {
  const QString type = storedType.trimmed();
  // Tested before the type, so a blank or unknown type still opens the form at these sites.
  if (OpensOneFormWhateverTheType(site)) return ResultFormChoice{OneFormOf(site), false, false};
  const bool a = type == QLatin1String("A"), b = type == QLatin1String("B");
  if (site == QLatin1String("YAL") && a) return ResultFormChoice{"frmResultVer1", false, false};
  if (site == QLatin1String("GORVE") && a) return ResultFormChoice{"frmResultVer2", false, false};
  if (site == QLatin1String("RAB") && a) return ResultFormChoice{kVer3, false, false};
  if (site == QLatin1String("TUPIR") && a) return ResultFormChoice{"frmResult_TUPIR", true, false};
  if (site == QLatin1String("VUQ") && a) return ResultFormChoice{"frmABGResult_VUQ", false, false};
  if (site == QLatin1String("VUQ") && b) return ResultFormChoice{"frmVBG_VUQ", false, false};
  // Type "B" sets both flags: BRIK with "B" gives frmResult_BRIK with ShowRecord on and Print Only
  // hidden, while "A" leaves both off.
  for (const char* own : {"BRIK", "NOZAV"})
    if (site == QLatin1String(own) && (a || b)) return ResultFormChoice{QStringLiteral("frmResult_") + own, b, b};
  if (!NamedSite(site) && (a || type.isEmpty())) return ResultFormChoice{kVer3, false, true};
  return std::nullopt;
}

std::optional<ResultFormChoice> FormForStoredResult(const QString& site, const QString& storedType) {
  const QString type = storedType.trimmed();
  if (OpensOneFormWhateverTheType(site)) return ResultFormChoice{OneFormOf(site), true, false};
  if (site == QLatin1String("VUQ") && type == QLatin1String("B")) return ResultFormChoice{"frmVBG_VUQ", true, false};
  // A blank type ends here, although the work list accepts it at sites that are not named.
  if (type != QLatin1String("A")) return std::nullopt;
  // Type "A" opens what the work list opens, always on the stored result.
  const std::optional<ResultFormChoice> waiting = FormForWaitingRequest(site, type);
  if (!waiting) return std::nullopt;
  // Just the form name is taken over. A site without its own form and type "A" gives
  // {frmResultVer3, false, true} above and {frmResultVer3, true, false} here.
  return ResultFormChoice{waiting->form, true, false};
}

bool OpenResultForm(const ResultFormChoice& choice, const QString& hospNum, const QString& idNum, const QString& requestNum) {
  if (!ui::FormAvailable(choice.form)) return false;
  ui::Form* form = ui::FormForHandOver(choice.form);
  if (!form) return false;
  // Qt's setProperty with a name the class does not declare merely adds a dynamic property, so
  // these names have to match the form's own exactly.
  form->setProperty("PatHospNum", hospNum);
  form->setProperty("PatIdNum", idNum);
  form->setProperty("PatRequestNum", requestNum);
  // The opener alone decides Print Only; the form's load leaves it as set here.
  if (auto* printOnly = form->findChild<QWidget*>(QStringLiteral("cmdPrintOnly"))) printOnly->setVisible(!choice.hidePrintOnly);
  form->setProperty("ShowRecord", choice.showRecord);
  form->ShowModal();
  return true;
}

NameSplit SplitKeepingComma(const QString& text) {
  const int p = text.indexOf(QLatin1Char(','));
  if (p < 0) return {text, std::nullopt};
  // "AB, CD" gives "AB," and " CD". For "AB," the given name is present but empty, which differs
  // from the nullopt of a text without a comma.
  return {text.left(p + 1), text.mid(p + 1)};
}

NameSplit SplitDroppingComma(const QString& text) {
  const int p = text.indexOf(QLatin1Char(','));
  if (p < 0) return {text, std::nullopt};
  // "AB, CD" gives "AB" and " CD": the comma belongs to neither part.
  return {text.left(p), text.mid(p + 1)};
}

}  // namespace results
