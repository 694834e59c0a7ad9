/*
 * Builds the tabbed settings dialog in code, fills it from FragConfig and writes it back on OK.
 * The constructor creates the widgets, and LoadPreferences turns FragConfig into a
 * St_PreferencesForm that Fill() puts on screen. On OK, done() takes the opposite way: Read()
 * collects the form, StorePreferences puts it into FragConfig and SaveConfig writes the store. The
 * hidden tab and the hidden check box take part in both directions, so their stored values survive
 * an OK. The last open tab is remembered apart from the form, by the destructor.
 */
#include "app/dialogs_qt/Preferences.h"

#include "app/dialogs/PreferencesModel.h"
#include "editors/sample_qt/AdjustChannelDialog.h"
#include "settings/FragConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The widgets hold the edited state; there is no working copy of the settings beside them.
// FragConfig keeps its old preference values until done() sees Accepted, so Cancel has nothing to
// undo. Adding a setting takes a widget, a line in Fill() and a line in Read().
class TFrmBXPreference : public QDialog {
public:
    // The order matters: pages first, then Fill(), then the connections, then one Follow(), and at
    // last the opening tab and the size. Tabs are numbered by the order of their addTab calls, and
    // the page constants and the visible array below rely on that.
    explicit TFrmBXPreference(QWidget *parent) : QDialog(parent)
    {
        setObjectName("TFrmBXPreference");
        setWindowTitle("Preferences");
        auto *layout = new QVBoxLayout(this);
        tabPerference = new QTabWidget(this);
        tabPerference->setObjectName("tabPerference");
        layout->addWidget(tabPerference);

        // "Start up Settings"
        auto *startup = new QWidget;
        auto *s = new QVBoxLayout(startup);
        chkShowGelImage = Check(s, "chkShowGelImage", "Show Gel Image");
        chkShowNavigator = Check(s, "chkShowNavigator", "Show Navigator");
        chkShowReport = Check(s, "chkShowReport", "Show Report");
        auto *method = new QGroupBox("Run Method", startup);
        method->setObjectName("rgRunMethord");
        // Both radio buttons have the group box as parent, which makes them exclude each other.
        // Fill() therefore checks just one and lets Qt clear the other.
        auto *m = new QVBoxLayout(method);
        rdoClassic = new QRadioButton("Classic", method);
        rdoWizard = new QRadioButton("Wizard", method);
        m->addWidget(rdoClassic);
        m->addWidget(rdoWizard);
        s->addWidget(method);
        s->addStretch();
        s->addWidget(new QLabel("*The above settings take effect only at start up"));
        tabPerference->addTab(startup, "Start up Settings");

        // "Display Settings"
        auto *view = new QWidget;
        auto *v = new QGridLayout(view);
        chkMaxOpenChart = new QCheckBox("Max # of Open Charts:", view);
        chkMaxOpenChart->setObjectName("chkMaxOpenChart");
        // Spin() sets no parent; the widget gets one when the grid, already installed on the page,
        // takes it. The same holds for the labels created without a parent.
        cseMaxOpenChart = Spin("cseMaxOpenChart", 1, 96);
        v->addWidget(chkMaxOpenChart, 0, 0);
        v->addWidget(cseMaxOpenChart, 0, 1);
        cseMaxChartNumber = Spin("cseMaxChartNumber", 1, 8);
        v->addWidget(new QLabel("Max Chart # in Page:"), 1, 0);
        v->addWidget(cseMaxChartNumber, 1, 1);
        cseMaxLabelLayer = Spin("cseMaxLabelLayer", 1, 10);
        v->addWidget(new QLabel("Max Allele Label Layers:"), 2, 0);
        v->addWidget(cseMaxLabelLayer, 2, 1);
        spnDecimalPrecision = Spin("spnDecimalPrecision", 0, 2);
        v->addWidget(new QLabel("Decimal Precision:"), 3, 0);
        v->addWidget(spnDecimalPrecision, 3, 1);
        auto *checks = new QVBoxLayout;
        chkMarkOffAlleleOL = Check(checks, "chkMarkOffAlleleOL", "Mark Off-Allele as 'OL'");
        chkUseSizeForLabel = Check(checks, "chkUseSizeForLabel", "Use Size String for Label");
        chkLargerFont = Check(checks, "chkLargerFont", "Larger Font");
        chkIsGelGray = Check(checks, "chkIsGelGray", "Gray for Single Dye");
        chkIsGelBackWhite = Check(checks, "chkIsGelBackWhite", "Background in White");
        chkIsGelBackWhite->setToolTip("Deselect to show background in black");
        // The check boxes in this inner layout have no parent until now, because the layout itself
        // was not yet on a widget. Adding it to the grid hands them to the page. It takes column 2
        // beside rows 0 to 3; the "Peak Label" group then spans the three columns in row 4.
        v->addLayout(checks, 0, 2, 4, 1);
        auto *label = new QGroupBox("Peak Label", view);
        auto *l = new QGridLayout(label);
        cbPeakLabelSize = new QCheckBox("Size", label);
        cbPeakLabelHeight = new QCheckBox("Height", label);
        cbPeakLabelArea = new QCheckBox("Area", label);
        cbPeakLabelScore = new QCheckBox("Score", label);
        cbPeakLabelSize->setObjectName("cbPeakLabelSize");
        cbPeakLabelHeight->setObjectName("cbPeakLabelHeight");
        cbPeakLabelArea->setObjectName("cbPeakLabelArea");
        cbPeakLabelScore->setObjectName("cbPeakLabelScore");
        l->addWidget(cbPeakLabelSize, 0, 0);
        l->addWidget(cbPeakLabelHeight, 0, 1);
        l->addWidget(cbPeakLabelArea, 0, 2);
        l->addWidget(cbPeakLabelScore, 0, 3);
        l->addWidget(new QLabel("Position:"), 1, 0);
        cbPeakLabelPosition = new QComboBox(label);
        cbPeakLabelPosition->setObjectName("cbPeakLabelPosition");
        // The index of an item is the stored value, so reordering PeakLabelPositionItems would
        // change the meaning of saved settings.
        for (const char *item : PeakLabelPositionItems)
            cbPeakLabelPosition->addItem(item);
        l->addWidget(cbPeakLabelPosition, 1, 1, 1, 3);
        v->addWidget(label, 4, 0, 1, 3);
        tabPerference->addTab(view, "Display Settings");

        // "Forensic", whose tab stays hidden
        auto *forensic = new QWidget;
        auto *f = new QFormLayout(forensic);
        edLadderID = Edit(f, "edLadderID", "Ladder Identifier:");
        edPCID = Edit(f, "edPCID", "Positive Control Identifier:");
        edNCID = Edit(f, "edNCID", "Negative Control Identifier:");
        chkShowLadderSample = new QCheckBox("Show Ladder Samples in Report", forensic);
        chkShowControlSample = new QCheckBox("Show Control Samples in Report", forensic);
        f->addRow(chkShowLadderSample);
        f->addRow(chkShowControlSample);
        tabPerference->addTab(forensic, "Forensic");
        // The tab is hidden rather than left out, so the pages after it keep their indexes:
        // "Others" stays at 3. Its widgets exist as well, which Fill() and Read() need since they
        // use them without a check.
        tabPerference->setTabVisible(ForensicPreferencePage, false);

        // "Others"
        auto *others = new QWidget;
        auto *o = new QVBoxLayout(others);
        chkAutoSortReport = Check(o, "chkAutoSortReport", "Automatically Re-Sort Report");
        chkAutoScrollToAllele = Check(o, "chkAutoScrollToAllele",
                                      "Automatically Scroll Chart to Alleles When Selected in Report");
        chkBrowseReportByArrow = Check(o, "chkBrowseReportByArrow", "Browse Report by Arrow Keys");
        // Hidden and disabled, yet still set by Fill() and read by Read(): an OK writes back the
        // stored value instead of a default.
        chkBrowseReportByArrow->setVisible(false);
        chkBrowseReportByArrow->setEnabled(false);
        chkShowDiabledSampleInReport = Check(o, "chkShowDiabledSampleInReport", "Show Disabled Samples in Report");
        chkSampleGrouping = Check(o, "chkSampleGrouping", "Enable Sample Grouping");
        chkEuroDateFormat = Check(o, "chkEuroDateFormat", "Apply International Date Format");
        chkMutipleChartBroweReport = Check(o, "chkMutipleChartBroweReport", "Open Mutiple Charts When Browsing Report");
        btnChannels = new QPushButton("Channels...", others);
        btnChannels->setObjectName("btnChannels");
        btnChannels->setToolTip("Set Channel Colors");
        // Opens over this dialog as its own window. Channel colours are no part of the form, so OK
        // here passes none of them on.
        connect(btnChannels, &QPushButton::clicked, this, [this] { ShowAdjustChannelDialog(this); });
        o->addWidget(btnChannels, 0, Qt::AlignLeft);
        o->addStretch();
        tabPerference->addTab(others, "Others");

        auto *buttons = new QDialogButtonBox(this);
        QPushButton *ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
        ok->setObjectName("BitBtn1");
        ok->setDefault(true);
        buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // Runs before the toggled signals are connected, so setting the boxes does not call
        // Follow() half way through the filling.
        Fill(LoadPreferences(FragConfig));
        connect(chkMaxOpenChart, &QCheckBox::toggled, this, [this] { Follow(); });
        connect(chkIsGelGray, &QCheckBox::toggled, this, [this] { Follow(); });
        // Needed even after Fill(): toggled fires on a change alone, so a box that starts
        // unchecked and stays so would leave its dependent widget enabled.
        Follow();
        // One entry per tab, in tab order; the false at index 2 belongs to the hidden "Forensic"
        // tab and has to change together with the setTabVisible call. OpeningPreferencePage gets
        // it to pick a tab from the remembered one.
        const bool visible[PreferencePageCount] = {true, true, false, true};
        tabPerference->setCurrentIndex(OpeningPreferencePage(FragConfig, visible));
        // Comes last, since the size hint has to cover the finished pages; the dialog cannot be
        // resized afterwards.
        setFixedSize(sizeHint());
    }

