// The panel editor's dialogs and bin table on real widgets.
#include "PanelCmdTestSupport.h"

#include "common/QtTestSupport.h"
#include "editors/panelcmd_qt/DlgBinEditor.h"
#include "editors/panelcmd_qt/DlgEditBinGroup.h"
#include "editors/panelcmd_qt/DlgModifyPanel.h"
#include "editors/panelcmd_qt/PanelBinTable.h"
#include "editors/panelcmd_qt/PanelCommandDialogs.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("panelcmd_gui_tests"));

namespace {

template <class T> T *Child(QWidget &parent, const char *name)
{
    // The check is an EXPECT because gtest's ASSERT macros need a function that returns void. A
    // missing widget is reported by name before the null pointer goes back to the caller.
    T *child = parent.findChild<T *>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Gives the dialog tests a small panel on dye 0 and a sink that collects messages in place of
// message boxes. SetUp installs the real dialogs behind functions such as EditBin and
// ShowEditBinGroup, which the tests then call.
class PanelDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPanelCommandDialogs();
        FillPanel(panel, {{"A", 0, {100.0f, 104.0f, 108.0f}}, {"B", 0, {140.0f}}, {"C", 0, {152.0f, 156.0f}}});
    }
    void TearDown() override
    {
        // The runners are shared by the whole test program. Clearing them keeps the real dialogs
        // from opening in a test that did not install them.
        SetBinEditorRunner(nullptr);
        SetModifyPanelRunner(nullptr);
        SetEditBinGroupRunner(nullptr);
        SetCreateMarkerDialog(nullptr);
        SetUpdateMarkerDialog(nullptr);
    }
    ClPanel panel;
    ClRecordingMessageSink sink;
};

