/*
 * Builds and runs the dialog that edits the recall options; State holds the values and the widgets
 * show them. The constructor lays out the widgets, fills them from State and only then connects
 * the signals. A toggled check box or radio button goes through ReadControls into State and back
 * through ShowEnabling, while a panel change goes through State first and then refills the lists.
 * m_loading keeps list changes made by the code from being taken for choices of the user. OK reads
 * the controls once more and checks the scores, after which ShowAlleleCallOptions calls Apply;
 * Cancel skips that step.
 */
#include "editors/alleleoptions_qt/DlgAlleleOption.h"

#include "app/project/SampleArray.h"
#include "app/runsettings/ProjectSettings.h"
#include "model/base/PeakRecords.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hooks sit in a function-local static, built on the first call, so they can be installed
// before any dialog exists and even during static initialization.
St_AlleleOptionsPanelHooks &PanelHooks()
{
    static St_AlleleOptionsPanelHooks hooks;
    return hooks;
}

// The right panel stays shown or hidden between openings.
bool g_additionalShown = false;

// The range has to be set before any value: a new QSpinBox covers 0 to 99 and would cut an allele
// end of 600 down to 99. The box has no parent yet; the layout it is added to gives it one.
QSpinBox *Spin(int minimum, int maximum, int step = 1)
{
    auto *spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

// Indexed by dye number, in step with m_dyeButtons and with DyeEnabled and DyeDown in State.
const QColor DyeColors[5] = {QColor(0, 0, 255), QColor(0, 160, 0), QColor(220, 200, 0), QColor(255, 0, 0),
                             QColor(255, 128, 0)};

} // namespace

void SetAlleleOptionsPanelHooks(St_AlleleOptionsPanelHooks hooks) { PanelHooks() = std::move(hooks); }

