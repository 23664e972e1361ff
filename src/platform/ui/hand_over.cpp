/*
 * Finds forms by their registered name, to open them or ready them for another patient, and finds
 * numbered controls inside a form. OpenForm goes through FormAvailable, which tells the user when
 * a name is unknown; FormForHandOver returns nullptr silently for that. A form FormForHandOver
 * returns is not loaded, so a following OpenForm runs Form_Load afresh.
 */
#include "platform/ui/hand_over.h"

#include <QWidget>

#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"

namespace ui {

QString NotAvailableText(const QString& what) {
  return QStringLiteral("This function is not available yet (%1).").arg(what);
}

void NotAvailableYet(const QString& what) {
  MsgBox(NotAvailableText(what), vbInformation, QStringLiteral("Message"));
}

bool FormAvailable(const QString& formName) {
  if (registeredFormNames().contains(formName)) return true;
  NotAvailableYet(formName);
  return false;
}

Form* OpenForm(const QString& formName, Showing how, const std::function<void(Form&)>& prepare) {
  if (!FormAvailable(formName)) return nullptr;
  Form* form = formByName(formName);
  // Loading comes before prepare because a load puts back the designed texts and runs Form_Load,
  // which could overwrite what prepare sets.
  form->Load();
  // Form_Load may have unloaded the form; showing it now would load it again.
  if (!form->IsLoaded()) return nullptr;
  if (prepare) prepare(*form);
  if (how == Showing::Modal)
    form->ShowModal();
  else
    form->Show();
  return form;
}

QString StillOpenText() {
  return QStringLiteral("This screen is still open for another patient. Save or close it before you take up this one.");
}

Form* FormForHandOver(const QString& formName) {
  Form* form = formByName(formName);
  if (!form || !form->IsLoaded()) return form;
  if (form->isVisible()) {
    const QString title = form->windowTitle().isEmpty() ? QStringLiteral("Message") : form->windowTitle();
    MsgBox(StillOpenText(), vbExclamation, title);
    form->raise();
    form->activateWindow();
    return nullptr;
  }
  // A hidden form keeps its old patient's fields until it is loaded afresh.
  return form->Unload() ? form : nullptr;
}

QWidget* ControlArrayElement(const QWidget& form, const QString& name, int index) {
  // Names compare as the forms' own code wrote them: without regard to case.
  const QString underscore = name + QLatin1Char('_') + QString::number(index);
  const QString parenthesised = name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
  QList<QWidget*> same;
  // For txtA and index 2, txtA_2 or txtA(2) wins at once; failing both, the third control named
  // txtA is taken.
  for (QWidget* w : form.findChildren<QWidget*>()) {
    const QString n = w->objectName();
    if (n.compare(underscore, Qt::CaseInsensitive) == 0 || n.compare(parenthesised, Qt::CaseInsensitive) == 0) return w;
    if (n.compare(name, Qt::CaseInsensitive) == 0) same << w;
  }
  return index >= 0 && index < same.size() ? same.at(index) : nullptr;
}

}  // namespace ui