TEST_F(PanelDialogs, BinEditorChecksItsFieldsAndMovesTheBin)
{
    // The steps for the dialog are handed over first, because EditBin returns its result only once
    // the dialog has been closed.
    WhenShown([this](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Allele Editor");
        auto *rdMarker1 = Child<QRadioButton>(dialog, "rdMarker1");
        auto *rdMarker2 = Child<QRadioButton>(dialog, "rdMarker2");
        auto *rdNewMarker = Child<QRadioButton>(dialog, "rdNewMarker");
        auto *edNewMarker = Child<QLineEdit>(dialog, "edNewMarker");
        auto *edSize = Child<QLineEdit>(dialog, "edSize");
        // The bin at 152 is the first one of C. The dialog offers its own marker first and the
        // neighbour B, whose bin lies at 140, second.
        EXPECT_EQ(rdMarker1->text(), "C");
        EXPECT_TRUE(rdMarker1->isChecked());
        EXPECT_EQ(rdMarker2->text(), "B");
        EXPECT_TRUE(rdMarker2->isEnabled());
        EXPECT_FALSE(edNewMarker->isEnabled());
        EXPECT_EQ(edSize->text(), "152.0");
        SaveScreenshot(dialog, "bin_editor");

        rdNewMarker->click();
        EXPECT_TRUE(edNewMarker->isEnabled());
        EXPECT_EQ(edNewMarker->text(), "NONAME");
        rdMarker2->click();
        EXPECT_FALSE(edNewMarker->isEnabled());

        // Text that is no number must be refused as a whole, not read as 12. The dialog stays open
        // with the focus on the field, so the next try works on the same dialog.
        edSize->setText("12a");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Please input a float number");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), edSize);
        edSize->setText("141");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    St_Allele *moved = EditBin(&panel, BinAt(panel, "C", 0), false);
    ASSERT_NE(moved, nullptr);
    // The bin now belongs to B, the marker chosen by the second radio button, and C is left with
    // one of its two bins.
    EXPECT_EQ(moved->Locus, panel.FindLocus("B"));
    EXPECT_FLOAT_EQ(moved->Size, 141.0f);
    EXPECT_EQ(panel.FindLocus("C")->GetCount(), 1);
}

TEST_F(PanelDialogs, BinEditorCancelledChangesNothing)
{
    WhenShown([](QWidget &dialog) {
        // The changed size shows that Cancel drops what was typed: no bin is returned and no
        // marker is added to the three.
        Child<QLineEdit>(dialog, "edSize")->setText("1");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(InsertBin(&panel, 120.0f, 0.5f, 0.5f, 0, true), nullptr);
    EXPECT_EQ(panel.Loci.GetCount(), 3);
}

TEST_F(PanelDialogs, MarkerDialogShowsOnlyTheMarkerGroup)
{
    ClModifyPanelForm form;
    St_LocusFilter filter;
    // The marker runs from 110 to 130, and its neighbours allow 100.1 to 149.9.
    form.SetMarkerValues("D8", 4, 110.0f, 130.0f, 100.1f, 149.9f, filter);
    TDlgModifyPanel dialog(form);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Edit Marker");
    EXPECT_FALSE(dialog.grpPanel->isVisible());
    EXPECT_TRUE(dialog.grpMarker->isVisible());
    EXPECT_FALSE(dialog.pnlHIDOptions->isVisible());
    EXPECT_EQ(dialog.cboNucleotideRepeats->currentText(), "4");
    EXPECT_EQ(dialog.edtLowerBoundary->text(), "110.0");
    SaveScreenshot(dialog, "edit_marker");

    // 100.0 is just outside the allowed range and is refused, while 100.1, the limit itself, is
    // accepted further down.
    dialog.edtLowerBoundary->setText("100.0");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "The boundary values conflict with its neighbor alleles' boundaries!");
    EXPECT_TRUE(dialog.isVisible());
    // The middle character is the letter O, so this is no number and gets a message of its own,
    // different from the one for a conflict.
    dialog.edtLowerBoundary->setText("1O5");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(sink.shown.back().text, "Invalid marker boundary!");
    EXPECT_EQ(dialog.focusWidget(), dialog.edtLowerBoundary);
    dialog.edtLowerBoundary->setText("100.1");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(form.LowerBoundary, 100.1f);
}

TEST_F(PanelDialogs, PanelDialogPreselectsTheBasesAndWithoutTheRightOnlyShows)
{
    // The false stands for a user without the right to edit. The values are still shown, but OK
    // and the fields are disabled.
    ClModifyPanelForm form(false);
    form.SetPanelValues("Kit", 2, false, "ACGT");
    TDlgModifyPanel dialog(form);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Edit Panel");
    EXPECT_FALSE(dialog.grpMarker->isVisible());
    EXPECT_EQ(dialog.cboPloidy->currentText(), "2 - Diploid");
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    EXPECT_FALSE(dialog.Panel1->isEnabled());
    EXPECT_FALSE(dialog.cboBase[0]->isEnabled());

    ClModifyPanelForm editable;
    editable.SetPanelValues("Kit", 2, false, "ACGT");
    TDlgModifyPanel second(editable);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // The base boxes can be used only after this box is ticked, as the panel was given with the
    // option off.
    QTest::mouseClick(second.chkSnapShot, Qt::LeftButton);
    EXPECT_TRUE(second.cboBase[0]->isEnabled());
    EXPECT_EQ(second.cboBase[0]->currentText() + second.cboBase[1]->currentText() +
                  second.cboBase[2]->currentText() + second.cboBase[3]->currentText(),
              "GACT");
    SaveScreenshot(second, "edit_panel");
    // Entry 0 in the second box makes the set of four invalid, so OK reports it and keeps the
    // dialog open. Entry 1 brings back the A that the box showed before.
    second.cboBase[1]->setCurrentIndex(0);
    QTest::mouseClick(second.btnOk, Qt::LeftButton);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "The SnapShot bases are invalid!");
    second.cboBase[1]->setCurrentIndex(1);
    QTest::mouseClick(second.btnOk, Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Accepted);
    // The form holds the bases in the order of the boxes, GACT, and no longer as the ACGT it was
    // given.
    EXPECT_STREQ(editable.Bases, "GACT");
}

TEST_F(PanelDialogs, GroupDialogOffersTheMarkersAndANewName)
{
    WhenShown([](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Group Allele");
        auto *cmbExist = Child<QComboBox>(dialog, "cmbExist");
        // The choice is limited to the markers of the two bins passed in; C belongs to the panel
        // but is not offered.
        ASSERT_EQ(cmbExist->count(), 2);
        EXPECT_EQ(cmbExist->itemText(0), "A");
        EXPECT_EQ(cmbExist->itemText(1), "B");
        EXPECT_TRUE(cmbExist->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(dialog, "btnDelete")->isVisible());
        auto *edNewMarker = Child<QLineEdit>(dialog, "edNewMarker");
        EXPECT_FALSE(edNewMarker->isEnabled());
        QTest::mouseClick(Child<QRadioButton>(dialog, "rdNewMarker"), Qt::LeftButton);
        EXPECT_TRUE(edNewMarker->isEnabled());
        // The suggested name comes from the marker of the first bin with a number added, since A
        // itself is taken.
        EXPECT_EQ(edNewMarker->text(), "A_1");
        EXPECT_FALSE(cmbExist->isEnabled());
        SaveScreenshot(dialog, "edit_bin_group");
        QTest::mouseClick(Child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    });
    std::string name, comment;
    // These bins sit at the facing ends of their markers, 108 as the last of A and 140 as the only
    // one of B, so a change of marker is possible. The result 1 stands for OK, and the name comes
    // back through the reference.
    EXPECT_EQ(ShowEditBinGroup(&panel, {BinAt(panel, "A", 2), BinAt(panel, "B", 0)}, name, comment), 1);
    EXPECT_EQ(name, "A_1");
}

TEST_F(PanelDialogs, GroupDialogOfInnerBinsSaysWhy)
{
    WhenShown([](QWidget &dialog) {
        auto *info = Child<QLabel>(dialog, "pnlInfo");
        EXPECT_TRUE(info->isVisible());
        EXPECT_EQ(info->text(), "   Cannot change the marker of inner alleles!");
        EXPECT_FALSE(Child<QRadioButton>(dialog, "rdUseExist")->isEnabled());
        SaveScreenshot(dialog, "edit_bin_group_inner");
        QTest::mouseClick(Child<QPushButton>(dialog, "Button2"), Qt::LeftButton);
    });
    std::string name, comment;
    // The bin at 104 has 100 and 108 of the same marker on both sides. Moving it would tear the
    // marker apart, so the choice of marker is disabled and cancelling returns 0.
    EXPECT_EQ(ShowEditBinGroup(&panel, {BinAt(panel, "A", 1)}, name, comment), 0);
}

// ---- the bin table ----

class BinTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two decimals are set here because the expected cell texts, such as 140.00, depend on
        // this global setting.
        FragConfig.DecimalPrecision = 2;
        // E is on dye 1 and stands between A and B, so a table for dye 0 has to skip a marker in
        // the middle of the panel.
        FillPanel(panel, {{"A", 0, {100.0f, 104.0f, 108.0f}}, {"E", 1, {200.0f}}, {"B", 0, {140.0f}}});
        A = panel.FindLocus("A");
        B = panel.FindLocus("B");
        table = std::make_unique<TPanelBinTable>(editor.state);
        table->resize(700, 200);
        // Plays the part of the editor: a bin selected in the state is passed on to the table. The
        // counter shows whether the table reports a selection back when it should not.
        editor.state.OnBinSelected = [this](St_Allele *bin) {
            ++selections;
            table->SelectBin(bin);
        };
        table->Table().OnChanged = [this] { ++changes; };
        table->Table().OnBinChosen = [this](St_Allele *bin) { chosen.push_back(bin); };
    }
    void TearDown() override
    {
        // These settings are global, so they are put back for the tests that follow, also after a
        // failed check.
        FragConfig.DecimalPrecision = 1;
        FragConfig.DoSecurityProtect = false;
        SetPanelRangeCheck(true);
    }

    St_LEItem *Item(int index) { return table->ItemAt(index); }
    // The edit of one cell as the cell editor commits it.
    bool Edit(int index, int column, const std::string &text, std::string *shown = nullptr)
    {
        St_LEItem *item = Item(index);
        std::string newText = text;
        // Column 0 is the number, which is kept in the item's name. The texts therefore start with
        // column 1, hence the minus one.
        const bool accepted = table->Table().CellEdited(item, column, item->texts[std::size_t(column - 1)], newText);
        if (shown)
            *shown = newText;
        return accepted;
    }
    void ClickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTableWidget *grid = table->m_StringGrid;
        // Rows and columns are counted from 1 here, so row 1 is item 0. The click goes to the
        // viewport because visualRect gives its coordinates.
        const QRect rect = grid->visualRect(grid->model()->index(row - 1, column - 1));
        QTest::mouseClick(grid->viewport(), button, Qt::NoModifier, rect.center());
    }

    // The order matters: the editor is built on the panel and the table on the editor's state, so
    // they have to be destroyed in reverse.
    ClPanel panel;
    St_RecordedEditor editor{panel};
    std::unique_ptr<TPanelBinTable> table;
    ClLocus *A = nullptr, *B = nullptr;
    int selections = 0, changes = 0;
    std::vector<St_Allele *> chosen;
    ClRecordingMessageSink sink;
};

