/*
 * Lets the user pick separators and column roles while a grid shows the result. The state lives in
 * the format editor: a separator change copies the boxes into it and reads the stream again, while
 * a role, insert or delete command changes the editor alone, and ShowPreview then redraws the grid
 * from it. The caller's layout is written only through StoreFormat, which the function at the end
 * calls after OK.
 */
#include "modules/pedigree/ui/DlgPedigreeFileFormat.h"

#include "platform/widgets_qt/ButtonRow.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The stream is kept by reference and read again at each separator change, so it must outlive the
// dialog.
TdlgPedigreeFileFormat::TdlgPedigreeFileFormat(QWidget *owner, std::istream &file, const St_PedigreeFileFormat &layout)
    : QDialog(owner), format(layout), m_file(file)
{
    setWindowTitle("Pedigree File Format");
    resize(516, 395);
    auto *layoutBox = new QVBoxLayout(this);
    auto *group = new QGroupBox("Delimiter", this);
    auto *grid = new QGridLayout(group);
    cbTab = new QCheckBox("Tab", group);
    cbSemicolon = new QCheckBox("Semicolon", group);
    cbSpace = new QCheckBox("Space", group);
    cbComma = new QCheckBox("Comma", group);
    cbOther = new QCheckBox("Other:", group);
    edOther = new QLineEdit(group);
    grid->addWidget(cbTab, 0, 0);
    grid->addWidget(cbSemicolon, 0, 1);
    grid->addWidget(cbSpace, 0, 2);
    grid->addWidget(cbComma, 1, 0);
    grid->addWidget(cbOther, 1, 1);
    grid->addWidget(edOther, 1, 2);
    layoutBox->addWidget(group);
    sgPreview = new QTableWidget(this);
    sgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPreview->verticalHeader()->hide();
    sgPreview->horizontalHeader()->setDefaultSectionSize(60);
    sgPreview->verticalHeader()->setDefaultSectionSize(18);
    sgPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    layoutBox->addWidget(sgPreview, 1);
    const St_OkCancelRow row = MakeOkCancelRow("&Ok", "&Cancel");
    layoutBox->addLayout(row.Layout);
    connect(row.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(row.Cancel, &QPushButton::clicked, this, &QDialog::reject);

    PopupMenu1 = new QMenu(this);
    const char *const captions[] = {"None", "Family", "Person", "Father", "Mother", "Sex", "Affect"};
    // Menu position p stands for role p - 1: "None" is -1, "Family" 0, "Father" 2 and "Affect" 5.
    // PopupMenu1Popup relies on the same shift.
    for (int p = 0; p < 7; ++p) {
        roleItems[p] = PopupMenu1->addAction(captions[p]);
        roleItems[p]->setCheckable(true);
        // The triggered signal comes from a user's choice and not from setChecked, so ticking the
        // items when the menu opens assigns no role.
        connect(roleItems[p], &QAction::triggered, this, [this, p] { miRoleClick(p - 1); });
    }
    miInsert = PopupMenu1->addAction("Insert");
    miDelete = PopupMenu1->addAction("Delete");
    connect(miInsert, &QAction::triggered, this, [this] { miInsertClick(); });
    connect(miDelete, &QAction::triggered, this, [this] { miDeleteClick(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // A scroll area reports this position in viewport coordinates. Mapping it from the table
    // itself would shift the menu by the header's height.
    connect(sgPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(sgPreview->viewport()->mapToGlobal(p)); });

    cbTab->setChecked(format.tab);
    cbSpace->setChecked(format.space);
    cbSemicolon->setChecked(format.semicolon);
    cbComma->setChecked(format.comma);
    cbOther->setChecked(format.other);
    edOther->setText(QString::fromStdString(format.otherText));
    // The clicked signal is not sent by setChecked, so filling the boxes above never rebuilds the
    // preview.
    for (QCheckBox *box : {cbTab, cbSemicolon, cbSpace, cbComma, cbOther})
        connect(box, &QCheckBox::clicked, this, [this] { cbTabClick(); });
    // Typing matters to the preview only while "Other" is ticked; otherwise the text waits in the
    // box until ReadChoices next runs.
    connect(edOther, &QLineEdit::textEdited, this, [this] {
        if (cbOther->isChecked())
            cbTabClick();
    });
    // Copies up to the first zero character or MaxSeparators, whichever comes first, so a full
    // array needs no terminator. The first preview uses these stored separators, later ones those
    // that GetDelimiters derives from the boxes.
    std::string separators;
    for (std::size_t i = 0; i < St_PedigreeFileFormat::MaxSeparators && layout.separators[i]; ++i)
        separators += layout.separators[i];
    format.FillPreview(m_file, separators);
    ShowPreview();
}

// Copies the boxes into the editor without touching the preview; callers that need a new one call
// FillPreview afterwards.
void TdlgPedigreeFileFormat::ReadChoices()
{
    format.tab = cbTab->isChecked();
    format.semicolon = cbSemicolon->isChecked();
    format.space = cbSpace->isChecked();
    format.comma = cbComma->isChecked();
    format.other = cbOther->isChecked();
    format.otherText = edOther->text().toStdString();
}

void TdlgPedigreeFileFormat::ShowPreview()
{
    // Remembered because resizing the grid can drop the current cell, and the menu commands act on
    // the current column.
    const int column = sgPreview->currentColumn();
    const int rows = format.GetRowCount();
    sgPreview->setColumnCount(format.GetColumnCount());
    // Row 0 of the cells becomes the header, so five rows give four grid rows and cells[3] lands
    // in grid row 2. The max keeps an empty preview from asking for -1 rows.
    sgPreview->setRowCount(std::max(rows - 1, 0));
    for (int c = 0; c < format.GetColumnCount(); ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        sgPreview->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(format.cells[0][k])));
        for (int r = 1; r < rows; ++r) {
            const std::string &cell = format.cells[static_cast<std::size_t>(r)][k];
            // The table owns its items and deletes the one replaced here.
            sgPreview->setItem(r - 1, c, new QTableWidgetItem(QString::fromStdString(cell)));
        }
    }
    // The column is restored only if it still exists, since other separators or a deletion may
    // leave fewer columns.
    if (column >= 0 && column < sgPreview->columnCount())
        sgPreview->setCurrentCell(std::max(sgPreview->currentRow(), 0), column);
}

void TdlgPedigreeFileFormat::cbTabClick()
{
    ReadChoices();
    format.FillPreview(m_file, format.GetDelimiters());
    ShowPreview();
}

void TdlgPedigreeFileFormat::PopupMenu1Popup()
{
    const int role = format.RoleOf(sgPreview->currentColumn());
    // A result below -1 matches no menu item, and the ticks then stay as they were. -1 itself
    // ticks "None".
    if (role < -1)
        return;
    for (int p = 0; p < 7; ++p)
        roleItems[p]->setChecked(p - 1 == role);
}

void TdlgPedigreeFileFormat::miRoleClick(int role)
{
    // The editor changes first and the grid is redrawn from it, as for insert and delete below.
    // The file is not read again.
    format.AssignRole(sgPreview->currentColumn(), role);
    ShowPreview();
}

void TdlgPedigreeFileFormat::miInsertClick()
{
    format.InsertColumn(sgPreview->currentColumn());
    ShowPreview();
}

void TdlgPedigreeFileFormat::miDeleteClick()
{
    format.DeleteColumn(sgPreview->currentColumn());
    ShowPreview();
}

void TdlgPedigreeFileFormat::StoreFormat(St_PedigreeFileFormat &layout)
{
    // Picks up text typed into the "Other" box while that box was not ticked, which no handler has
    // read yet.
    ReadChoices();
    format.StoreFormat(layout);
}

bool ShowPedigreeFileFormatDialog(St_PedigreeFileFormat &layout, std::istream &file, QWidget *parent)
{
    TdlgPedigreeFileFormat dialog(parent, file, layout);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreFormat(layout);
    return true;
}
