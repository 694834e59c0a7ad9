/*
 * Builds the two calibration dialogs and moves their texts to and from the model's checks. The
 * size editor is run by ShowCaliSizeEditor, which hands back a size and a fixed flag only after
 * OK. The manual dialog shows the model as a grid: Fill copies model to grid, Validate copies grid
 * to model, and the buttons combine these with a model operation and the OnApply callback. Fill
 * has to run after each change of the model, since the grid does not follow it by itself. The
 * m_filling flag keeps the dialog's own cell moves from being reported as the user selecting a
 * peak.
 */
#include "editors/calibtrace_qt/CalibrationDialogs.h"

#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TdlgCaliSizeEditor::TdlgCaliSizeEditor(int scan, float size, QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Calibration Editor");
    edPeak = new QLineEdit(QString::number(scan));
    edPeak->setReadOnly(true);
    edPeak->setBackgroundRole(QPalette::Button);
    edSize = new QLineEdit(QString::fromStdString(CaliSizeEditorText(size)));
    cbConfirm = new QCheckBox("Fixed");
    // Checked from the start, so pressing Ok without touching the box reports the size as fixed.
    cbConfirm->setChecked(true);
    const St_OkCancelRow buttons = MakeOkCancelRow("Ok", "Cancel");
    OkButton = buttons.Ok;
    // QDialog::accept is virtual, so this click runs the override below and its check of the text.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QFormLayout;
    fields->addRow("Peak", edPeak);
    fields->addRow("Size", edSize);
    fields->addRow(QString(), cbConfirm);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons.Layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edSize->setFocus();
    // With the text selected, typing replaces the old size at once.
    edSize->selectAll();
}

// Returning without calling the base class keeps the dialog open, so the user can correct the
// text.
void TdlgCaliSizeEditor::accept()
{
    float size = 0;
    if (!CheckCaliSizeText(edSize->text().toStdString(), size)) {
        ShowError("Invalid value!");
        edSize->setFocus();
        return;
    }
    QDialog::accept();
}

// Size is both input and output: a negative one opens with an empty field. On cancel neither size
// nor fixed is touched.
bool ShowCaliSizeEditor(int scan, float &size, bool &fixed, QWidget *parent)
{
    TdlgCaliSizeEditor dialog(scan, size, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Parses again to fetch the value; accept() has already passed this same text, so the result
    // needs no test.
    CheckCaliSizeText(dialog.edSize->text().toStdString(), size);
    fixed = dialog.cbConfirm->isChecked();
    return true;
}

// Creates the widgets with an empty grid; the rows appear only when Fill is called.
TdlgManualCalibration::TdlgManualCalibration(ClManualCalibration &model, QWidget *parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle("Manual Calibration");
    setWindowFlag(Qt::WindowStaysOnTopHint);

    lvSizeStd = new QListWidget;
    lvSizeStd->setFixedWidth(64);
    lvSizeStd->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCalibration = new QTableWidget(0, 2);
    sgCalibration->setHorizontalHeaderLabels({"Peak", "Size"});
    sgCalibration->setColumnWidth(0, 52);
    sgCalibration->setColumnWidth(1, 51);
    sgCalibration->verticalHeader()->setVisible(false);
    sgCalibration->verticalHeader()->setDefaultSectionSize(21);
    sgCalibration->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgCalibration->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgCalibration->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCalibration->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The two column widths plus 24 pixels for the vertical scroll bar that is always shown, 127
    // in total.
    sgCalibration->setFixedWidth(52 + 51 + 24);
    sgCalibration->installEventFilter(this);

    bnClose = new QPushButton("&Close");
    bnClose->setToolTip("Close");
    bnRefresh = new QPushButton("&Apply");
    bnRefresh->setToolTip("Apply");
    bnRefresh->setDefault(true);
    bnRestore = new QPushButton("&Restore");
    bnRestore->setToolTip("Restore to beginning");
    bnAuto = new QPushButton("A&uto");
    bnAuto->setToolTip("Auto complete the rest");
    bnClear = new QPushButton("Cl&ear");
    bnClear->setToolTip("Clear all sizes");
    // Closing does not undo anything: sizes already sent through OnApply stay applied.
    connect(bnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bnRefresh, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bnRestore, &QPushButton::clicked, this, &TdlgManualCalibration::RestoreClick);
    connect(bnAuto, &QPushButton::clicked, this, &TdlgManualCalibration::AutoClick);
    connect(bnClear, &QPushButton::clicked, this, &TdlgManualCalibration::ClearClick);
    // Enter in a cell's editor commits the cell and reaches the default button, "&Apply".
    connect(sgCalibration, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // The row is -1 when the current cell is cleared, and the grid and model may briefly
        // differ in length, hence the range test. The callback gets the scan number from the Peak
        // column, not the row.
        if (!m_filling && row >= 0 && row < m_model.RowCount() && OnSelectPeak)
            OnSelectPeak(sgCalibration->item(row, 0)->text().toInt());
    });

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel("Standard Size"));
    auto *lists = new QHBoxLayout;
    lists->addWidget(lvSizeStd);
    lists->addWidget(sgCalibration);
    left->addLayout(lists, 1);
    auto *tools = new QVBoxLayout;
    for (QPushButton *button : {bnClose, bnRefresh, bnRestore, bnAuto, bnClear})
        tools->addWidget(button);
    tools->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(tools);
    resize(320, 420);
}