TEST_F(BinTable, ListsTheBinsOfTheShownDyeOrOfTheCurrentMarker)
{
    table->FillBinTable(nullptr);
    const char *captions[] = {"No.",   "Dye",         "Marker",  "Size",        "Left Range",
                              "Right Range", "Allele Name", "Control", "Distance/kb", "Comments"};
    const int widths[] = {30, 55, 90, 55, 60, 70, 70, 45, 70, 100};
    ASSERT_EQ(table->GetColumnCount(), 10);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(table->ColumnAt(c)->caption, captions[c]);
        EXPECT_EQ(table->ColumnAt(c)->width, widths[c]);
        // Number, dye and marker cannot be edited. Size can, but it is left out of the columns
        // whose value may be applied to all rows.
        EXPECT_EQ(table->ColumnAt(c)->editable, c >= 3) << c;
        EXPECT_EQ(table->ColumnAt(c)->applyToAll, c >= 4) << c;
    }
    // Three bins of A and one of B are on dye 0. The numbers run through the listed bins without a
    // gap for E.
    ASSERT_EQ(table->GetItemCount(), 4);
    EXPECT_EQ(Item(3)->name, "4");
    EXPECT_EQ(Item(3)->data, B->GetItem(0));
    B->GetItem(0)->Distance = 1.5f;
    B->GetItem(0)->Control = 1;
    // Refilling with a bin makes its row the current one. The changed distance and control are
    // read from the bin anew.
    table->FillBinTable(B->GetItem(0));
    EXPECT_EQ(Item(3)->texts, (std::vector<std::string>{"Blue", "B", "140.00", "0.50", "0.50", "140", "1", "1.50",
                                                        "", ""}));
    EXPECT_EQ(table->GetCurrentItem(), Item(3));
    EXPECT_EQ(selections, 0); // filling reports no selection back

    // With a current marker the list shrinks to that marker's bins, and the numbering starts again
    // at 1.
    editor.state.CurrentMarker = B;
    table->FillBinTable(nullptr);
    ASSERT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(Item(0)->name, "1");

    editor.state.CurrentMarker = nullptr;
    editor.state.Dye = 1;
    table->FillBinTable(nullptr);
    ASSERT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(Item(0)->texts[0], "Green");

    editor.state.SetPanel(nullptr);
    table->FillBinTable(nullptr);
    EXPECT_EQ(table->GetItemCount(), 0);
}

