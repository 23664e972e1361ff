#pragma once
// What every form goes through before it loads, whichever road leads there (a menu, a shortcut, a
// patient list, the nurse-request list, a result list): the screens that save money ask their
// right, so a screen refused on one road is refused on all of them; and the text boxes whose text
// is saved into a column take no more characters than that column holds.
#include <QList>
#include <QString>

namespace ui {
class Form;
}

namespace formrights {

// The right a screen needs ("" for a screen that needs none).
QString RightOf(const QString& formName);

// True when the signed-in user may open the screen; otherwise tells the user "Access denied".
bool MayOpen(const QString& formName);

// A text box whose text is saved into a column: its form, box, and the table and column.
struct SavedBox {
  QString form;
  QString table;
  QString box;
  QString column;
};

// Every saved text box, one row each.
QList<SavedBox> SavedBoxList();

// Sets each saved text box of the form to the length of its column.
void FitBoxes(ui::Form& form);

}  // namespace formrights
