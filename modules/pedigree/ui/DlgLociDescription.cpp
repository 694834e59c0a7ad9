/*
 * Shows the contents of a ClLociDescriptionEditor in grids and lists and carries the user's
 * changes back to it. Checks and marker frequencies reach the editor as they are made, while the
 * gene frequency, penetrance and recombination cells are read together by ReadGrids. The flag
 * m_filling is set while code fills widgets, so that their change signals are not taken for user
 * input. LoadFromParameters must run before the dialog is shown, and StoreToParameters after it
 * was accepted.
 */
#include "modules/pedigree/ui/DlgLociDescription.h"

#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

QTableWidget *MakeGrid(QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(64);
    // One row suits the gene frequencies and the recombination values; ShowGrids sets the row
    // count of the penetrance grid itself.
    grid->setRowCount(1);
    return grid;
}

void SetRow(QTableWidget *grid, int row, const std::vector<std::string> &cells)
{
    // The table takes ownership of each new item and deletes the one it replaces. The row and the
    // columns must exist already, so callers set the counts first.
    for (int c = 0; c < static_cast<int>(cells.size()); ++c)
        grid->setItem(row, c, new QTableWidgetItem(Q(cells[static_cast<std::size_t>(c)])));
}

std::string Cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A cell that was never filled has no item and reads as an empty string.
    return item ? item->text().toStdString() : std::string();
}

} // namespace

