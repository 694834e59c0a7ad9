/*
 * Edits the allele report settings in a modal dialog. The constructor builds the controls and
 * loads them from the caller's record and from FragConfig, UpdateStates derives the visible option
 * page and the enabled controls from what is ticked, and StoreSettings writes the controls back.
 * Storing happens when the dialog is accepted, through done, or straight away through the
 * save-as-default button. Column layouts are edited in copies held by the dialog, whereas the
 * three type symbols go to the global FragConfig and not to the record.
 */
#include "reports/ui/AlleleReportSettingDlg.h"

#include "editors/peakcolumns_qt/DlgPeakTableColumn.h"
#include "model/base/PeakRecords.h"

#include "reports/allele/AlleleReportDialogs.h"
#include "reports/ui/AlleleReportFrame.h"

#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog stores its results in the caller's settings, so that record has to outlive it.
TAlleleReportSettingDlg::TAlleleReportSettingDlg(QWidget *parent, St_AlleleReportSettings &settings)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle("Allele Report Settings");
    auto *grid = new QGridLayout(this);
    rgReportStyle = new QGroupBox("Report Style", this);
    auto *styleLayout = new QVBoxLayout(rgReportStyle);
    styles = new QButtonGroup(this);
    for (int k = 0; k < AlleleReportStyleCount; ++k) {
        auto *b = new QRadioButton(AlleleReportStyleNames[k], rgReportStyle);
        // The button's id is its index in the style name table, and the checked id is stored as
        // Style. The order of the names must therefore agree with the style values.
        styles->addButton(b, k);
        styleLayout->addWidget(b);
    }
    grpOrient = new QGroupBox("Orientation", this);
    auto *orient = new QHBoxLayout(grpOrient);
    rdHorizontal = new QRadioButton("Horizontal", grpOrient);
    rdVertical = new QRadioButton("Vertical", grpOrient);
    orient->addWidget(rdHorizontal);
    orient->addWidget(rdVertical);

    auto *options = new QWidget(this);
    auto *stack = new QStackedLayout(options);
    const auto check = [](QWidget *owner, QLayout *layout, const char *text) {
        auto *c = new QCheckBox(text, owner);
        layout->addWidget(c);
        return c;
    };
    grpFragOptions = new QGroupBox("Options", options);
    auto *frag = new QVBoxLayout(grpFragOptions);
    chkExtendDiploid = check(grpFragOptions, frag, "Extend Diploid Homozygous");
    chkShowAlleleName = check(grpFragOptions, frag, "Show Allele Name");
    chkShowAlleleSize = check(grpFragOptions, frag, "Show Size (0.1bps)");
    chkShowAlleleHeight = check(grpFragOptions, frag, "Show Height");
    chkShowAlleleArea = check(grpFragOptions, frag, "Show Area");
    chkShowDisabledSize = check(grpFragOptions, frag, "Show Disabled Size Std Peaks");
    // Never shown, yet still loaded and stored like the others, so the setting keeps its value
    // when the dialog is accepted.
    chkShowDisabledSize->hide();
    grpAFLPOptions = new QGroupBox("Options", options);
    auto *aflp = new QVBoxLayout(grpAFLPOptions);
    chkAbideByPanel = check(grpAFLPOptions, aflp, "Abide By Panel");
    chkShowAFLPType = check(grpAFLPOptions, aflp, "Show Type Symbol");
    auto *symbols = new QFormLayout;
    edPositive = new QLineEdit(grpAFLPOptions);
    edNagetive = new QLineEdit(grpAFLPOptions);
    edSuspect = new QLineEdit(grpAFLPOptions);
    symbols->addRow("Positive:", edPositive);
    symbols->addRow("Negative:", edNagetive);
    symbols->addRow("Suspected:", edSuspect);
    aflp->addLayout(symbols);
    chkPeakIntensity = check(grpAFLPOptions, aflp, "Show Intensity");
    chkRawIntensity = check(grpAFLPOptions, aflp, "Raw");
    chkRawIntensity->setToolTip("Show Raw Data Intensities for Negative Sites");
    chkShowArea = check(grpAFLPOptions, aflp, "Show Peak Area");
    grpAlleleListOptions = new QGroupBox("Options", options);
    auto *list = new QVBoxLayout(grpAlleleListOptions);
    chkSizeRange = check(grpAlleleListOptions, list, "Size Range (bps)");
    auto *range = new QHBoxLayout;
    lbSizeFrom = new QLabel("From", grpAlleleListOptions);
    edSizeFrom = new QLineEdit("0", grpAlleleListOptions);
    lbSizeTo = new QLabel("to", grpAlleleListOptions);
    edSizeTo = new QLineEdit("500", grpAlleleListOptions);
    // A braced list in a range-based for needs one common element type, hence the casts to the
    // shared base class.
    for (QWidget *w : {static_cast<QWidget *>(lbSizeFrom), static_cast<QWidget *>(edSizeFrom),
                       static_cast<QWidget *>(lbSizeTo), static_cast<QWidget *>(edSizeTo)})
        range->addWidget(w);
    list->addLayout(range);
    chkPTAbideByPanel = check(grpAlleleListOptions, list, "Abide By Panel");
    chkPTGroupByMarker = check(grpAlleleListOptions, list, "Grouped by Markers");
    btnColumns = new QPushButton("Columns...", grpAlleleListOptions);
    list->addWidget(btnColumns);
    connect(btnColumns, &QPushButton::clicked, this, &TAlleleReportSettingDlg::ColumnsClick);
    // Working copies for ColumnsClick; the layouts in the record stay as they are until
    // StoreSettings copies these back. Both column pointers must be set before the dialog is
    // built.
    Columns = *settings.PeakTableColumns;
    GroupedColumns = *settings.GroupedPeakTableColumns;
    // The order in this list fixes the page numbers that UpdateStates relies on: 0 is the empty
    // page, 1 the fragment options, 2 the bin options and 3 the peak table options. A new page
    // belongs at the end, or the numbers there have to change as well.
    auto *none = new QWidget(options);
    for (QWidget *w : {static_cast<QWidget *>(none), static_cast<QWidget *>(grpFragOptions),
                       static_cast<QWidget *>(grpAFLPOptions), static_cast<QWidget *>(grpAlleleListOptions)})
        stack->addWidget(w);

    auto *shared = new QVBoxLayout;
    chkShowUncertainOnly = new QCheckBox("Show Only Uncertain Alleles", this);
    chkIsPossiblyTrueAllele = new QCheckBox("Show Rejected Low Score Alleles", this);
    chkHideExtraSampleName = new QCheckBox("Hide Extra Sample Names", this);
    for (QCheckBox *c : {chkShowUncertainOnly, chkIsPossiblyTrueAllele, chkHideExtraSampleName})
        shared->addWidget(c);
    btnSaveDefault = new QToolButton(this);
    btnSaveDefault->setText("Save as Default");
    btnSaveDefault->setToolTip("Save as Default");
    btnSaveDefault->setAutoRaise(true);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton("&Ok", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    grid->addWidget(rgReportStyle, 0, 0);
    grid->addWidget(options, 0, 1, 2, 1);
    grid->addWidget(grpOrient, 1, 0);
    grid->addLayout(shared, 2, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnSaveDefault);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    grid->addLayout(bottom, 3, 0, 1, 2);

    // A stored style outside the table, such as one equal to AlleleReportStyleCount, has no button
    // and comes back as null; the first style is then selected, so that checkedId has a valid id
    // to return.
    QAbstractButton *selected = styles->button(settings.Style);
    (selected ? selected : styles->button(0))->setChecked(true);
    (settings.Vertical ? rdVertical : rdHorizontal)->setChecked(true);
    chkAbideByPanel->setChecked(settings.AbideByPanel);
    chkShowAFLPType->setChecked(settings.ShowTypeSymbol);
    chkPeakIntensity->setChecked(settings.ShowIntensity);
    chkShowArea->setChecked(settings.ShowPeakArea);
    chkRawIntensity->setChecked(settings.ShowRawIntensity);
    chkExtendDiploid->setChecked(settings.AutoExtendDiploid);
    chkShowDisabledSize->setChecked(settings.ShowDisabledSizePeaks);
    chkShowAlleleName->setChecked(settings.ShowAlleleName);
    chkShowAlleleSize->setChecked(settings.ShowAlleleSize);
    chkShowAlleleHeight->setChecked(settings.ShowAlleleHeight);
    chkShowAlleleArea->setChecked(settings.ShowAlleleArea);
    chkPTAbideByPanel->setChecked(settings.PTAbideByPanel);
    chkPTGroupByMarker->setChecked(settings.PTGroupByMarker);
    chkSizeRange->setChecked(settings.UseSizeRange);
    // With no range in use the fields keep their initial 0 and 500, whatever bounds the record
    // holds. A record with 100 to 300 and the range switched off thus shows 0 and 500, and ticking
    // the box and accepting stores those.
    if (settings.UseSizeRange) {
        edSizeFrom->setText(QString::number(settings.SizeFrom));
        edSizeTo->setText(QString::number(settings.SizeTo));
    }
    // Unlike the plain flags above, these three are reached by dereferencing, so they must be set
    // before the dialog is built.
    chkShowUncertainOnly->setChecked(*settings.ShowUncertainOnly);
    chkIsPossiblyTrueAllele->setChecked(*settings.ShowRejected);
    chkHideExtraSampleName->setChecked(*settings.HideExtraSampleName);
    edPositive->setText(QString::fromStdString(FragConfig.PositiveSymbol));
    edNagetive->setText(QString::fromStdString(FragConfig.NegativeSymbol));
    edSuspect->setText(QString::fromStdString(FragConfig.SuspectedSymbol));

    // Connected after the controls have been loaded: UpdateStates uses m_stack, which is assigned
    // further down, and a toggle during loading would reach it too early. Choosing another style
    // toggles both the old and the new button, so UpdateStates can run twice; that does no harm,
    // as it derives everything afresh from the controls.
    for (QAbstractButton *b : styles->buttons())
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateStates(); });
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(rdVertical), static_cast<QAbstractButton *>(rdHorizontal),
                               static_cast<QAbstractButton *>(chkSizeRange), static_cast<QAbstractButton *>(chkShowAFLPType),
                               static_cast<QAbstractButton *>(chkPeakIntensity)})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateStates(); });
    connect(btnSaveDefault, &QToolButton::clicked, this, [this] { SaveDefaultClick(); });
    m_stack = stack;
    // Loading raised no updates, so the first page and the enabled states are set by this call.
    UpdateStates();
}