TEST_F(BinTable, CellStyleColoursTheDyeAndBoldsTheCurrentMarker)
{
    editor.state.Dye = 1;
    table->FillBinTable(nullptr);
    St_LECellStyle style;
    table->Table().CellStyle(Item(0), ClBinTable::colDye, style);
    EXPECT_EQ(style.fontColor, 0x008000u);
    EXPECT_FALSE(style.bold);
    editor.state.CurrentMarker = panel.FindLocus("E");
    St_LECellStyle other;
    // There was no refill after the marker changed, so the style has to be worked out from the
    // state at the time of the call. Outside the dye column the text stays black.
    table->Table().CellStyle(Item(0), ClBinTable::colSize, other);
    EXPECT_EQ(other.fontColor, 0x000000u);
    EXPECT_TRUE(other.bold);
}

// One edit of one cell with all it should lead to: whether it is accepted, the text left in the
// cell and the message.
struct St_CellCase {
    const char *what;
    bool rangeCheck;
    // The item counts from 0, while the column is the table's own number, in which 0 is the number
    // column.
    int item, column;
    const char *text;
    bool accepted;
    const char *shown;   // the cell's new text (the typed one when refused)
    const char *message; // empty: none
};

TEST_F(BinTable, CellEditsAreCheckedStoredAndReported)
{
    // A: 100, 104, 108 with half widths 0.5; B: 140.
    const St_CellCase cases[] = {
        {"size at a neighbour's window edge", true, 0, ClBinTable::colSize, "103.5", true, "103.50", ""},
        {"size inside a neighbour's window", true, 0, ClBinTable::colSize, "103.6", false, "103.6",
         "Inputed size is overlapped with others!"},
        {"the same, range check off", false, 0, ClBinTable::colSize, "103.6", true, "103.60", ""},
        {"size not a number", true, 0, ClBinTable::colSize, "1x", false, "1x",
         "\"1x\" is not a valid float string!"},
        {"left range", true, 1, ClBinTable::colLeft, "0.25", true, "0.25", ""},
        {"right range", true, 1, ClBinTable::colRight, "1.234", true, "1.23", ""},
        {"name of a sibling", true, 1, ClBinTable::colName, "108", false, "108",
         "There is already an alllele named 108"},
        {"name of another marker's bin", true, 1, ClBinTable::colName, "140", true, "140", ""},
        {"control 2", true, 1, ClBinTable::colControl, "2", true, "1", ""},
        {"control 0", true, 1, ClBinTable::colControl, "0", true, "0", ""},
        {"control x", true, 1, ClBinTable::colControl, "x", false, "x", "\"x\" is not a valid integer string!"},
        {"distance keeps the typed text", true, 1, ClBinTable::colDistance, "1.234", true, "1.234", ""},
        {"comment", true, 1, ClBinTable::colComments, "checked", true, "checked", ""},
        {"marker column", true, 1, ClBinTable::colMarker, "X", false, "X", ""},
    };
    // Each case gets its own panel, editor and table, so an accepted edit cannot change the
    // neighbours or names that a later case depends on. In the first two cases the bin at 104 has
    // the window 103.5 to 104.5: a size of 103.5 touches its edge and passes, while 103.6 lies
    // inside and is refused.
    for (const St_CellCase &c : cases) {
        SCOPED_TRACE(c.what);
        ClPanel fresh;
        FillPanel(fresh, {{"A", 0, {100.0f, 104.0f, 108.0f}}, {"B", 0, {140.0f}}});
        St_RecordedEditor local(fresh);
        TPanelBinTable grid(local.state);
        grid.FillBinTable(nullptr);
        SetPanelRangeCheck(c.rangeCheck);
        sink.shown.clear();
        // Taken before the edit, so that a refused edit can be shown to have left the whole panel
        // as it was.
        const std::string image = PanelImage(fresh);
        St_LEItem *item = grid.ItemAt(c.item);
        std::string newText = c.text;
        const bool accepted =
            grid.Table().CellEdited(item, c.column, item->texts[std::size_t(c.column - 1)], newText);
        EXPECT_EQ(accepted, c.accepted);
        // An accepted text may come back changed: 1.234 as a right range turns into 1.23, and any
        // control other than 0 is to read 1, as with 2. The distance keeps what was typed, and so
        // does a refused text.
        EXPECT_EQ(newText, c.shown);
        if (*c.message) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
        } else {
            EXPECT_TRUE(sink.shown.empty());
        }
        if (accepted) {
            // An accepted edit reports the marker it touched exactly once, and a refused one
            // reports none.
            EXPECT_EQ(local.changed, (std::vector<const ClLocus *>{fresh.FindLocus("A")}));
            EXPECT_EQ(local.modified.back(), std::make_pair(true, false));
        } else {
            EXPECT_EQ(PanelImage(fresh), image);
            EXPECT_TRUE(local.changed.empty());
        }
    }
}

