#pragma once
// How the main window reaches the forms of the other subsystems: by the form's name, through the
// registry of forms. A function whose form is not built yet tells the user so instead of failing.
//
//   if (ui::Form* gate = ui::OpenForm("frmPassEntry")) ... read its results ...
//   ui::OpenForm("frmPHEntry", ui::Showing::Modeless);
#include <QString>

#include <functional>

class QWidget;

namespace ui {

class Form;

enum class Showing { Modal, Modeless };

// The message of a function not built yet; `what` names its form (or menu item).
QString NotAvailableText(const QString& what);
// Shows that message (information icon, title "Message").
void NotAvailableYet(const QString& what);

// True when a form of that name exists; otherwise shows the message and returns false.
bool FormAvailable(const QString& formName);

// Opens the form registered under formName: loads it, lets `prepare` set it up, then shows it
// modally (returning once it has closed) or modeless. Returns the form, or nullptr when it does
// not exist yet (after the message) or unloaded itself while loading.
ui::Form* OpenForm(const QString& formName, Showing how = Showing::Modal,
                   const std::function<void(ui::Form&)>& prepare = {});

// The form registered under formName, made ready to be handed a patient: one the user has open
// is not taken over (what it shows belongs to the patient it was opened for), so the user is told
// and nullptr comes back; one loaded but off screen is unloaded, so that its next showing loads it
// wholly for the new patient. nullptr, without a message, when no such form exists.
ui::Form* FormForHandOver(const QString& formName);
// The text of that refusal.
QString StillOpenText();

// Element `index` of a control array of a form: the control named "<name>_<index>" or
// "<name>(<index>)", else the index-th of the controls named "<name>"; nullptr when there is none.
// Names compare without regard to case.
QWidget* ControlArrayElement(const QWidget& form, const QString& name, int index);

}  // namespace ui