void TAlleleReportSettingDlg::UpdateStates()
{
    const int style = styles->checkedId();
    const St_ReportSettingRules rules = GetReportSettingRules(style, rdVertical->isChecked());
    // The first rule that holds wins, in the order fragment, bin, peak table. With just BinOptions
    // set the result is page 2, and with none of them the empty page 0.
    m_stack->setCurrentIndex(rules.FragmentOptions ? 1 : rules.BinOptions ? 2 : rules.PeakTableOptions ? 3 : 0);
    chkShowUncertainOnly->setEnabled(rules.UncertainOnlyEnabled);
    for (QWidget *w : {static_cast<QWidget *>(grpOrient), static_cast<QWidget *>(rdHorizontal),
                       static_cast<QWidget *>(rdVertical)})
        w->setEnabled(rules.OrientationEnabled);
    for (QCheckBox *c : {chkShowAlleleArea, chkShowAlleleHeight, chkShowAlleleSize, chkShowAlleleName})
        c->setEnabled(rules.AlleleAttributesEnabled);
    chkShowDisabledSize->setEnabled(rules.DisabledSizeEnabled);
    const bool range = chkSizeRange->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(lbSizeFrom), static_cast<QWidget *>(lbSizeTo),
                       static_cast<QWidget *>(edSizeFrom), static_cast<QWidget *>(edSizeTo)})
        w->setEnabled(range);
    // Disabling blocks input but keeps the content, and StoreSettings still saves the symbols and
    // the raw intensity tick while they are greyed out.
    for (QLineEdit *e : {edPositive, edNagetive, edSuspect})
        e->setEnabled(chkShowAFLPType->isChecked());
    chkRawIntensity->setEnabled(chkPeakIntensity->isChecked());
}