TAlleleOptionDlg::TAlleleOptionDlg(St_ProjectSettings *settings, ClSampleArray *samples, int mode,
                                   const St_RecallAlleleOption &record, QWidget *parent)
    : QDialog(parent), State(settings, samples, mode, record), m_settings(settings), m_samples(samples)
{
    setWindowTitle(QString::fromStdString(State.Caption()));
    // The widgets are created without a parent. Adding them to layouts that end up installed on
    // the dialog hands them over to it, so Qt deletes them with the dialog and no destructor is
    // needed. A widget left out of the layouts would not be freed this way.
    m_panels = new QComboBox;
    m_panelManager = new QPushButton("...");
    m_panelManager->setToolTip("Panel Manager");
    m_panelManager->setFixedWidth(30);
    m_importPanel = new QToolButton;
    m_importPanel->setText("+");
    m_importPanel->setToolTip("Import A Panel");
    m_additional = new QPushButton(">>");
    m_additional->setFlat(true);
    m_additional->setToolTip("Additional");
    m_panels->setMinimumWidth(150);
    auto *panelRow = new QHBoxLayout;
    panelRow->addWidget(new QLabel("Panel:"));
    panelRow->addWidget(m_panels, 1);
    panelRow->addWidget(m_panelManager);
    panelRow->addWidget(m_importPanel);
    panelRow->addWidget(m_additional);

    m_callBy = new QCheckBox("Call Allele By");
    m_callByGroup = new QWidget;
    auto *callByLayout = new QGridLayout(m_callByGroup);
    // Both radio buttons become children of m_callByGroup, and Qt makes radio buttons with the
    // same parent exclusive. Moving one to another parent would let both be checked at once.
    m_byDyes = new QRadioButton("By Dyes");
    m_byMarker = new QRadioButton("By Marker");
    m_markers = new QComboBox;
    m_dyePanel = new QWidget;
    auto *dyes = new QHBoxLayout(m_dyePanel);
    dyes->setContentsMargins(0, 0, 0, 0);
    for (int d = 0; d < 5; ++d) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        button->setToolTip(GetDyeName(d));
        button->setText(QString(GetDyeName(d)).left(1));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, DyeColors[d]);
        button->setPalette(palette);
        m_dyeButtons[static_cast<size_t>(d)] = button;
        dyes->addWidget(button);
    }
    callByLayout->addWidget(m_byDyes, 0, 0);
    callByLayout->addWidget(m_dyePanel, 0, 1);
    callByLayout->addWidget(m_byMarker, 1, 0);
    callByLayout->addWidget(m_markers, 1, 1);

    auto *call = new QGroupBox(" Allele Call ");
    auto *callForm = new QFormLayout(call);
    callForm->addRow(new QLabel("Peak Detection Threshold"));
    m_intensity = Spin(1, 32767);
    m_maxIntensity = Spin(0, 32767, 10);
    m_maxIntensity->setToolTip("(0~30000)");
    m_percentage = Spin(0, 100);
    m_percentage->setObjectName("spnPercentage");
    m_neighbor = Spin(0, 100);
    m_neighbor->setObjectName("spnNeighborPercent");
    callForm->addRow("Min Intensity:", m_intensity);
    callForm->addRow("Max Intensity: ", m_maxIntensity);
    // The percentage spins are read with the labels after them: "Percentage > 30 Global Max".
    const auto withTail = [](QWidget *spin, const char *tail) {
        // The spin box is wrapped in a row widget because a form row takes a single field; the
        // stretch keeps the label right beside the box.
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(spin);
        rowLayout->addWidget(new QLabel(tail));
        rowLayout->addStretch();
        return row;
    };
    callForm->addRow("Percentage >", withTail(m_percentage, "Global Max"));
    callForm->addRow("Local Region % > ", withTail(m_neighbor, "Local Max"));
    m_autoRange = new QCheckBox("Auto Range (bps)");
    m_start = Spin(0, 999);
    m_end = Spin(1, 2000);
    callForm->addRow(m_autoRange);
    callForm->addRow("Start:", m_start);
    callForm->addRow("End:", m_end);
    m_stutter = new QCheckBox("Stutter Peak Filter (%)");
    m_left = Spin(0, 100);
    m_right = Spin(0, 100);
    callForm->addRow(m_stutter);
    callForm->addRow("Left:", m_left);
    callForm->addRow("Right:", m_right);
    m_plusA = new QCheckBox("Plus-A Filter");
    callForm->addRow(m_plusA);
    m_reference = new QComboBox;
    callForm->addRow("Allelic Ladder:", m_reference);

    auto *left = new QWidget;
    left->setFixedWidth(332);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addLayout(panelRow);
    leftLayout->addWidget(m_callBy);
    leftLayout->addWidget(m_callByGroup);
    leftLayout->addWidget(call);

    m_additionalPanel = new QWidget;
    auto *additionalLayout = new QVBoxLayout(m_additionalPanel);
    auto *heading = new QLabel("   Additional");
    // A label paints no background of its own unless this is on, so the white Window colour set
    // below would not show.
    heading->setAutoFillBackground(true);
    QPalette white = heading->palette();
    white.setColor(QPalette::Window, Qt::white);
    heading->setPalette(white);
    additionalLayout->addWidget(heading);
    auto *evaluation = new QGroupBox("Allele Evalutation");
    auto *evaluationLayout = new QGridLayout(evaluation);
    m_reject = new QLineEdit;
    m_confirm = new QLineEdit;
    evaluationLayout->addWidget(new QLabel("Score:"), 0, 0);
    evaluationLayout->addWidget(new QLabel("Reject  < "), 0, 1);
    evaluationLayout->addWidget(m_reject, 0, 2);
    auto *check = new QLabel(" Check ");
    check->setStyleSheet("color: red");
    evaluationLayout->addWidget(check, 0, 3);
    evaluationLayout->addWidget(m_confirm, 0, 4);
    auto *pass = new QLabel("< Pass");
    pass->setStyleSheet("color: blue");
    evaluationLayout->addWidget(pass, 0, 5);
    m_aflp = new QCheckBox("AFLP -- Unconfidence at Rightside < ");
    m_typical = new QLineEdit;
    evaluationLayout->addWidget(m_aflp, 1, 0, 1, 4);
    evaluationLayout->addWidget(m_typical, 1, 4);
    additionalLayout->addWidget(evaluation);
    additionalLayout->addStretch(1);

    const St_OkCancelRow buttons = MakeOkCancelRow("&Ok", "&Cancel");
    auto *panels = new QHBoxLayout;
    panels->addWidget(left);
    panels->addWidget(m_additionalPanel);
    auto *layout = new QVBoxLayout(this);
    // With a fixed size constraint the dialog follows its size hint, so it grows and shrinks by
    // itself when ApplyAdditional shows or hides the right panel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(panels);
    layout->addLayout(buttons.Layout);

    // ShowPanels saves and restores this flag, so it stays true for the whole fill and not just
    // for the panel list.
    m_loading = true;
    ShowPanels();
    for (const std::string &reference : State.References)
        m_reference->addItem(QString::fromStdString(reference));
    m_reference->setCurrentIndex(State.ReferenceIndex);
    m_callBy->setChecked(State.CallBy);
    m_byMarker->setChecked(State.ByMarker);
    m_byDyes->setChecked(State.ByDyes);
    for (int d = 0; d < 5; ++d)
        m_dyeButtons[static_cast<size_t>(d)]->setChecked(State.DyeDown[d]);
    // A spin box clamps what it is given: a State.Intensity of 0 would be shown as 1, and the next
    // ReadControls would store that 1 in State.
    m_intensity->setValue(State.Intensity);
    m_maxIntensity->setValue(State.MaxIntensity);
    m_percentage->setValue(State.Percentage);
    m_neighbor->setValue(State.NeighborPercent);
    m_autoRange->setChecked(State.AutoRange);
    m_start->setValue(State.AlleleStart);
    m_end->setValue(State.AlleleEnd);
    m_stutter->setChecked(State.Stutter);
    m_left->setValue(State.StutterLeft);
    m_right->setValue(State.StutterRight);
    m_plusA->setChecked(State.PlusA);
    m_reject->setText(QString::fromStdString(State.RejectText));
    m_confirm->setText(QString::fromStdString(State.ConfirmText));
    m_typical->setText(QString::fromStdString(State.TypicalText));
    m_aflp->setChecked(State.AflpCheck);
    m_loading = false;
    // Must follow the fill, since which controls are usable depends on State and not on the order
    // in which the widgets were set.
    ShowEnabling();
    ApplyAdditional();

    // Shared by the check boxes and radio buttons, the controls that decide what else is enabled.
    // Spin boxes, dye buttons, the marker and ladder lists and the score fields are not connected;
    // their values reach State with the next toggle or on OK.
    const auto changed = [this] {
        if (m_loading)
            return;
        ReadControls();
        ShowEnabling();
    };
    for (QCheckBox *box : {m_callBy, m_autoRange, m_stutter, m_plusA, m_aflp})
        connect(box, &QCheckBox::toggled, this, changed);
    // Switching from one radio button to the other toggles both, so the handler runs twice; the
    // last run sees the final pair.
    for (QRadioButton *radio : {m_byDyes, m_byMarker})
        connect(radio, &QRadioButton::toggled, this, changed);
    connect(m_panels, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading)
            return;
        // The panel goes to State through SelectPanel alone; ReadControls does not touch
        // PanelIndex. The marker list is shown again afterwards because it belongs to the chosen
        // panel.
        State.SelectPanel(index);
        ShowMarkers();
    });
    connect(m_panelManager, &QPushButton::clicked, this, [this] {
        // The current panel's name goes in as the starting choice and may come back changed.
        // PanelIndex must be a valid index into PanelNames here.
        std::string chosen = State.PanelNames[static_cast<size_t>(State.PanelIndex)];
        if (PanelHooks().ShowPanelManager(m_samples, m_settings ? m_settings->AnalysisType : 0, chosen)) {
            State.ReloadPanels(chosen);
            ShowPanels();
        }
        // Runs after a cancelled manager too, so the marker list is rebuilt in both cases, with no
        // marker passed in.
        State.FillMarkerList(nullptr);
        ShowMarkers();
    });
    connect(m_importPanel, &QToolButton::clicked, this, [this] {
        std::string imported;
        if (PanelHooks().ImportPanels(imported)) {
            State.ReloadPanels(imported);
            ShowPanels();
        }
        State.FillMarkerList(nullptr);
        ShowMarkers();
    });
    connect(m_additional, &QPushButton::clicked, this, [this] {
        g_additionalShown = !g_additionalShown;
        ApplyAdditional();
    });
    // Bound to the override, so the scores are checked before the dialog can close.
    connect(buttons.Ok, &QPushButton::clicked, this, &TAlleleOptionDlg::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAlleleOptionDlg::ShowPanels()
{
    // Filling an empty combo box selects its first item and signals the change. Without the flag,
    // a State.PanelIndex of 3 would be overwritten with 0 by SelectPanel before setCurrentIndex
    // reads it. The old value is restored, not cleared, because the constructor calls this while
    // it is still loading.
    const bool loading = m_loading;
    m_loading = true;
    m_panels->clear();
    for (const std::string &name : State.PanelNames)
        m_panels->addItem(QString::fromStdString(name));
    m_panels->setCurrentIndex(State.PanelIndex);
    m_loading = loading;
    ShowMarkers();
}

void TAlleleOptionDlg::ShowMarkers()
{
    const bool loading = m_loading;
    m_loading = true;
    m_markers->clear();
    for (const std::string &name : State.MarkerNames)
        m_markers->addItem(QString::fromStdString(name));
    m_markers->setCurrentIndex(State.MarkerIndex);
    m_loading = loading;
}

// Copies every editable control except the panel list into State, without checking anything; score
// texts stay raw text until InvalidScore looks at them.
void TAlleleOptionDlg::ReadControls()
{
    State.CallBy = m_callBy->isChecked();
    State.ByMarker = m_byMarker->isChecked();
    State.ByDyes = m_byDyes->isChecked();
    State.MarkerIndex = m_markers->currentIndex();
    for (int d = 0; d < 5; ++d)
        State.DyeDown[d] = m_dyeButtons[static_cast<size_t>(d)]->isChecked();
    // A combo box without a selection reports -1; that becomes 0, the "NONE" entry. The marker
    // index above keeps its -1, which State also uses for no marker.
    State.ReferenceIndex = std::max(0, m_reference->currentIndex());
    State.Intensity = m_intensity->value();
    State.MaxIntensity = m_maxIntensity->value();
    State.Percentage = m_percentage->value();
    State.NeighborPercent = m_neighbor->value();
    State.AutoRange = m_autoRange->isChecked();
    State.AlleleStart = m_start->value();
    State.AlleleEnd = m_end->value();
    State.Stutter = m_stutter->isChecked();
    State.StutterLeft = m_left->value();
    State.StutterRight = m_right->value();
    State.PlusA = m_plusA->isChecked();
    State.RejectText = m_reject->text().toStdString();
    State.ConfirmText = m_confirm->text().toStdString();
    State.TypicalText = m_typical->text().toStdString();
    State.AflpCheck = m_aflp->isChecked();
}

void TAlleleOptionDlg::ShowEnabling()
{
    // The click handlers call the hooks without testing them, and calling an empty std::function
    // throws. Keeping both buttons disabled unless both hooks are set is what prevents that.
    const bool hooks = PanelHooks().ShowPanelManager && PanelHooks().ImportPanels;
    m_panels->setEnabled(State.PanelListEnabled);
    m_panelManager->setEnabled(State.PanelListEnabled && hooks);
    m_importPanel->setEnabled(State.PanelListEnabled && hooks);
    // Disabling a parent widget disables its children whatever their own setting. A dye button can
    // thus be pressed only when CallBy, ByDyes and its own DyeEnabled entry are all true.
    m_callByGroup->setEnabled(State.CallBy);
    m_byMarker->setEnabled(State.ByMarkerEnabled);
    m_byDyes->setEnabled(State.ByDyesEnabled);
    m_markers->setEnabled(State.ByMarker);
    m_dyePanel->setEnabled(State.ByDyes);
    for (int d = 0; d < 5; ++d)
        m_dyeButtons[static_cast<size_t>(d)]->setEnabled(State.DyeEnabled[d]);
    m_start->setEnabled(State.RangeEditsEnabled());
    m_end->setEnabled(State.RangeEditsEnabled());
    m_left->setEnabled(State.StutterEditsEnabled());
    m_right->setEnabled(State.StutterEditsEnabled());
    m_reference->setEnabled(State.ReferenceEnabled());
    m_aflp->setEnabled(State.AflpEnabled);
    m_typical->setEnabled(State.TypicalEnabled());
}

void TAlleleOptionDlg::ApplyAdditional()
{
    m_additionalPanel->setVisible(g_additionalShown);
    m_additional->setText(g_additionalShown ? "<<" : ">>");
}

void TAlleleOptionDlg::accept()
{
    // Needed even if nothing was toggled, because edits in spin boxes and text fields have not
    // reached State yet.
    ReadControls();
    const int invalid = State.InvalidScore();
    if (invalid >= 0) {
        ShowMessage("Invalid float number!", "Error", En_MsgIcon::Warning);
        // The score fields live on the additional panel, so it is opened first; a hidden field
        // could not take the focus.
        if (!g_additionalShown) {
            g_additionalShown = true;
            ApplyAdditional();
        }
        QLineEdit *edit = invalid == 0 ? m_reject : invalid == 1 ? m_confirm : m_typical;
        edit->setFocus();
        edit->selectAll();
        // Returning without QDialog::accept keeps the dialog open with the bad text selected for
        // retyping. State already holds the new values, but nothing has been written to the
        // project.
        return;
    }
    QDialog::accept();
}

bool ShowAlleleCallOptions(St_ProjectSettings *settings, ClSampleArray *samples, int mode,
                           St_RecallAlleleOption *record, QWidget *parent)
{
    // Callers that don't need the scope may pass a null record; the dialog then starts from the
    // defaults, which cover all markers and dyes.
    St_RecallAlleleOption scratch;
    St_RecallAlleleOption &target = record ? *record : scratch;
    TAlleleOptionDlg dialog(settings, samples, mode, target, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The record is handed to the dialog as const and filled only here, so it keeps its contents
    // on Cancel.
    dialog.State.Apply(target);
    return true;
}