    // Runs after OK and Cancel alike, so the tab is remembered even when the values are dropped.
    // The child widgets are destroyed later, by the QWidget destructor, so the tab widget can
    // still be asked here.
    ~TFrmBXPreference() override { FragConfig.PreferenceDialogPage = tabPerference->currentIndex(); }

    // Both accept() and reject() end here, as do Escape and the window's close button through
    // reject(), which makes it the one place to save. Storing comes before QDialog::done, so
    // FragConfig is up to date when exec() returns.
    void done(int result) override
    {
        if (result == QDialog::Accepted) {
            // FragConfig has to take the new values first, because SaveConfig writes what the
            // store holds.
            StorePreferences(Read(), FragConfig);
            FragConfig.SaveConfig();
        }
        QDialog::done(result);
    }

    // Plain pointers to widgets that belong to their Qt parents and go with the dialog; nothing
    // here deletes them. The constructor must set each one before Fill() runs.
    QTabWidget *tabPerference;
    QCheckBox *chkShowGelImage, *chkShowNavigator, *chkShowReport;
    QRadioButton *rdoClassic, *rdoWizard;
    QCheckBox *chkMaxOpenChart;
    QSpinBox *cseMaxOpenChart, *cseMaxChartNumber, *cseMaxLabelLayer, *spnDecimalPrecision;
    QCheckBox *chkMarkOffAlleleOL, *chkUseSizeForLabel, *chkLargerFont, *chkIsGelGray, *chkIsGelBackWhite;
    QCheckBox *cbPeakLabelSize, *cbPeakLabelHeight, *cbPeakLabelArea, *cbPeakLabelScore;
    QComboBox *cbPeakLabelPosition;
    QLineEdit *edLadderID, *edPCID, *edNCID;
    QCheckBox *chkShowLadderSample, *chkShowControlSample;
    QCheckBox *chkAutoSortReport, *chkAutoScrollToAllele, *chkBrowseReportByArrow, *chkShowDiabledSampleInReport,
        *chkSampleGrouping, *chkEuroDateFormat, *chkMutipleChartBroweReport;
    QPushButton *btnChannels;

private:
    // The new box has no parent of its own; the layout hands it to its widget, at once or when the
    // layout is installed. The name becomes the object name, by which a box can be found.
    QCheckBox *Check(QBoxLayout *layout, const char *name, const char *caption)
    {
        auto *box = new QCheckBox(caption);
        box->setObjectName(name);
        layout->addWidget(box);
        return box;
    }
    // The caller must put the result into a layout, or nobody owns it. The range also limits later
    // setValue calls, so what Read() returns lies within it.
    QSpinBox *Spin(const char *name, int minimum, int maximum)
    {
        auto *spin = new QSpinBox;
        spin->setObjectName(name);
        spin->setRange(minimum, maximum);
        return spin;
    }
    // addRow makes the caption label itself and ties it to the field as its buddy.
    QLineEdit *Edit(QFormLayout *layout, const char *name, const char *caption)
    {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        layout->addRow(caption, edit);
        return edit;
    }

