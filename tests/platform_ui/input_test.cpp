// Enter moving to the next field, and upper case as the user types.
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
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
