// Enter moving to the next field, upper case as the user types, and Alt keys that type nothing.
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class frmFields : public ui::Form {
public:
    frmFields() : Form("frmFields")
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 txtA = new QLineEdit(this), new QLabel("Name", this), txtB = new QLineEdit(this),
                 chkOff = new QCheckBox("Off", this), txtC = new QLineEdit(this),
                 txtNotes = new QPlainTextEdit(this), grd = new ui::FlexGrid(this),
                 cmdSave = new QPushButton("&Save", this), txtLast = new QLineEdit(this)})
            layout->addWidget(w);
        chkOff->setEnabled(false);
        grd->setFixedCols(0);
        grd->AddItem("x\ty");
        connect(cmdSave, &QPushButton::clicked, this, [this] { ++saves; });
        ui::EnterMovesFocus(this);
    }
    QLineEdit *txtA, *txtB, *txtC, *txtLast;
    QCheckBox* chkOff;
    QPlainTextEdit* txtNotes;
    ui::FlexGrid* grd;
    QPushButton* cmdSave;
    int saves = 0;
};

}  // namespace

TEST(EnterMovesFocus, EnterGoesToTheNextEnabledField)
{
    frmFields& f = ui::form<frmFields>();
    f.Show();
    f.txtA->setFocus();
    QTest::keyClick(f.txtA, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.txtB);
    QTest::keyClick(f.txtB, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.focusWidget(), f.txtC);  // past the disabled check box
    QTest::keyClick(f.txtC, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.txtNotes);
    EXPECT_EQ(f.saves, 0);
}

TEST(EnterMovesFocus, FieldsThatTakeEnterKeepIt)
{
    frmFields& f = ui::form<frmFields>();
    f.Show();

    f.txtNotes->setFocus();
    QTest::keyClicks(f.txtNotes, "A");
    QTest::keyClick(f.txtNotes, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.txtNotes);
    EXPECT_EQ(f.txtNotes->toPlainText(), "A\n");

    QSignalSpy chosen(f.grd, &ui::FlexGrid::rowChosen);
    f.grd->setFocus();
    f.grd->setRow(1);
    QTest::keyClick(f.grd, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(f.focusWidget(), f.grd);

    f.cmdSave->setFocus();
    QTest::keyClick(f.cmdSave, Qt::Key_Return);
    EXPECT_EQ(f.saves, 1);
}

TEST(EnterMovesFocus, AHandlerThatMovesTheFocusWins)
{
    frmFields& f = ui::form<frmFields>();
    QObject::connect(f.txtA, &QLineEdit::returnPressed, &f, [&f] { f.txtLast->setFocus(); });
    f.Show();
    f.txtA->setFocus();
    QTest::keyClick(f.txtA, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.txtLast);
}

TEST(EnterMovesFocus, TheDefaultButtonWins)
{
    frmFields& f = ui::form<frmFields>();
    f.setDefaultButton(f.cmdSave);
    f.Show();
    f.txtA->setFocus();
    QTest::keyClick(f.txtA, Qt::Key_Return);
    EXPECT_EQ(f.saves, 1);
    EXPECT_EQ(f.focusWidget(), f.txtA);
}

TEST(ForceUpperCase, TypedTextComesOutUpperCase)
{
    QLineEdit line;
    QPlainTextEdit notes;
    ui::ForceUpperCase(&line);
    ui::ForceUpperCase(&notes);

    QTest::keyClicks(&line, "d'angelo, ana 2b");
    EXPECT_EQ(line.text(), "D'ANGELO, ANA 2B");
    QTest::keyClick(&line, Qt::Key_Backspace);
    EXPECT_EQ(line.text(), "D'ANGELO, ANA 2");

    for (const QChar c : QString("ñandú"))  // keyClicks takes ASCII only
        QTest::sendKeyEvent(QTest::Click, &notes, Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(notes.toPlainText(), "ÑANDÚ");

    line.setText("set by the program");
    EXPECT_EQ(line.text(), "set by the program");
}

namespace {

// Boxes of every kind, one forced to upper case, beside a button and a label with Alt keys.
class frmAltKeys : public ui::Form {
public:
    frmAltKeys() : Form("frmAltKeys")
    {
        auto* layout = new QVBoxLayout(this);
        lblName = new QLabel("&Name", this);
        txtName = new QLineEdit(this);
        lblName->setBuddy(txtName);
        txtSearch = new QLineEdit(this);
        ui::ForceUpperCase(txtSearch);
        txtNotes = new QPlainTextEdit(this);
        cboDoctor = new QComboBox(this);
        cboDoctor->setEditable(true);
        spnQuantity = new QSpinBox(this);
        spnQuantity->setRange(0, 999);
        spnQuantity->clear();
        grd = new QTableWidget(2, 2, this);
        cmdSave = new QPushButton("&Save", this);
        for (QWidget* w : std::initializer_list<QWidget*>{lblName, txtName, txtSearch, txtNotes, cboDoctor, spnQuantity, grd, cmdSave})
            layout->addWidget(w);
        connect(cmdSave, &QPushButton::clicked, this, [this] { ++saves; });
    }
    QLabel* lblName;
    QLineEdit *txtName, *txtSearch;
    QPlainTextEdit* txtNotes;
    QComboBox* cboDoctor;
    QSpinBox* spnQuantity;
    QTableWidget* grd;
    QPushButton* cmdSave;
    int saves = 0;
};

// What a box shows; for the grid, its first cell, or the editor open on it.
QString shown(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* notes = qobject_cast<QPlainTextEdit*>(box)) return notes->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(box)) return spin->text();
    auto* grid = static_cast<QTableWidget*>(box);
    if (auto* editor = grid->findChild<QLineEdit*>()) return "editing:" + editor->text();
    return grid->item(0, 0) ? grid->item(0, 0)->text() : QString();
}

void press(QWidget* box, char key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QTest::sendKeyEvent(QTest::Press, box, QTest::asciiToKey(key), text, modifiers);
    QTest::sendKeyEvent(QTest::Release, box, QTest::asciiToKey(key), text, modifiers);
}

}  // namespace