void TAlleleReportSettingDlg::StoreSettings()
{
    St_AlleleReportSettings &s = m_settings;
    s.Style = styles->checkedId();
    s.Vertical = !rdHorizontal->isChecked();
    s.AbideByPanel = chkAbideByPanel->isChecked();
    s.ShowTypeSymbol = chkShowAFLPType->isChecked();
    s.ShowIntensity = chkPeakIntensity->isChecked();
    s.ShowPeakArea = chkShowArea->isChecked();
    s.ShowRawIntensity = chkRawIntensity->isChecked();
    s.AutoExtendDiploid = chkExtendDiploid->isChecked();
    s.ShowDisabledSizePeaks = chkShowDisabledSize->isChecked();
    s.ShowAlleleName = chkShowAlleleName->isChecked();
    s.ShowAlleleSize = chkShowAlleleSize->isChecked();
    s.ShowAlleleHeight = chkShowAlleleHeight->isChecked();
    s.ShowAlleleArea = chkShowAlleleArea->isChecked();
    s.PTAbideByPanel = chkPTAbideByPanel->isChecked();
    s.PTGroupByMarker = chkPTGroupByMarker->isChecked();
    s.UseSizeRange = chkSizeRange->isChecked();
    // Bounds are taken over while the range is in use; otherwise the record keeps its earlier
    // ones.
    if (s.UseSizeRange) {
        // Text that does not parse leaves the old bound in place. On the way through done both
        // fields have already been checked, so the fallback matters for SaveDefaultClick, which
        // stores without that check: with SizeFrom at 100 and unreadable text in the field, 100
        // remains.
        s.SizeFrom = ParseSizeRangeField(edSizeFrom->text().toStdString()).value_or(s.SizeFrom);
        s.SizeTo = ParseSizeRangeField(edSizeTo->text().toStdString()).value_or(s.SizeTo);
    }
    *s.PeakTableColumns = Columns;
    *s.GroupedPeakTableColumns = GroupedColumns;
    *s.ShowUncertainOnly = chkShowUncertainOnly->isChecked();
    *s.ShowRejected = chkIsPossiblyTrueAllele->isChecked();
    *s.HideExtraSampleName = chkHideExtraSampleName->isChecked();
    // These belong to the global configuration, so other users of FragConfig see the new symbols
    // as soon as they are stored.
    FragConfig.PositiveSymbol = edPositive->text().toStdString();
    FragConfig.NegativeSymbol = edNagetive->text().toStdString();
    FragConfig.SuspectedSymbol = edSuspect->text().toStdString();
}

