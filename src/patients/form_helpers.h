#pragma once
// What the patient forms share: reaching another subsystem's form by name (it may not be built
// yet) to hand it values, painting grid rows, and the keystroke filter.
//
//   patients::ShowWithProperties("frmRequest", {{"PatIdNum", id}, {"CashBasis", false}}, patients::Modal);
//   patients::SetControlText(*ledger, "lblRequestEntry", hospNum, 0);    // lblRequestEntry_0
#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>

#include <utility>
#include <vector>

class QWidget;
namespace db {
class Recordset;
}
namespace ui {
class FlexGrid;
class Form;
}  // namespace ui

namespace patients {

// Values handed to a form as its properties, set in this order. A form that takes them declares
// them as Q_PROPERTY (or reads the dynamic properties when it loads).
using Properties = std::vector<std::pair<const char*, QVariant>>;

enum Showing { Modal, Modeless };

// Sets the properties on the form registered under formName and returns it; nullptr (nothing
// set) when no such form exists yet, or when it is open for another patient (the user is told:
// ui::FormForHandOver).
ui::Form* SetProperties(const QString& formName, const Properties& values);
// Sets the properties on the form for a later showing, taking up no patient: a form the user has
// open keeps its own patient and is left as it is, without a word (nullptr comes back); one
// loaded but off screen is unloaded first, as for a hand-over.
ui::Form* StoreProperties(const QString& formName, const Properties& values);
// Sets the properties and shows the form; when it does not exist yet or is open for another
// patient, tells the user so and returns false.
bool ShowWithProperties(const QString& formName, const Properties& values, Showing how);

// The control of `form` named `name` (case ignored), or element `index` of a control array named
// "name_index" or "name(index)"; nullptr when there is none.
QWidget* FormControl(const QWidget& form, const QString& name, int index = -1);
// Writes the text of that control (text box, label, ...) when the form has it.
void SetControlText(const QWidget& form, const QString& name, const QString& text, int index = -1);

// VB colour values are &HBBGGRR.
QColor VbColor(unsigned bgr);
// Paints the background of one cell, or of every cell of a row (grid rows as VB counts them).
void PaintCell(ui::FlexGrid& grid, int row, int col, const QColor& color);
void PaintRow(ui::FlexGrid& grid, int row, const QColor& color);

// Every letter typed into the box arrives in upper case (the keystroke filter gKeyPress).
void AllUppers(QWidget* box);

}  // namespace patients

namespace patients {
// Runs a pick list's search into its grid under the hourglass, on the login component's
// connection: the rows bound, or one blank row when none came; `format` then lays the grid out.
// True when rows came.
bool SearchInto(ui::FlexGrid& grid, const QString& statement, const std::function<void()>& format);
// A date and time as the workstation shows a "general date": its short date and its long time;
// "" for Null.
QString GeneralDate(const QVariant& value);
}  // namespace patients
