#pragma once
// Asked before any form loads, whichever road opens it (a menu, a shortcut, another form's hand
// over): it may prepare the form, and false keeps the form unloaded (the gate has told the user
// why). The program installs one gate, for the rights its screens need and the lengths its boxes
// may take.
namespace ui {

class Form;

using EntryGate = bool (*)(Form& form);
void SetEntryGate(EntryGate gate);

}  // namespace ui