TEST_F(BinTable, StoredValues)
{
    table->FillBinTable(nullptr);
    St_Allele *bin = A->GetItem(1);
    EXPECT_TRUE(Edit(1, ClBinTable::colSize, "105.25"));
    EXPECT_FLOAT_EQ(bin->Size, 105.25f);
    EXPECT_FLOAT_EQ(bin->DefSize, 104.0f); // the default size is left alone
    EXPECT_TRUE(Edit(1, ClBinTable::colDistance, "2.5"));
    EXPECT_FLOAT_EQ(bin->Distance, 2.5f);
    // The edit hands back 2.5 as typed, but the text stored in the row is formatted with two
    // decimals.
    EXPECT_EQ(Item(1)->texts[ClBinTable::colDistance - 1], "2.50");
    EXPECT_TRUE(Edit(1, ClBinTable::colName, "a name longer than fifteen"));
    // A bin's name holds 15 characters, and the rest is cut off without a message.
    EXPECT_EQ(bin->GetLabel(), "a name longer t");
    // One change is reported for each of the three accepted edits.
    EXPECT_EQ(changes, 3);
}

TEST_F(BinTable, WithoutTheRightTheCellReverts)
{
    table->FillBinTable(nullptr);
    FragConfig.DoSecurityProtect = true;
    std::string shown;
    EXPECT_FALSE(Edit(0, ClBinTable::colSize, "101", &shown));
    // Without the right the cell returns to its old text. This differs from bad input, where the
    // typed text stays for correction.
    EXPECT_EQ(shown, "100.00");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("\"Edit Panel\" is refused."), std::string::npos);
    EXPECT_FLOAT_EQ(A->GetItem(0)->Size, 100.0f);
    EXPECT_FALSE(editor.Modified());
}

