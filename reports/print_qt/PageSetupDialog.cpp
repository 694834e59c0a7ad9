/*
 * Lets the user edit paper, orientation and margins while a drawing of the page follows each
 * change. State holds the values and the controls only mirror them: edits go to State and request
 * a repaint, and ShowState writes State back into the controls after a load or a new paper choice.
 * While it does so, m_loading keeps the text and paper signals from being taken for user input. OK
 * closes the dialog only if State accepts the inputs, and ShowPageSetupDialog then copies the
 * results to the caller.
 */
#include "reports/print_qt/PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

TDlgPageSetup::TDlgPageSetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Page Setup");
    auto *paperBox = new QGroupBox(" Paper ");
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox;
    for (const St_PaperSize &paper : PaperSizes)
        m_paper->addItem(QString::fromStdString(paper.Name));
    paperForm->addRow("Size Type:", m_paper);
    // The labels are indexed by field number, so their order has to follow En_Field. The first two
    // rows go into the paper box and those from Left on into the margin box.
    const char *labels[] = {"Width (mm):", "Height (mm):", "Left:", "Right:", "Top:", "Bottom:"};
    for (int f = 0; f < ClPageSetupState::FieldCount; ++f) {
        m_edits[static_cast<size_t>(f)] = new QLineEdit;
        connect(m_edits[static_cast<size_t>(f)], &QLineEdit::textChanged, this, [this, f](const QString &text) {
            if (m_loading)
                return;
            State.SetText(static_cast<ClPageSetupState::En_Field>(f), text.toStdString());
            update();
        });
    }
    paperForm->addRow(labels[0], m_edits[0]);
    paperForm->addRow(labels[1], m_edits[1]);

    auto *orientation = new QGroupBox(" Orientation ");
    auto *orientationLayout = new QVBoxLayout(orientation);
    m_portrait = new QRadioButton("Portrait");
    m_landscape = new QRadioButton("Landscape");
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    // One connection serves both buttons, because choosing Portrait switches Landscape off. It is
    // not guarded by m_loading, as it only writes back the orientation being shown.
    connect(m_landscape, &QRadioButton::toggled, this, [this](bool landscape) {
        State.IsPortrait = !landscape;
        update();
    });

    auto *marginBox = new QGroupBox(" Margin (mm) ");
    auto *marginForm = new QFormLayout(marginBox);
    for (int f = ClPageSetupState::Left; f < ClPageSetupState::FieldCount; ++f)
        marginForm->addRow(labels[f], m_edits[static_cast<size_t>(f)]);

    // An empty widget that reserves the space. The dialog itself paints there, which works because
    // the widget is its direct child and so its geometry is in the dialog's coordinates.
    m_previewArea = new QWidget;
    m_previewArea->setMinimumSize(180, 180);
    m_previewArea->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *left = new QVBoxLayout;
    left->addWidget(paperBox);
    left->addWidget(orientation);
    left->addWidget(marginBox);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_previewArea, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so this reaches the override below with its input check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Connected after the combo box is filled, because adding the first item already changes the
    // current index and would call PaperChanged too early.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &TDlgPageSetup::PaperChanged);
    LoadPageSetup(State.PaperIndex, State.PaperWidth, State.PaperHeight, State.Margins, State.IsPortrait);
}

void TDlgPageSetup::LoadPageSetup(int paperIndex, int paperWidth, int paperHeight, const St_PageMargins &margins,
                                  bool portrait)
{
    State.Load(paperIndex, paperWidth, paperHeight, margins, portrait);
    ShowState();
}

void TDlgPageSetup::ShowState()
{
    // Without this flag, setText would feed each field back into State while the others still show
    // old text, and setCurrentIndex would select the paper anew.
    m_loading = true;
    m_paper->setCurrentIndex(State.PaperIndex);
    for (int f = 0; f < ClPageSetupState::FieldCount; ++f)
        m_edits[static_cast<size_t>(f)]->setText(QString::fromStdString(State.Texts[static_cast<size_t>(f)]));
    const bool editable = State.SizeEditable();
    m_edits[ClPageSetupState::Width]->setReadOnly(!editable);
    m_edits[ClPageSetupState::Height]->setReadOnly(!editable);
    (State.IsPortrait ? m_portrait : m_landscape)->setChecked(true);
    m_loading = false;
    update();
}

void TDlgPageSetup::PaperChanged(int index)
{
    // The combo box reports -1 when nothing is selected, which is no valid paper index.
    if (m_loading || index < 0)
        return;
    State.SelectPaper(index);
    ShowState();
}

void TDlgPageSetup::accept()
{
    int failed = -1;
    // When validation fails the base accept is not reached, so the dialog stays open, with the
    // rejected field selected for retyping if one was reported.
    if (!State.ValidateInputs(-1, true, &failed)) {
        if (failed >= 0) {
            QLineEdit *edit = m_edits[static_cast<size_t>(failed)];
            edit->setFocus();
            edit->selectAll();
        }
        return;
    }
    QDialog::accept();
}

QRect TDlgPageSetup::PreviewArea() const { return m_previewArea->geometry(); }

void TDlgPageSetup::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    const QRect area = PreviewArea();
    QPainter painter(this);
    painter.fillRect(area, palette().button());
    const ClPageSetupState::St_Drawing drawing = State.Drawing(area);
    // Painted from back to front: the shadow, the white sheet over it, then the hatched printable
    // area.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(drawing.Shadow);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(drawing.Page);
    painter.setPen(Qt::gray);
    painter.setBrush(QBrush(Qt::black, Qt::HorPattern));
    painter.drawRect(drawing.Printable);
}

bool ShowPageSetupDialog(int &paperIndex, int &paperWidth, int &paperHeight, St_PageMargins &margins,
                         bool &portrait, QWidget *parent)
{
    TDlgPageSetup dialog(parent);
    dialog.LoadPageSetup(paperIndex, paperWidth, paperHeight, margins, portrait);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    paperIndex = dialog.State.PaperIndex;
    paperWidth = dialog.State.PaperWidth;
    paperHeight = dialog.State.PaperHeight;
    margins = dialog.State.Margins;
    portrait = dialog.State.IsPortrait;
    return true;
}
