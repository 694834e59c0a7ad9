/*
 * Puts a ClCodisForm on screen and carries the user's edits back into it. FillGrid copies the
 * form's rows into the grid, ReadGrid copies the grid back, and a command that changes the rows
 * runs between the two. Cells with a pick list get a drop-down from the delegate, and small
 * buttons over the column headers open those lists for editing. ClQtCodisExportUi offers the
 * window and the save dialog to the export road, which RunCodisExport starts on the open project.
 */
#include "modules/forensic/codis_qt/FormCodis.h"

#include "app/project/Project.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "security/core/SoftwareSecurity.h"
#include "settings/FragConfig.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char *SpecimenTypeSection = "CODIS";
constexpr const char *SpecimenTypeKey = "SPECIMENTYPE";

// Indexed by column less ccSpecimenCategory, so entry 0 belongs to column 2. Each text is both the
// button's tool tip and the caption of the list editor it opens.
constexpr std::array<const char *, 4> EditHints = {"Edit Specimen Category", "Edit Tissue Type Category",
                                                   "Edit Tissue From Category", "Edit Race Category"};
// Columns 0 and 1 use these as their least widths. The pick-list columns start 20 wider to make
// room for the header button, so column 2 starts at 144 + 20 = 164.
constexpr std::array<int, CodisColumnCount> ColumnWidths = {64, 72, 144, 91, 97, 121};
constexpr int RowHeight = 21;

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The drop-down list of a pick-list column: opens when its cell becomes current.
class ClPickListDelegate : public QStyledItemDelegate {
public:
    ClPickListDelegate(ClCodisForm &form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The list is looked up each time an editor opens, so a list changed through its header
        // button shows in the next drop-down.
        const std::vector<std::string> *list = m_form.PickList(index.column());
        if (!list)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->setObjectName("ComboBox1");
        combo->setMaxVisibleItems(16);
        for (const std::string &entry : *list)
            combo->addItem(Q(entry));
        // The chosen text goes into the cell at once.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // createEditor is const but the signal is not, hence the cast. On commitData the view
            // calls setModelData while the drop-down is still open.
            auto *self = const_cast<ClPickListDelegate *>(this);
            emit self->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo)
            return QStyledItemDelegate::setEditorData(editor, index);
        // A text that is not in the list gives -1, which leaves the combo box without a choice.
        combo->setCurrentIndex(m_form.FindPickEntry(index.column(), index.data().toString().toStdString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo)
            return QStyledItemDelegate::setModelData(editor, model, index);
        // With no choice made the cell keeps its text. Otherwise merely passing through a cell
        // whose text is not in the list would blank it.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText());
    }

private:
    ClCodisForm &m_form;
};

} // namespace

TFormTextEdit::TFormTextEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormTextEdit");
    setWindowTitle("Edit Specimen Category");
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    layout->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 300);
}

bool EditTextList(const std::string &caption, std::vector<std::string> &list, QWidget *parent)
{
    TFormTextEdit form(parent);
    form.setWindowTitle(Q(caption));
    form.Memo1->setPlainText(Q(FormatTextList(list)));
    if (form.exec() != QDialog::Accepted)
        return false;
    list = ParseTextList(form.Memo1->toPlainText().toStdString());
    return true;
}