// Builds the widgets and one unchecked list entry per marker; the values follow in
// LoadFromParameters. The editor is constructed on the caller's parameters and panel, so it comes
// before anything that uses its marker list.
TDlgLociDescription::TDlgLociDescription(QWidget *owner, St_PedParameter &parameters, const ClPanel &panel)
    : QDialog(owner), editor(parameters, panel)
{
    setWindowTitle("Loci Description");
    auto *layout = new QVBoxLayout(this);

    auto *gbAffectionDesc = new QGroupBox("Affection Locus Description", this);
    auto *affection = new QGridLayout(gbAffectionDesc);
    affection->addWidget(new QLabel("Number of Alleles:", gbAffectionDesc), 0, 0);
    UpDown1 = new QSpinBox(gbAffectionDesc);
    UpDown1->setRange(1, 99);
    UpDown1->setValue(2);
    affection->addWidget(UpDown1, 0, 1);
    affection->addWidget(new QLabel("Number of Liability Classes:", gbAffectionDesc), 0, 2);
    UpDown2 = new QSpinBox(gbAffectionDesc);
    UpDown2->setRange(1, 99);
    UpDown2->setValue(1);
    affection->addWidget(UpDown2, 0, 3);
    affection->addWidget(new QLabel("Gene Frequencies:", gbAffectionDesc), 1, 0);
    strGeneFreq = MakeGrid(gbAffectionDesc);
    strGeneFreq->setMaximumHeight(60);
    affection->addWidget(strGeneFreq, 1, 1, 1, 3);
    affection->addWidget(new QLabel("Penetrances:", gbAffectionDesc), 2, 0);
    strPenetrance = MakeGrid(gbAffectionDesc);
    // MakeGrid hides the row header, but here each row is a liability class and needs its number.
    strPenetrance->verticalHeader()->show();
    strPenetrance->setMaximumHeight(105);
    affection->addWidget(strPenetrance, 2, 1, 1, 3);
    layout->addWidget(gbAffectionDesc);

    auto *GroupBox1 = new QGroupBox("Select Markers", this);
    auto *markers = new QGridLayout(GroupBox1);
    clbMarkerList = new QListWidget(GroupBox1);
    clbMarkerList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    connect(menu->addAction("Select All"), &QAction::triggered, this, [this] { SetAllChecked(true); });
    connect(menu->addAction("DeSelect All"), &QAction::triggered, this, [this] { SetAllChecked(false); });
    // The position arrives in viewport coordinates, so it is the viewport that maps it to the
    // screen.
    connect(clbMarkerList, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(clbMarkerList->viewport()->mapToGlobal(p)); });
    markers->addWidget(clbMarkerList, 0, 0, 2, 1);
    vleAlleleFreq = new QTableWidget(0, 2, GroupBox1);
    vleAlleleFreq->setHorizontalHeaderLabels({"Allele Label", "Frequency"});
    vleAlleleFreq->verticalHeader()->hide();
    vleAlleleFreq->horizontalHeader()->setStretchLastSection(true);
    markers->addWidget(vleAlleleFreq, 0, 1, 1, 2);
    markers->addWidget(new QLabel("Sum of Frequency:", GroupBox1), 1, 1);
    lbTotalFrequency = new QLabel(GroupBox1);
    markers->addWidget(lbTotalFrequency, 1, 2);
    layout->addWidget(GroupBox1, 1);

    auto *gbRecombination = new QGroupBox("Recombination values:", this);
    auto *recombination = new QVBoxLayout(gbRecombination);
    strRecombination = MakeGrid(gbRecombination);
    strRecombination->setMaximumHeight(60);
    lbRecombinationMessage = new QLabel("No marker selected.", gbRecombination);
    recombination->addWidget(strRecombination);
    recombination->addWidget(lbRecombinationMessage);
    layout->addWidget(gbRecombination);

    const St_OkCancelRow row = MakeOkCancelRow();
    layout->addLayout(row.Layout);
    connect(row.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(row.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 560);

    m_filling = true;
    // The entries are added in the order of editor.markers. The rest of the dialog relies on this:
    // list row k is marker k.
    for (const ClLociDescriptionEditor::St_Marker &marker : editor.markers) {
        auto *item = new QListWidgetItem(Q(marker.listText), clbMarkerList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;

    // Connected only now, so the starting values set above do not reach the editor.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] { UpdateAlleleCount(); });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this] { UpdateLiabilityClasses(); });
    connect(clbMarkerList, &QListWidget::currentRowChanged, this, [this](int current) {
        // The row is -1 when nothing is current. A marker already on show is not filled again.
        if (!m_filling && current >= 0 && current != editor.shownMarker)
            ShowMarkerFrequencies(current);
    });
    connect(clbMarkerList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        // itemChanged reports the item, not its new state, so the state is read from it; the
        // recombination values then have to follow the new selection.
        editor.markers[static_cast<std::size_t>(clbMarkerList->row(item))].checked = item->checkState() == Qt::Checked;
        FillRecombinationGrid();
    });
    connect(vleAlleleFreq, &QTableWidget::cellChanged, this, [this](int changed, int column) {
        // Column 0 holds the allele labels, which cannot be edited; only a frequency in column 1
        // is passed on.
        if (!m_filling && column == 1)
            vleAlleleFreqEdited(changed);
    });
}

void TDlgLociDescription::LoadFromParameters()
{
    // The flag must be up before the spin boxes change. Otherwise their handlers would call the
    // editor's update methods while the values just loaded are still being shown.
    m_filling = true;
    editor.LoadFromParameters();
    UpDown1->setValue(editor.alleleCount);
    UpDown2->setValue(editor.liabilityClasses);
    for (int k = 0; k < clbMarkerList->count(); ++k)
        clbMarkerList->item(k)->setCheckState(editor.markers[static_cast<std::size_t>(k)].checked ? Qt::Checked
                                                                                                   : Qt::Unchecked);
    m_filling = false;
    ShowGrids();
    FillRecombinationGrid();
    if (clbMarkerList->count() > 0) {
        m_filling = true;
        clbMarkerList->setCurrentRow(0);
        m_filling = false;
        // Called directly because the row change above was made with m_filling set, which silences
        // the handler that would normally show the marker.
        ShowMarkerFrequencies(0);
    }
}

void TDlgLociDescription::ShowGrids()
{
    // The earlier state is put back at the end instead of false, so a caller that is itself
    // filling widgets stays protected.
    const bool filling = m_filling;
    m_filling = true;
    strGeneFreq->setColumnCount(static_cast<int>(editor.geneFrequencies.size()));
    QStringList numbers;
    for (int i = 1; i <= static_cast<int>(editor.geneFrequencies.size()); ++i)
        numbers << QString::number(i);
    strGeneFreq->setHorizontalHeaderLabels(numbers);
    SetRow(strGeneFreq, 0, editor.geneFrequencies);
    strPenetrance->setColumnCount(static_cast<int>(editor.penetranceHeadings.size()));
    QStringList headings;
    for (const std::string &heading : editor.penetranceHeadings)
        headings << Q(heading);
    strPenetrance->setHorizontalHeaderLabels(headings);
    // The rows must exist before SetRow puts items into them.
    strPenetrance->setRowCount(static_cast<int>(editor.penetrances.size()));
    QStringList classes;
    for (int r = 0; r < static_cast<int>(editor.penetrances.size()); ++r) {
        classes << QString::number(r + 1);
        SetRow(strPenetrance, r, editor.penetrances[static_cast<std::size_t>(r)]);
    }
    strPenetrance->setVerticalHeaderLabels(classes);
    m_filling = filling;
}

void TDlgLociDescription::UpdateAlleleCount()
{
    if (m_filling)
        return;
    // The editor adapts its lists first; ShowGrids then takes the column counts, headings and
    // cells from them.
    editor.UpdateAlleleCount(UpDown1->value());
    ShowGrids();
}

void TDlgLociDescription::UpdateLiabilityClasses()
{
    if (m_filling)
        return;
    editor.UpdateLiabilityClasses(UpDown2->value());
    ShowGrids();
}

void TDlgLociDescription::FillRecombinationGrid()
{
    // The editor works out the values for the markers now checked before anything is drawn. Either
    // the grid or the message is visible, never both.
    editor.FillRecombinationGrid();
    const bool shown = editor.RecombinationShown();
    strRecombination->setVisible(shown);
    lbRecombinationMessage->setVisible(!shown);
    strRecombination->setColumnCount(static_cast<int>(editor.recombinations.size()));
    QStringList headings;
    for (const std::string &heading : editor.recombinationHeadings)
        headings << Q(heading);
    strRecombination->setHorizontalHeaderLabels(headings);
    SetRow(strRecombination, 0, editor.recombinations);
}

void TDlgLociDescription::ShowSum(int marker)
{
    const double sum = editor.FrequencySum(marker);
    lbTotalFrequency->setText(QString::number(sum, 'f', ClLociDescriptionEditor::Decimals));
    // The colour is decided on the sum itself, not on the rounded text beside it.
    lbTotalFrequency->setStyleSheet(ClLociDescriptionEditor::SumIsWrong(sum) ? "color: red;" : "color: black;");
}

void TDlgLociDescription::ShowMarkerFrequencies(int marker)
{
    m_filling = true;
    const auto rows = editor.MarkerFrequencyRows(marker);
    vleAlleleFreq->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto *key = new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].first));
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        vleAlleleFreq->setItem(r, 0, key);
        vleAlleleFreq->setItem(r, 1, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].second)));
    }
    m_filling = false;
    ShowSum(marker);
    // vleAlleleFreqEdited reads this to know which marker an edited cell belongs to, so it must
    // match the rows in the table.
    editor.shownMarker = marker;
}