TEST_F(BinTable, SetValueToColumnGoesThroughEachRow)
{
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    table->FillBinTable(nullptr);
    bool canApply = false;
    table->OnTableMouseDown = [&canApply](bool can) { canApply = can; };
    // Values of an unfinished press in the chart. A press in the table must clear both, or the
    // chart could go on with a drag that is over.
    editor.state.PressX = 50;
    editor.state.MarkerUnderPointer = A;
    ClickCell(1, ClBinTable::colSize, Qt::RightButton);
    // Size cannot be applied to all rows, but Left Range, clicked next, can.
    EXPECT_FALSE(canApply);
    EXPECT_EQ(editor.state.PressX, -1);
    EXPECT_EQ(editor.state.MarkerUnderPointer, nullptr);
    ClickCell(1, ClBinTable::colLeft, Qt::RightButton);
    EXPECT_TRUE(canApply);
    auto *edit = table->findChild<QLineEdit *>("CellEditor");
    ASSERT_NE(edit, nullptr);
    ClickCell(1, ClBinTable::colLeft);
    ASSERT_TRUE(edit->isVisible());
    edit->selectAll();
    QTest::keyClicks(edit, "0.3");
    QTest::keyClick(edit, Qt::Key_Return);
    // The typed 0.3 is carried from the first row to the other listed rows, each of which passes
    // the same checks as a single edit.
    ASSERT_TRUE(table->Table().SetValueToColumn());
    for (const St_Allele *bin : {A->GetItem(0), A->GetItem(1), A->GetItem(2), B->GetItem(0)})
        EXPECT_FLOAT_EQ(bin->Left_Binning, 0.3f);
    EXPECT_FLOAT_EQ(panel.FindLocus("E")->GetItem(0)->Left_Binning, 0.5f); // not listed

    // A name applied to the column: one refusal per further bin of the same marker.
    sink.shown.clear();
    ClickCell(1, ClBinTable::colName);
    edit->selectAll();
    QTest::keyClicks(edit, "N");
    QTest::keyClick(edit, Qt::Key_Return);
    table->Table().SetValueToColumn();
    // A accepts N for its first bin only, so the bins at 104 and 108 each cause a message and keep
    // their names. B is another marker and may use N too, so a refusal must not stop the run
    // through the rows.
    EXPECT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(A->GetItem(0)->GetLabel(), "N");
    EXPECT_EQ(A->GetItem(1)->GetLabel(), "104");
    EXPECT_EQ(B->GetItem(0)->GetLabel(), "N");
    SaveScreenshot(*table, "bin_table");
}