TFormCodis::TFormCodis(ClCodisForm &form, QWidget *parent) : QDialog(parent), m_form(form)
{
    setObjectName("FormCodis");
    setWindowTitle("CODIS Export");
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *edits = new QFormLayout;
    const auto makeEdit = [this, edits](const char *name, const char *label, const std::string &value) {
        auto *edit = new QLineEdit(Q(value), this);
        edit->setObjectName(name);
        edits->addRow(label, edit);
        return edit;
    };
    edSrcORI = makeEdit("edSrcORI", "Source ORI:", form.Settings.SourceORI);
    edDestORI = makeEdit("edDestORI", "Destination ORI:", form.Settings.DestinationORI);
    edImageSysOrg = makeEdit("edImageSysOrg", "Imaging System Org./Company:", form.Settings.ImageSysOrg);
    edImageSystem = makeEdit("edImageSystem", "Imaging System Utilized:", form.Settings.ImageSystem);
    header->addLayout(edits, 1);

    auto *typeBox = new QGroupBox("Specimen Type", this);
    typeBox->setObjectName("rgSpecimenType");
    auto *typeLayout = new QVBoxLayout(typeBox);
    rgSpecimenType = new QButtonGroup(this);
    rbSampleName = new QRadioButton("Sample Name", typeBox);
    rbSampleIndex = new QRadioButton("Sample Index", typeBox);
    // The button ids are the specimen type values themselves, so idClicked can hand its id
    // straight to SetSpecimenType.
    rgSpecimenType->addButton(rbSampleName, cstSampleName);
    rgSpecimenType->addButton(rbSampleIndex, cstSampleIndex);
    typeLayout->addWidget(rbSampleName);
    typeLayout->addWidget(rbSampleIndex);
    (form.GetSpecimenType() == cstSampleIndex ? rbSampleIndex : rbSampleName)->setChecked(true);
    header->addWidget(typeBox);
    layout->addLayout(header);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setColumnCount(CodisColumnCount);
    QStringList headers;
    for (const char *text : CodisColumnHeaders())
        headers << text;
    StringGrid1->setHorizontalHeaderLabels(headers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < CodisColumnCount; ++c)
        StringGrid1->setColumnWidth(c, ColumnWidths[static_cast<std::size_t>(c)] + (c >= ccSpecimenCategory ? 20 : 0));
    // The view does not take ownership of a delegate; having the grid as parent is what gets it
    // deleted.
    StringGrid1->setItemDelegate(new ClPickListDelegate(form, StringGrid1));
    // CurrentChanged opens the editor as soon as a cell becomes current, which is how the
    // drop-down appears without a double click.
    StringGrid1->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(StringGrid1, 1);

    for (std::size_t b = 0; b < EditButtons.size(); ++b) {
        // A child of the header does not move with the header's sections, so the buttons are
        // placed by hand whenever a section is resized or the grid is scrolled sideways.
        auto *button = new QToolButton(StringGrid1->horizontalHeader());
        static constexpr std::array<const char *, 4> names = {"btnSpecimenCategory", "btnTissueTypeCategory",
                                                              "btnTissueFromCategory", "btnRaceCategory"};
        button->setObjectName(names[b]);
        button->setText("...");
        button->setToolTip(EditHints[b]);
        button->setFixedSize(17, 17);
        // Captured by value, so each button keeps its own column: b = 0 gives column 2 and b = 3
        // gives column 5.
        const int column = ccSpecimenCategory + static_cast<int>(b);
        connect(button, &QToolButton::clicked, this, [this, column] { EditList(column); });
        EditButtons[b] = button;
    }
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditButtons(); });
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditButtons(); });

    PopupMenu1 = new QMenu(this);
    miSelectAll = PopupMenu1->addAction("Select All Specimens");
    miDeselectAll = PopupMenu1->addAction("De-select All Specimens");
    PopupMenu1->addSeparator();
    miApplyToDown = PopupMenu1->addAction("Apply to Down");
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });
    connect(miSelectAll, &QAction::triggered, this, [this] {
        // The grid is read first because FillGrid rebuilds every cell from the rows, and check
        // marks or texts not yet read back would be lost. The other commands below keep the same
        // order.
        ReadGrid();
        m_form.SelectAll(true);
        FillGrid();
    });
    connect(miDeselectAll, &QAction::triggered, this, [this] {
        ReadGrid();
        m_form.SelectAll(false);
        FillGrid();
    });
    connect(miApplyToDown, &QAction::triggered, this, [this] {
        ReadGrid();
        m_form.ApplyToDown(StringGrid1->currentRow(), StringGrid1->currentColumn());
        FillGrid();
    });
    connect(rgSpecimenType, &QButtonGroup::idClicked, this, [this](int type) {
        ReadGrid();
        m_form.SetSpecimenType(type);
        FillGrid();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton("&OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("&Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The first fill comes last, since it needs the grid, its columns and the header buttons to
    // exist.
    FillGrid();
    resize(760, 480);
}

void TFormCodis::showEvent(QShowEvent *event)
{
    // The buttons are placed again here because their visibility depends on the header's width,
    // which the layout settles only when the window is shown.
    QDialog::showEvent(event);
    PlaceEditButtons();
}

void TFormCodis::FillGrid()
{
    // While this is set ReadGrid returns at once, so a half-built grid cannot be copied over the
    // rows.
    m_filling = true;
    StringGrid1->setRowCount(static_cast<int>(m_form.Rows.size()));
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const St_CodisRow &row = m_form.Rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < CodisColumnCount; ++c) {
            const std::string &text = row.Cells[static_cast<std::size_t>(c)];
            // The check box stands where the name's leading blanks leave room.
            auto *item = new QTableWidgetItem(c == ccCap ? Q(text).trimmed() : Q(text));
            if (c == ccCap) {
                // Leaving out ItemIsEditable keeps the name from being edited, although the grid
                // opens editors on every change of cell; only the check box can be changed.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                item->setCheckState(row.Selected ? Qt::Checked : Qt::Unchecked);
            }
            StringGrid1->setItem(r, c, item);
        }
    }
    m_filling = false;
    // The name and number columns fit their texts, never narrower than designed.
    for (int c : {static_cast<int>(ccCap), static_cast<int>(ccSpecimenNumber)})
        FitColumnToContents(*StringGrid1, c, ColumnWidths[static_cast<std::size_t>(c)]);
    PlaceEditButtons();
}

