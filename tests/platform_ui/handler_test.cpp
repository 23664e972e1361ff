// No error leaves an event handler: whatever a handler raises is shown in one message box and the
// form goes on working.
#include "platform/ui/form.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Its handlers record the call first and then throw, so a test can tell that the handler ran and
// that its error was dealt with. FailLoad and FailUnload switch on errors in the load and unload
// hooks.
class frmFaulty : public ui::Form {
public:
    frmFaulty() : Form("frmFaulty")
    {
        cmdSave = new QPushButton("&Save", this);
        grdRows = new QTableWidget(3, 2, this);
        ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmFaulty::cmdSave_Click);
        // a handler may leave out the signal's last arguments
        ui::connectHandler(grdRows, &QTableWidget::cellClicked, this, [this](int row) {
            ChosenRow = row;
            throw std::runtime_error("no such row");
        });
    }
    void cmdSave_Click()
    {
        ++Saves;
        throw std::runtime_error("The database is busy; another workstation is saving. Try again.");
    }

    QPushButton* cmdSave;
    QTableWidget* grdRows;
    int Saves = 0;
    int ChosenRow = -1;
    bool FailLoad = false;
    bool FailUnload = false;

protected:
    void Form_Load() override
    {
        if (FailLoad)
            throw std::runtime_error("the settings could not be read");
    }
    void Form_Unload(bool&) override
    {
        if (FailUnload)
            throw std::runtime_error("the log could not be written");
    }
};

TEST(Handlers, AnErrorInAClickIsShownAndTheFormGoesOn)
{
    frmFaulty form;
    form.Load();
    // Two rounds, as one would not show that the button still answers after an error. Each click
    // needs its own expected box, and Saves counts up to 2.
    for (int i = 1; i <= 2; ++i) {
        ui::script().expectMsgBox("The database is busy; another workstation is saving. Try again.", ui::AppTitle(),
                                  ui::vbOK, ui::vbCritical);
        form.cmdSave->click();
        EXPECT_EQ(form.Saves, i);
    }
    ui::script().expectMsgBox("no such row", ui::AppTitle(), ui::vbOK, ui::vbCritical);
    // Row 2, column 1: the lambda takes just the row, so ChosenRow becomes 2 before the throw.
    emit form.grdRows->cellClicked(2, 1);
    EXPECT_EQ(form.ChosenRow, 2);
    EXPECT_TRUE(form.IsLoaded());
}

TEST(Handlers, AnErrorWhileClosingIsShownAndTheFormStays)
{
    frmFaulty form;
    form.show();
    form.FailUnload = true;
    ui::script().expectMsgBox("the log could not be written", ui::AppTitle(), ui::vbOK, ui::vbCritical);
    // An error in Form_Unload counts as a refusal: after its box is answered, close() returns
    // false and the form is still loaded.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.IsLoaded());
    // the failed unload does not stick: the next one goes through
    form.FailUnload = false;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.IsLoaded());
}

TEST(Handlers, AFailedLoadLeavesTheFormUnloadedAndLoadableAgain)
{
    frmFaulty form;
    form.FailLoad = true;
    // Load called from code passes the error on to its caller, with no box; the box is expected
    // for the show() below.
    EXPECT_THROW(form.Load(), std::runtime_error);
    EXPECT_FALSE(form.IsLoaded());
    // shown by Qt directly, the error is shown instead of passing through Qt
    ui::script().expectMsgBox("the settings could not be read", ui::AppTitle(), ui::vbOK, ui::vbCritical);
    form.show();
    form.hide();
    form.FailLoad = false;
    form.Load();
    EXPECT_TRUE(form.IsLoaded());
}

TEST(Handlers, ErrorsOfAnyKindAreCaught)
{
    ui::script().expectMsgBox("An unexpected error occurred.", ui::AppTitle(), ui::vbOK, ui::vbCritical);
    // An int carries no message as a std::exception does, so the general text is shown instead.
    EXPECT_NO_THROW(ui::RunHandler([] { throw 42; }));
}

}  // namespace