TEST_F(BinTable, SelectionFollowsBothWays)
{
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    table->FillBinTable(nullptr);
    // Filling sets the current row by itself, which must not look like a choice made by the user.
    table->FillBinTable(A->GetItem(1));
    EXPECT_EQ(table->GetCurrentItem(), Item(1));
    EXPECT_EQ(selections, 0); // refilling selects nothing in the editor
    // The third row is the last bin of A. A click has to reach both the editor's state and the
    // table's own callback.
    ClickCell(3, ClBinTable::colName);
    EXPECT_EQ(editor.state.SelectedBin, A->GetItem(2));
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back(), A->GetItem(2));

    // The chart selects a bin: the row follows, nothing is reported back.
    const std::size_t reported = chosen.size();
    const int selected = selections;
    // The state calls OnBinSelected, which moves the row. If the table reported that move back,
    // the two would call each other in a circle, so the count of chosen bins must not grow.
    editor.state.SelectBin(B->GetItem(0));
    EXPECT_EQ(table->GetCurrentItem(), Item(3));
    EXPECT_EQ(chosen.size(), reported);
    EXPECT_EQ(selections, selected + 1);
    // Selecting no bin clears the current row instead of leaving the old one marked.
    editor.state.SelectBin(nullptr);
    EXPECT_EQ(table->GetCurrentItem(), nullptr);
}

TEST(BringSizeIntoView, KeepsTheSpan)
{
    const struct {
        double size, min, max;
        bool moved;
        double newMin, newMax;
    } cases[] = {
        {150, 100, 200, false, 100, 200},
        {100, 100, 200, false, 100, 200},
        {90, 100, 200, true, 80, 180},
        {250, 100, 200, true, 160, 260},
    };
    // A size inside the window, its edge included, moves nothing. Otherwise the window shifts with
    // its span unchanged and leaves a tenth of the span beyond the size: for 90 the span is 100,
    // so it starts at 90 − 10 = 80, and for 250 it ends at 250 + 10 = 260.
    for (const auto &c : cases) {
        double min = c.min, max = c.max;
        EXPECT_EQ(BringSizeIntoView(c.size, min, max), c.moved) << c.size;
        EXPECT_DOUBLE_EQ(min, c.newMin);
        EXPECT_DOUBLE_EQ(max, c.newMax);
    }
}

} // namespace
