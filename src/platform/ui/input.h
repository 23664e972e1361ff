// Keyboard habits of the program's forms.
//
//   ui::EnterMovesFocus(this);        // in a form's constructor, after building its controls
//   ui::ForceUpperCase(txtSearch);    // typed letters come out in upper case
//   ui::FitToColumns(*gConn, "PATIENT_DATA..tbCashPatient", {{txtLastName, "LastName"}});
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QLineEdit;
class QWidget;

namespace db {
class Connection;
}

namespace ui {

// Enter in any field of `root` moves the focus to the next field in tab order. A field that
// takes Enter itself (a button, a multi-line box, a FlexGrid) keeps it; a handler that moves the
// focus on Enter (returnPressed) wins; a form's default button (Form::setDefaultButton) wins.
void EnterMovesFocus(QWidget* root);

// A key pressed with Alt that is no Alt key of the window types nothing into the box or grid that
// has the focus. Every form puts this in place; once is enough for the whole program.
void GuardAltKeys();

// Every character typed into `box` (a line edit, editable combo box, plain or rich text box)
// arrives in upper case. Text put in by the program or pasted is left as it is.
void ForceUpperCase(QWidget* box);

// The declared length of a text column ("DB..table", column); 0 for any other column.
int TextColumnLength(db::Connection& conn, const QString& table, const QString& column);

// Each box takes no more characters than the column it is saved into holds ("DB..table").
void FitToColumns(db::Connection& conn, const QString& table, std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);

}  // namespace ui