// An Alt key that no control of the window answers types nothing into the box with the focus, of
// any kind; an Alt key that a control answers works as before, and AltGr still types.
TEST(AltKeys, AnAltKeyThatNoControlAnswersTypesNothing)
{
    frmAltKeys& f = ui::form<frmAltKeys>();
    f.Show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    struct Case {
        QWidget* box;
        char key;
        const char* typed;  // what the key alone types into the empty box
    };
    const Case cases[] = {
        {f.txtName, 'd', "d"},       {f.txtSearch, 'x', "X"},   {f.txtNotes, 'c', "c"},
        {f.cboDoctor, 'y', "y"},     {f.spnQuantity, '5', "5"}, {f.grd, 'b', "editing:b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->metaObject()->className());
        const QString letter(QChar::fromLatin1(c.key));
        c.box->setFocus();
        if (c.box == f.grd)
            f.grd->setCurrentCell(0, 0);
        for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ShiftModifier}) {
            press(c.box, c.key, held & Qt::ShiftModifier ? letter.toUpper() : letter, held);
            EXPECT_EQ(shown(c.box), "") << int(held);
        }
        press(c.box, '7', "7", Qt::AltModifier);
        EXPECT_EQ(shown(c.box), "");
        // the caption's Alt key presses its button and types nothing either
        QTest::keyClick(c.box, 's', Qt::AltModifier);
        // a button's Alt key presses it as the mouse would, released a moment later
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.saves == 1; }));
        f.saves = 0;
        EXPECT_EQ(shown(c.box), "");
        c.box->setFocus();
        // typing without Alt goes on as before; AltGr arrives as a group switch, not as Alt
        press(c.box, c.key, letter, Qt::NoModifier);
        EXPECT_EQ(shown(c.box), c.typed);
        if (c.box == f.spnQuantity || c.box == f.grd)
            continue;
        press(c.box, '@', "@", Qt::GroupSwitchModifier);
        EXPECT_EQ(shown(c.box), QString(c.typed) + "@");
    }
    // a label's Alt key takes the focus to its box, typing nothing
    f.txtSearch->setFocus();
    QTest::keyClick(f.txtSearch, 'n', Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.txtName);
    EXPECT_EQ(f.txtName->text(), "d@");
}