void TDlgLociDescription::vleAlleleFreqEdited(int row)
{
    const int marker = editor.shownMarker;
    // The editor answers with the text the cell should hold, which may differ from what was typed.
    // Writing it back fires cellChanged again, so m_filling is set around it to keep this method
    // from calling itself.
    const std::string shown = editor.SetFrequency(marker, row, Cell(vleAlleleFreq, row, 1));
    if (Q(shown) != vleAlleleFreq->item(row, 1)->text()) {
        m_filling = true;
        vleAlleleFreq->item(row, 1)->setText(Q(shown));
        m_filling = false;
    }
    ShowSum(marker);
}

void TDlgLociDescription::SetAllChecked(bool checked)
{
    // With the flag set the itemChanged handler does nothing, so the editor's marks are set here
    // by hand. The recombination grid is then filled once instead of once for each marker.
    m_filling = true;
    for (int k = 0; k < clbMarkerList->count(); ++k) {
        clbMarkerList->item(k)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        editor.markers[static_cast<std::size_t>(k)].checked = checked;
    }
    m_filling = false;
    FillRecombinationGrid();
}

void TDlgLociDescription::ReadGrids()
{
    // The loops run over the editor's sizes, not the grids', so the lists keep their shape and a
    // cell without an item is stored as empty text. Marker frequencies are left out because each
    // edit has already stored them.
    for (int c = 0; c < static_cast<int>(editor.geneFrequencies.size()); ++c)
        editor.geneFrequencies[static_cast<std::size_t>(c)] = Cell(strGeneFreq, 0, c);
    for (int r = 0; r < static_cast<int>(editor.penetrances.size()); ++r)
        for (int c = 0; c < static_cast<int>(editor.penetrances[static_cast<std::size_t>(r)].size()); ++c)
            editor.penetrances[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = Cell(strPenetrance, r, c);
    for (int c = 0; c < static_cast<int>(editor.recombinations.size()); ++c)
        editor.recombinations[static_cast<std::size_t>(c)] = Cell(strRecombination, 0, c);
}

void TDlgLociDescription::done(int result)
{
    // Both accept() and reject() end up here. Cancelling closes at once, with no cells read and no
    // checks made.
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    ReadGrids();
    const ClLociDescriptionEditor::St_CloseCheck check = editor.CheckClose();
    if (check.grid != ClLociDescriptionEditor::St_CloseCheck::None) {
        ShowMessage("Please enter a valid floating point value", "", En_MsgIcon::Warning);
        QTableWidget *grid = check.grid == ClLociDescriptionEditor::St_CloseCheck::GeneFrequencies ? strGeneFreq
                             : check.grid == ClLociDescriptionEditor::St_CloseCheck::Penetrances ? strPenetrance
                                                                                                 : strRecombination;
        grid->setFocus();
        // A negative row from the check is taken as row 0, so the cell can still be selected.
        grid->setCurrentCell(std::max(check.row, 0), check.column);
    }
    if (check.flaggedMarker >= 0) {
        // Markers count from 0 inside, so index 2 is reported as No.3.
        ShowMessage("Incorrect frequency in No." + std::to_string(check.flaggedMarker + 1) + " marker.", "",
                    En_MsgIcon::Warning);
        clbMarkerList->setCurrentRow(check.flaggedMarker);
        // The row change shows nothing if the marker is already on show, so the frequencies are
        // filled in directly in either case.
        ShowMarkerFrequencies(check.flaggedMarker);
    }
    // Returning without QDialog::done keeps the dialog open. The test comes after both reports, so
    // a bad cell and a bad marker are each announced in one attempt.
    if (check.grid != ClLociDescriptionEditor::St_CloseCheck::None || check.flaggedMarker >= 0)
        return;
    QDialog::done(result);
}

int TDlgLociDescription::StoreToParameters()
{
    // Read again here, so the result does not depend on done() having run first.
    ReadGrids();
    return editor.StoreToParameters();
}

bool ShowLociDescriptionDialog(St_PedParameter &parameters, const ClPanel &panel, QWidget *parent)
{
    TDlgLociDescription dialog(parent, parameters, panel);
    dialog.LoadFromParameters();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Runs only after acceptance, when done() has already checked the cells; the returned number
    // is not used.
    dialog.StoreToParameters();
    return true;
}