// Copies check marks and texts from the grid into the form's rows. An editor still open is not
// seen here, because its text reaches the cell only when it is committed.
void TFormCodis::ReadGrid()
{
    if (m_filling)
        return;
    for (int r = 0; r < StringGrid1->rowCount() && r < static_cast<int>(m_form.Rows.size()); ++r) {
        St_CodisRow &row = m_form.Rows[static_cast<std::size_t>(r)];
        row.Selected = StringGrid1->item(r, ccCap)->checkState() == Qt::Checked;
        // Starts after the name column: its cell shows a trimmed text, and reading that back would
        // strip the leading blanks from the row.
        for (int c = ccSpecimenNumber; c < CodisColumnCount; ++c)
            row.Cells[static_cast<std::size_t>(c)] = StringGrid1->item(r, c)->text().toStdString();
    }
}

void TFormCodis::PlaceEditButtons()
{
    const QHeaderView *header = StringGrid1->horizontalHeader();
    for (std::size_t b = 0; b < EditButtons.size(); ++b) {
        const int column = ccSpecimenCategory + static_cast<int>(b);
        // A section starting at 300 and 164 wide ends at 464, so its button stands at 445 and,
        // being 17 wide, ends 2 short of the section's edge.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        EditButtons[b]->move(right - 19, 2);
        // Hidden once its left edge lies before the header's start or beyond its width. With a
        // header 450 wide, the button at 445 still shows, cut off at the edge.
        EditButtons[b]->setVisible(right - 19 >= 0 && right <= header->width() + 19);
    }
}

void TFormCodis::EditList(int column)
{
    // Leaving the current cell makes the view commit and close an open editor, so ReadGrid gets
    // its text and no drop-down keeps the old entries.
    StringGrid1->setCurrentCell(-1, -1);
    ReadGrid();
    std::vector<std::string> *list = m_form.PickList(column);
    // The form's own list is edited in place. Cells are not touched, so a cell keeps its text even
    // when that entry is removed from the list.
    if (list)
        EditTextList(EditHints[static_cast<std::size_t>(column - ccSpecimenCategory)], *list, this);
}

void TFormCodis::accept()
{
    // Commits an editor that is still open; without this the last text typed before OK would be
    // missing from the rows.
    StringGrid1->setCurrentCell(-1, -1);
    ReadGrid();
    // The header edits reach the form only here, unlike the rows, which the menu commands and the
    // specimen type buttons also read back.
    m_form.Settings.SourceORI = edSrcORI->text().toStdString();
    m_form.Settings.DestinationORI = edDestORI->text().toStdString();
    m_form.Settings.ImageSysOrg = edImageSysOrg->text().toStdString();
    m_form.Settings.ImageSystem = edImageSystem->text().toStdString();
    QDialog::accept();
}

bool ClQtCodisExportUi::RunCodisForm(ClCodisForm &form)
{
    // Each call builds a new window from the form, so running the same form again shows the values
    // accepted before.
    TFormCodis window(form, m_parent);
    return window.exec() == QDialog::Accepted;
}

QStringList FileDialogFilters(const std::string &filter)
{
    const QStringList parts = Q(filter).split('|');
    QStringList filters;
    // Takes the parts in pairs of name and patterns; a last part without a partner is dropped.
    // "Codis CMF3.0 Files(*.xml)|*.xml;" becomes "Codis CMF3.0 Files(*.xml) (*.xml)", the
    // semicolon turning into a blank that simplified() removes.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns.simplified() + ")";
    }
    return filters;
}

bool ClQtCodisExportUi::ChooseExportFile(const std::string &filter, const std::string &defaultExtension,
                                         std::string &path, int &filterIndex)
{
    QFileDialog dialog(m_parent, "Save As");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = FileDialogFilters(filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(Q(defaultExtension));
    // The extension follows the chosen filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &chosen) {
        // Goes by position, not by text: the second filter must be the "dat" one, and any other
        // choice gives "xml". The suffix is added only to a name typed without one.
        dialog.setDefaultSuffix(filters.indexOf(chosen) == 1 ? "dat" : "xml");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front().toStdString();
    // The index counts from 1, so the first filter gives 0 + 1 = 1. A filter not found gives -1 +
    // 1 = 0, which is then taken as the first.
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (filterIndex <= 0)
        filterIndex = 1;
    return true;
}

void ClQtCodisExportUi::LogEvent(const std::string &event, const std::string &detail)
{
    RecordProgramEvent(event, detail);
}

bool RunCodisExport(int stage, ClProject *project, ICodisExportUi &ui)
{
    std::vector<ClSample *> enabled;
    std::string projectFile;
    if (project) {
        project->Samples.GetEnabledSamples(enabled);
        projectFile = project->GetFileName(nullptr, true);
    } else {
        // Overrides whatever stage the caller passed, so that without a project the export stops
        // at its stage check with an empty sample list.
        stage = -1;
    }
    int specimenType = FragConfig.ReadInteger(SpecimenTypeSection, SpecimenTypeKey, cstSampleName);
    const int before = specimenType;
    const bool written = ExportProjectToCodis(stage, enabled, projectFile, specimenType, ui);
    // Depends only on the type having changed, not on a file being written, so a new choice is
    // kept even when the export ends without a file.
    if (specimenType != before)
        FragConfig.WriteInteger(SpecimenTypeSection, SpecimenTypeKey, specimenType);
    return written;
}