    // Changes only whether the dependent widgets can be used, not their values. With the chart
    // limit off and 12 in the spin box, Read() still returns 12 along with MaxOpenChartLimited
    // false, so the number is there when the limit is switched on again.
    void Follow()
    {
        cseMaxOpenChart->setEnabled(chkMaxOpenChart->isChecked());
        chkIsGelBackWhite->setEnabled(chkIsGelGray->isChecked());
    }

    // The counterpart of Read(): a field missing there would be stored with the default of
    // St_PreferencesForm on OK, and a field missing here would be stored as the widget's initial
    // state.
    void Fill(const St_PreferencesForm &p)
    {
        chkShowGelImage->setChecked(p.ShowGelImage);
        chkShowNavigator->setChecked(p.ShowNavigator);
        chkShowReport->setChecked(p.ShowReport);
        (p.RunMethod == 0 ? rdoClassic : rdoWizard)->setChecked(true);
        chkMaxOpenChart->setChecked(p.MaxOpenChartLimited);
        // setValue clamps to the range given to Spin(): a stored 0 shows as 1 and a stored 200 as
        // 96, and OK then saves the clamped number. The three spin boxes below do the same with
        // their own ranges.
        cseMaxOpenChart->setValue(p.MaxOpenChart);
        cseMaxChartNumber->setValue(p.MaxChartInPage);
        cseMaxLabelLayer->setValue(p.MaxAlleleLabelLayer);
        spnDecimalPrecision->setValue(p.DecimalPrecision);
        chkMarkOffAlleleOL->setChecked(p.MarkOffAlleleOL);
        chkUseSizeForLabel->setChecked(p.UseSizeForLabel);
        chkLargerFont->setChecked(p.LargerFont);
        cbPeakLabelSize->setChecked(p.PeakLabelSize);
        cbPeakLabelHeight->setChecked(p.PeakLabelHeight);
        cbPeakLabelArea->setChecked(p.PeakLabelArea);
        cbPeakLabelScore->setChecked(p.PeakLabelScore);
        // Positions 0 to 2 select an item and others select none. A stored 5 gives index -1 and an
        // empty box, and Read() returns that -1 unless the user picks an item.
        cbPeakLabelPosition->setCurrentIndex(p.PeakLabelPosition >= 0 && p.PeakLabelPosition < 3 ? p.PeakLabelPosition
                                                                                                  : -1);
        chkIsGelGray->setChecked(p.GelGray);
        chkIsGelBackWhite->setChecked(p.GelBackWhite);
        edLadderID->setText(QString::fromStdString(p.LadderId));
        edPCID->setText(QString::fromStdString(p.PcId));
        edNCID->setText(QString::fromStdString(p.NcId));
        chkShowLadderSample->setChecked(p.ShowLadderSamples);
        chkShowControlSample->setChecked(p.ShowControlSamples);
        chkAutoSortReport->setChecked(p.AutoSortReport);
        chkAutoScrollToAllele->setChecked(p.AutoScrollToAllele);
        chkBrowseReportByArrow->setChecked(p.BrowseByArrow);
        chkShowDiabledSampleInReport->setChecked(p.ShowDisabledInReport);
        chkSampleGrouping->setChecked(p.SampleGrouping);
        chkEuroDateFormat->setChecked(p.EuroDateFormat);
        chkMutipleChartBroweReport->setChecked(p.MultipleChartBrowse);
    }