// Rebuilds the whole grid from the model, so typed texts that Validate has not stored are lost.
// The flag is held throughout because changing the rows can move the current cell.
void TdlgManualCalibration::Fill()
{
    m_filling = true;
    lvSizeStd->clear();
    for (const std::string &text : m_model.StandardSizeTexts())
        lvSizeStd->addItem(QString::fromStdString(text));
    sgCalibration->setRowCount(m_model.RowCount());
    for (int row = 0; row < m_model.RowCount(); ++row) {
        auto *peak = new QTableWidgetItem(QString::fromStdString(m_model.PeakText(row)));
        // Enabled alone leaves out the editable and selectable flags, so scans can't be changed
        // here.
        peak->setFlags(Qt::ItemIsEnabled);
        peak->setBackground(palette().button());
        sgCalibration->setItem(row, 0, peak);
        sgCalibration->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(m_model.SizeText(row))));
    }
    m_filling = false;
}

// Stores the grid in the model and returns whether every row passed. On failure it moves to the
// faulty Size cell before showing the message.
bool TdlgManualCalibration::Validate()
{
    // Moving the current cell commits a cell being edited.
    m_filling = true;
    const QModelIndex current = sgCalibration->currentIndex();
    sgCalibration->setCurrentIndex(QModelIndex());
    sgCalibration->setCurrentIndex(current);
    // Cleared before the check so that moving to a failing row below does report its peak through
    // OnSelectPeak.
    m_filling = false;
    std::vector<std::string> peaks, sizes;
    for (int row = 0; row < sgCalibration->rowCount(); ++row) {
        const QTableWidgetItem *peak = sgCalibration->item(row, 0);
        const QTableWidgetItem *size = sgCalibration->item(row, 1);
        peaks.push_back(peak ? peak->text().toStdString() : std::string());
        // Trimming makes a cell of blanks count as empty, which the model takes as no size rather
        // than as an error.
        sizes.push_back(size ? size->text().trimmed().toStdString() : std::string());
    }
    const St_ManualValidation result = m_model.Validate(peaks, sizes);
    if (result.Ok)
        return true;
    sgCalibration->scrollToItem(sgCalibration->item(result.FailedRow, 1));
    sgCalibration->setCurrentCell(result.FailedRow, 1);
    sgCalibration->setFocus();
    ShowError(result.Message);
    return false;
}

void TdlgManualCalibration::Applied()
{
    if (OnApply)
        OnApply();
}

// True only if the grid passed and a handler was called. Without a handler the checked values are
// still stored in the model.
bool TdlgManualCalibration::ApplyClick()
{
    if (!Validate() || !OnApply)
        return false;
    Applied();
    return true;
}

// Skips validation because the grid's texts are thrown away. Calling the handler afterwards takes
// back sizes applied earlier, not just the ones typed since.
void TdlgManualCalibration::RestoreClick()
{
    m_model.Restore();
    Fill();
    Applied();
}

// The typed sizes must reach the model first, since completion starts from them; an invalid grid
// stops here and stays as typed. The handler runs last, when model and grid agree.
void TdlgManualCalibration::AutoClick()
{
    if (!Validate())
        return;
    m_model.AutoComplete();
    Fill();
    Applied();
}

// Leaves OnApply uncalled, unlike Restore and Auto, so the cleared sizes take effect only with a
// later Apply.
void TdlgManualCalibration::ClearClick()
{
    m_model.ClearSizes();
    Fill();
}

bool TdlgManualCalibration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sgCalibration && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyClick();
            // Consuming the key keeps it from also reaching the default button, which would apply
            // a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