// QDialog's accept ends up here, which makes this the place to check the input before the window
// closes. Returning without calling the base keeps the dialog open, with the focus on the first
// size field that does not parse.
void TAlleleReportSettingDlg::done(int result)
{
    for (QLineEdit *edit : {edSizeFrom, edSizeTo})
        if (!ParseSizeRangeField(edit->text().toStdString())) {
            ShowMessage(SizeRangeErrorText, "Value Error", En_MsgIcon::Warning);
            edit->setFocus();
            return;
        }
    if (result == QDialog::Accepted)
        StoreSettings();
    QDialog::done(result);
}

void TAlleleReportSettingDlg::SaveDefaultClick()
{
    // The controls are stored first, because StoreAsDefaults works on the record and would
    // otherwise save the values from before the edits. The record and FragConfig are therefore
    // already updated while the dialog is still open.
    StoreSettings();
    m_settings.StoreAsDefaults();
    ShowMessage("Report settings have been saved!", "Plexotrace", En_MsgIcon::Warning);
}

bool EditAlleleReportSettings(QWidget *parent, St_AlleleReportSettings &settings)
{
    TAlleleReportSettingDlg dialog(parent, settings);
    // When exec returns Accepted, done has already written the controls into settings, so the
    // caller can use them at once.
    return dialog.exec() == QDialog::Accepted;
}

void TAlleleReportSettingDlg::ColumnsClick()
{
    std::vector<std::string> titles;
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    // The choice follows the box as it is ticked now, not the stored setting: after ticking the
    // grouping, this button edits GroupedColumns even though nothing has been saved yet.
    ShowPeakTableColumnDialog(titles, chkPTGroupByMarker->isChecked() ? GroupedColumns : Columns, this);
}