    // Takes the values from disabled and hidden widgets too, so the form is complete whatever the
    // user could reach.
    St_PreferencesForm Read() const
    {
        St_PreferencesForm p;
        p.ShowGelImage = chkShowGelImage->isChecked();
        p.ShowNavigator = chkShowNavigator->isChecked();
        p.ShowReport = chkShowReport->isChecked();
        // Only 0 or 1 comes back. Fill() checks Wizard for a RunMethod other than 0, so a stored 2
        // turns into 1 after OK.
        p.RunMethod = rdoClassic->isChecked() ? 0 : 1;
        p.MaxOpenChartLimited = chkMaxOpenChart->isChecked();
        p.MaxOpenChart = cseMaxOpenChart->value();
        p.MaxChartInPage = cseMaxChartNumber->value();
        p.MaxAlleleLabelLayer = cseMaxLabelLayer->value();
        p.DecimalPrecision = spnDecimalPrecision->value();
        p.MarkOffAlleleOL = chkMarkOffAlleleOL->isChecked();
        p.UseSizeForLabel = chkUseSizeForLabel->isChecked();
        p.LargerFont = chkLargerFont->isChecked();
        p.PeakLabelSize = cbPeakLabelSize->isChecked();
        p.PeakLabelHeight = cbPeakLabelHeight->isChecked();
        p.PeakLabelArea = cbPeakLabelArea->isChecked();
        p.PeakLabelScore = cbPeakLabelScore->isChecked();
        p.PeakLabelPosition = cbPeakLabelPosition->currentIndex();
        p.GelGray = chkIsGelGray->isChecked();
        p.GelBackWhite = chkIsGelBackWhite->isChecked();
        p.LadderId = edLadderID->text().toStdString();
        p.PcId = edPCID->text().toStdString();
        p.NcId = edNCID->text().toStdString();
        p.ShowLadderSamples = chkShowLadderSample->isChecked();
        p.ShowControlSamples = chkShowControlSample->isChecked();
        p.AutoSortReport = chkAutoSortReport->isChecked();
        p.AutoScrollToAllele = chkAutoScrollToAllele->isChecked();
        p.BrowseByArrow = chkBrowseReportByArrow->isChecked();
        p.ShowDisabledInReport = chkShowDiabledSampleInReport->isChecked();
        p.SampleGrouping = chkSampleGrouping->isChecked();
        p.EuroDateFormat = chkEuroDateFormat->isChecked();
        p.MultipleChartBrowse = chkMutipleChartBroweReport->isChecked();
        return p;
    }
};

} // namespace

// When exec() returns, done() has already stored and saved the values, so the caller just learns
// whether something may have changed. Leaving the function destroys the dialog, which records the
// open tab.
bool ShowPreferences(QWidget *parent)
{
    TFrmBXPreference dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
