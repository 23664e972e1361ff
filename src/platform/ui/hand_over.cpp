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
  form->Load();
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
  for (const QString& exact : {QStringLiteral("%1_%2").arg(name, QString::number(index)), QStringLiteral("%1(%2)").arg(name, QString::number(index))})
    if (auto* control = form.findChild<QWidget*>(exact)) return control;
  const QList<QWidget*> same = form.findChildren<QWidget*>(name);
  return index < same.size() ? same.at(index) : nullptr;
}

}  // namespace ui
