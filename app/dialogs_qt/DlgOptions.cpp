/*
 * Builds and runs the three-page run options dialog, either as a wizard with Back and Next or as a
 * settings window with tabs. Handlers that change the model go through Act(), which copies the
 * widgets into m_model.Form, lets the model work on it and then writes the form back together with
 * the enabled and visible states. The model decides on page changes, refusals and acceptance; the
 * code here shows the outcome and puts the focus on a refused field. All three pages must exist
 * before the first WriteWidgets(), because it touches widgets on each of them.
 */
#include "app/dialogs_qt/DlgOptions.h"

#include "app/dialogs_qt/DlgOptionsForm.h"
#include "app/project/Project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The range also limits what survives a round trip: setValue() clamps, so an AlleleStart of 1200
// written to the 0 to 999 box shows as 999, and the next ReadWidgets() puts 999 into the form.
QSpinBox *MakeSpin(const char *name, int minimum, int maximum, int step = 1)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

// The caption and name alone do not tie a box to the form. Each box needs a line in ReadWidgets()
// and one in WriteWidgets(), or its state is not stored or not shown.
QCheckBox *MakeCheck(const char *name, const char *caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

// The button has no parent yet. The caller has to add it to a layout of the page, whose widget
// then owns it.
QToolButton *MakeTool(const char *name, const char *text, const char *hint)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

// An index outside the list becomes -1, which leaves the box blank: with three items, 2 is
// selected but 3 gives -1. The explicit -1 is needed because a combo box selects its first item by
// itself when it is filled from empty.
void Fill(QComboBox *box, const std::vector<std::string> &items, int index)
{
    box->clear();
    for (const std::string &item : items)
        box->addItem(QString::fromStdString(item));
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

TDlgOptions::TDlgOptions(ClProject *project, QWidget *parent) : QDialog(parent), m_model(project)
{
    setObjectName("TDlgOptions");
    auto *layout = new QVBoxLayout(this);

    pnlTitle = new QFrame(this);
    pnlTitle->setObjectName("pnlTitle");
    // A plain child widget does not paint its own background by default, so without this the white
    // set in the palette would not show.
    pnlTitle->setAutoFillBackground(true);
    QPalette palette = pnlTitle->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pnlTitle->setPalette(palette);
    auto *title = new QVBoxLayout(pnlTitle);
    lblTitle = new QLabel(pnlTitle);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblTitle->setFont(bold);
    lblDetail = new QLabel(pnlTitle);
    title->addWidget(lblTitle);
    title->addWidget(lblDetail);
    layout->addWidget(pnlTitle);

    pagStep = new QTabBar(this);
    pagStep->setObjectName("pagStep");
    pagStep->addTab("Template");
    pagStep->addTab("Data Process");
    pagStep->addTab("Additional");
    layout->addWidget(pagStep);

    pages = new QStackedWidget(this);
    // The order here defines the page numbers: 0 template, 1 data process, 2 additional. The tabs
    // above must keep the same order, and the Next handler and ShowPage() both test for 2 as the
    // last page.
    pages->addWidget(MakeTemplatePage());
    pages->addWidget(MakeDataPage());
    pages->addWidget(MakeAdditionalPage());
    layout->addWidget(pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnBack = new QPushButton("< &Back", this);
    btnBack->setObjectName("btnBack");
    btnNext = new QPushButton("Ne&xt >", this);
    btnNext->setObjectName("btnNext");
    btnWizardCancel = new QPushButton("Cancel", this);
    btnWizardCancel->setObjectName("btnWizardCancel");
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    // A push button in a dialog is an auto-default button unless told otherwise. Switching that
    // off keeps Enter in an edit field from pressing one of these five and moving on or closing
    // the dialog.
    for (QPushButton *button : {btnBack, btnNext, btnWizardCancel, btnOk, btnCancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { Act([this] { m_model.Back(); }); });
    // On the last page this button works as OK. It calls done() directly instead of wrapping it in
    // Act(), because done() runs its own Act() around the model's Accept().
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (m_model.CurrentPage == 2) {
            done(QDialog::Accepted);
            return;
        }
        // A refused step leaves the reason in m_model.Focus, which FocusRefused() reads before
        // anything resets it.
        Act([this] {
            if (!m_model.Next())
                FocusRefused();
        });
    });
    // reject() ends in the overridden done() with a result other than Accepted, so cancelling
    // closes the dialog without asking the model.
    connect(btnWizardCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // tabBarClicked comes from mouse presses only, so the setCurrentIndex() in ShowPage() cannot
    // start another Act(). Qt reports -1 for a press beside the tabs, and that value reaches the
    // model as well.
    connect(pagStep, &QTabBar::tabBarClicked, this, [this](int page) { Act([this, page] { m_model.ShowPage(page); }); });

    // The first fill must come from the model. A ReadWidgets() before it would overwrite the form
    // with the blank state of the new widgets.
    WriteWidgets();
    SetWizardMode(true);
}

QWidget *TDlgOptions::MakeTemplatePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // Both radio buttons have the page as parent, which makes them exclude each other. That is why
    // ReadWidgets() looks at rdoDefault alone and WriteWidgets() checks just one of the two.
    rdoDefault = new QRadioButton("Use last template", page);
    rdoDefault->setObjectName("rdoDefault");
    rdoTemplate = new QRadioButton("Select an existing template or create one", page);
    rdoTemplate->setObjectName("rdoTemplate");
    lstTemplate = new QListWidget(page);
    lstTemplate->setObjectName("lstTemplate");
    lstTemplate->setViewMode(QListView::ListMode);
    // An item view receives its mouse events on the viewport, so the filter has to sit there and
    // not on the list itself. eventFilter() uses it to notice presses on the empty area.
    lstTemplate->viewport()->installEventFilter(this);
    grid->addWidget(rdoDefault, 0, 0, 1, 2);
    grid->addWidget(rdoTemplate, 1, 0, 1, 2);
    grid->addWidget(lstTemplate, 2, 0, 6, 1);

    auto *form = new QFormLayout;
    edtTemplateName = new QLineEdit(page);
    edtTemplateName->setObjectName("edtTemplateName");
    form->addRow("Template Name:", edtTemplateName);
    // Adds one captioned line to the form and stores the new combo box in the member passed by
    // reference. A null tool leaves out that button, as for the colour and analysis type rows.
    const auto row = [&](QComboBox *&box, const char *name, const char *caption, QToolButton *tool1,
                         QToolButton *tool2) {
        box = new QComboBox(page);
        box->setObjectName(name);
        box->setMinimumContentsLength(16);
        auto *line = new QHBoxLayout;
        line->addWidget(box, 1);
        if (tool1)
            line->addWidget(tool1);
        if (tool2)
            line->addWidget(tool2);
        form->addRow(caption, line);
    };
    btnPanelManager = MakeTool("btnPanelManager", "...", "Panel Editor");
    spbImportPanel = MakeTool("spbImportPanel", "+", "Import A Panel");
    btnSizeStd = MakeTool("btnSizeStd", "...", "Size Template Editor");
    // Choosing a panel, size standard or colour has no handler of its own. The choice stays in the
    // combo box until the next Act() reads it.
    row(cboPanel, "cboPanel", "Panel:", btnPanelManager, spbImportPanel);
    row(cboSizeStd, "cboSizeStd", "Size Standard:", btnSizeStd, nullptr);
    row(cboStdColor, "cboStdColor", "Standard Color:", nullptr, nullptr);
    row(cboAnalysisType, "cboAnalysisType", "Analysis Type:", nullptr, nullptr);
    // Filled in the order of StandardColorNames, so the combo position is also the index into that
    // array.
    for (const char *name : StandardColorNames)
        cboStdColor->addItem(name);
    // The positions are those understood by AnalysisTypeFromCombo(), not analysis type values. The
    // handler below passes the same kind of position to ChangeAnalysisType().
    for (int position = 0; position < 7; ++position)
        cboAnalysisType->addItem(QString::fromStdString(GetAnalysisTypeName(AnalysisTypeFromCombo(position))));
    grid->addLayout(form, 2, 1);
    auto *save = new QHBoxLayout;
    btnSaveTemplate = new QPushButton("Save", page);
    btnSaveTemplate->setObjectName("btnSaveTemplate");
    btnDelete = new QPushButton("Delete", page);
    btnDelete->setObjectName("btnDelete");
    save->addStretch();
    save->addWidget(btnSaveTemplate);
    save->addWidget(btnDelete);
    grid->addLayout(save, 3, 1);
    grid->setRowStretch(7, 1);

    connect(rdoDefault, &QRadioButton::clicked, this, [this] { Act([this] { m_model.UseLastTemplate(); }); });
    connect(rdoTemplate, &QRadioButton::clicked, this, [this] {
        Act([this] { m_model.ClickTemplateList(m_model.SelectedTemplate); });
    });
    // Needed beside currentItemChanged because clicking the row that is already current changes
    // nothing, yet should still reach the model. The position is copied out first, since
    // WriteWidgets() may rebuild the list and delete the item.
    connect(lstTemplate, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int position = item->data(Qt::UserRole).toInt();
        Act([this, position] { m_model.ClickTemplateList(position); });
    });
    // Covers moves with the keyboard. WriteWidgets() also triggers this signal when it clears the
    // list or sets the row; without the m_writing test that would start a second Act() in the
    // middle of the write. The item is null when no row is current.
    connect(lstTemplate, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (m_writing || !item)
            return;
        const int position = item->data(Qt::UserRole).toInt();
        Act([this, position] { m_model.ClickTemplateList(position); });
    });
    connect(btnSaveTemplate, &QPushButton::clicked, this, [this] {
        Act([this] {
            if (!m_model.SaveTemplate())
                FocusRefused();
        });
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Act([this] { m_model.DeleteSelectedTemplate(); }); });
    // activated fires on a user's choice but not on setCurrentIndex(), so WriteWidgets() does not
    // set it off. By the time the model is called, ReadWidgets() has already stored the new
    // position in Form.TypeIndex.
    connect(cboAnalysisType, &QComboBox::activated, this, [this](int position) {
        Act([this, position] { m_model.ChangeAnalysisType(position, true); });
    });
    // The tool runs before Act(), so the widgets are read after it has returned, and a false
    // result leaves form and widgets untouched. Capturing name by reference is fine because Act()
    // runs the action before it returns.
    connect(btnPanelManager, &QToolButton::clicked, this, [this] {
        std::string name;
        if (RunOptionsTools().ChoosePanel && RunOptionsTools().ChoosePanel(m_model.Project, name))
            Act([this, &name] { m_model.RefillPanels(name); });
    });
    connect(spbImportPanel, &QToolButton::clicked, this, [this] {
        std::string name;
        if (RunOptionsTools().ImportPanel && RunOptionsTools().ImportPanel(name))
            Act([this, &name] { m_model.RefillPanels(name); });
    });
    connect(btnSizeStd, &QToolButton::clicked, this, [this] {
        std::string name;
        if (RunOptionsTools().ChooseSizeStandard && RunOptionsTools().ChooseSizeStandard(m_model.Project, name))
            Act([this, &name] { m_model.RefillSizeStandards(name); });
    });
    return page;
}

// Builds the page with the raw data, size call and allele call groups. The spin boxes carry the
// limits for their form fields, and the labels kept as members are those that ApplyEnabling()
// greys together with their spin boxes.
QWidget *TDlgOptions::MakeDataPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    auto *raw = new QGroupBox(" Raw Data Analysis ", page);
    auto *r = new QGridLayout(raw);
    chkAutoStartEnd = MakeCheck("chkAutoStartEnd", "Auto Range (frame)");
    lblStart = new QLabel("Start:");
    lblEnd = new QLabel("End:");
    spnStart = MakeSpin("spnStart", 0, 60000);
    spnEnd = MakeSpin("spnEnd", 0, 60000);
    r->addWidget(chkAutoStartEnd, 0, 0, 1, 4);
    r->addWidget(lblStart, 1, 0);
    r->addWidget(spnStart, 1, 1);
    r->addWidget(lblEnd, 1, 2);
    r->addWidget(spnEnd, 1, 3);
    ckbDoSmooth = MakeCheck("ckbDoSmooth", "Smooth");
    ckbEnhancedSmooth = MakeCheck("ckbEnhancedSmooth", "Enhanced Smooth");
    ckbBaseline = MakeCheck("ckbBaseline", "Baseline Subtraction");
    ckbPullUp = MakeCheck("ckbPullUp", "Pull-up Correction");
    ckbSaturation = MakeCheck("ckbSaturation", "Peak Saturation");
    ckbSpike = MakeCheck("ckbSpike", "Spike Removal");
    r->addWidget(ckbDoSmooth, 2, 0, 1, 2);
    r->addWidget(ckbEnhancedSmooth, 2, 2, 1, 2);
    r->addWidget(ckbBaseline, 3, 0, 1, 2);
    r->addWidget(ckbPullUp, 3, 2, 1, 2);
    r->addWidget(ckbSaturation, 4, 0, 1, 2);
    r->addWidget(ckbSpike, 4, 2, 1, 2);
    spbRawDataCorrect = MakeTool("spbRawDataCorrect", "...", "Intensity Coefficients");
    // Shares row 0 with the check box that spans all four columns. Being added later, the button
    // lies on top at the right end and still receives its clicks.
    r->addWidget(spbRawDataCorrect, 0, 3, Qt::AlignRight);
    layout->addWidget(raw, 0, 0);

    auto *size = new QGroupBox(" Size Call ", page);
    auto *s = new QVBoxLayout(size);
    // These two exclude each other through their common parent, the group box. ReadWidgets()
    // stores Cubic Spline as 1 and anything else as 0.
    rdoLocalSouthern = new QRadioButton("Local Southern", size);
    rdoLocalSouthern->setObjectName("rdoLocalSouthern");
    rdoCubicSpline = new QRadioButton("Cubic Spline", size);
    rdoCubicSpline->setObjectName("rdoCubicSpline");
    s->addWidget(rdoLocalSouthern);
    s->addWidget(rdoCubicSpline);
    s->addStretch();
    layout->addWidget(size, 1, 0);

    grpAlleleCall = new QGroupBox(" Allele Call ", page);
    auto *a = new QGridLayout(grpAlleleCall);
    a->addWidget(new QLabel("Peak Detection Threshold:"), 0, 0, 1, 4);
    spnIntensity = MakeSpin("spnIntensity", 1, 32767, 10);
    spnPercentage = MakeSpin("spnPercentage", 0, 100);
    spnLocalPercentage = MakeSpin("spnLocalPercentage", 0, 100);
    a->addWidget(new QLabel("Intensity >"), 1, 0);
    a->addWidget(spnIntensity, 1, 1);
    a->addWidget(new QLabel("Percentage >"), 2, 0);
    a->addWidget(spnPercentage, 2, 1);
    a->addWidget(new QLabel("Max"), 2, 2);
    a->addWidget(new QLabel("Local Region % > "), 3, 0);
    a->addWidget(spnLocalPercentage, 3, 1);
    a->addWidget(new QLabel("Local Max"), 3, 2);
    chkAlleleRange = MakeCheck("chkAlleleRange", "Auto Range (bps)");
    lblAlleleStart = new QLabel("Start:");
    lblAlleleEnd = new QLabel("End:");
    spnAlleleStart = MakeSpin("spnAlleleStart", 0, 999);
    spnAlleleEnd = MakeSpin("spnAlleleEnd", 1, 2000);
    a->addWidget(chkAlleleRange, 4, 0, 1, 4);
    a->addWidget(lblAlleleStart, 5, 0);
    a->addWidget(spnAlleleStart, 5, 1);
    a->addWidget(lblAlleleEnd, 5, 2);
    a->addWidget(spnAlleleEnd, 5, 3);
    ckbDoStutter = MakeCheck("ckbDoStutter", "Stutter Peak Filter (%)");
    lblLeft = new QLabel("Left:");
    lblRight = new QLabel("Right:");
    spnLeft = MakeSpin("spnLeft", 0, 100);
    spnRight = MakeSpin("spnRight", 0, 100);
    a->addWidget(ckbDoStutter, 6, 0, 1, 4);
    a->addWidget(lblLeft, 7, 0);
    a->addWidget(spnLeft, 7, 1);
    a->addWidget(lblRight, 7, 2);
    a->addWidget(spnRight, 7, 3);
    ckbPlusA = MakeCheck("ckbPlusA", "Plus-A Filter");
    a->addWidget(ckbPlusA, 8, 0, 1, 4);
    spnMaxIntensity = MakeSpin("spnMaxIntensity", 0, 32767, 10);
    spnMaxIntensity->setToolTip("(0~30000)");
    a->addWidget(new QLabel("Max Call Intensity: "), 9, 0);
    a->addWidget(spnMaxIntensity, 9, 1);
    layout->addWidget(grpAlleleCall, 0, 1, 2, 1);

    auto *defaults = new QHBoxLayout;
    defaults->addStretch();
    btnSaveDefault = new QPushButton("Save Default", page);
    btnSaveDefault->setObjectName("btnSaveDefault");
    btnLoadDefault = new QPushButton("Load Default", page);
    btnLoadDefault->setObjectName("btnLoadDefault");
    defaults->addWidget(btnSaveDefault);
    defaults->addWidget(btnLoadDefault);
    layout->addLayout(defaults, 2, 0, 1, 2);

    // The action is empty on purpose: the read and write around it are enough to carry the new
    // check state into the form and refresh the controls that depend on it. The other check boxes
    // here need no handler and are read by the next Act().
    for (QCheckBox *box : {chkAutoStartEnd, ckbDoSmooth, chkAlleleRange, ckbDoStutter})
        connect(box, &QCheckBox::clicked, this, [this] { Act([] {}); });
    connect(btnLoadDefault, &QPushButton::clicked, this, [this] { Act([this] { m_model.LoadDefault(); }); });
    connect(btnSaveDefault, &QPushButton::clicked, this, [this] {
        Act([this] {
            if (!m_model.SaveDefault())
                FocusRefused();
        });
    });
    connect(spbRawDataCorrect, &QToolButton::clicked, this, [this] {
        // Works on the project's own correction fields and not on Form, so no Act() is involved.
        // Without a project, or without an installed editor, the click does nothing.
        ClProject *project = m_model.Project;
        if (project && RunOptionsTools().EditIntensityCorrection)
            RunOptionsTools().EditIntensityCorrection(project->DoIntensityCorrection, project->IntensityCoefficients,
                                                      m_model.ChannelCount());
    });
    return page;
}

// Builds the page with the ladder, score, MLPA and AFLP settings. Which of these groups are
// visible or enabled is settled later by ApplyEnabling(), except for the two parts hidden here.
QWidget *TDlgOptions::MakeAdditionalPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    lblLadder = new QLabel("Allelic Ladder:", page);
    cboLadder = new QComboBox(page);
    cboLadder->setObjectName("cboLadder");
    cboLadder->setMinimumContentsLength(24);
    layout->addWidget(lblLadder, 0, 0);
    layout->addWidget(cboLadder, 0, 1, 1, 2);
    // Placed in no layout and hidden, but it stays part of the round trip: WriteWidgets() sets its
    // index and ReadWidgets() takes it back, so PloidyIndex passes through this widget.
    cboPloidy = new QComboBox(page);
    cboPloidy->setObjectName("cboPloidy");
    for (int position = 0; position < PloidyCount; ++position)
        cboPloidy->addItem(QString::fromStdString(PloidyItem(position)));
    cboPloidy->setVisible(false);

    grpEvaluation = new QGroupBox("Allele Evalutation", page);
    auto *e = new QGridLayout(grpEvaluation);
    edtRejectScore = new QLineEdit(grpEvaluation);
    edtRejectScore->setObjectName("edtRejectScore");
    edtConfirmScore = new QLineEdit(grpEvaluation);
    edtConfirmScore->setObjectName("edtConfirmScore");
    for (QLineEdit *edit : {edtRejectScore, edtConfirmScore})
        edit->setMaximumWidth(60);
    e->addWidget(new QLabel("Peak Score:"), 0, 0);
    e->addWidget(new QLabel("Reject  < "), 0, 1);
    e->addWidget(edtRejectScore, 0, 2);
    e->addWidget(new QLabel(" Check "), 0, 3);
    e->addWidget(edtConfirmScore, 0, 4);
    e->addWidget(new QLabel("< Pass"), 0, 5);
    chkAFLPTypicalPeakScore = MakeCheck("chkAFLPTypicalPeakScore", "AFLP -- Unconfidence at Rightside:");
    lblTypicalScore = new QLabel("Score < ");
    edtTypicalScore = new QLineEdit(grpEvaluation);
    edtTypicalScore->setObjectName("edtTypicalScore");
    edtTypicalScore->setMaximumWidth(60);
    e->addWidget(chkAFLPTypicalPeakScore, 1, 0, 1, 3);
    e->addWidget(lblTypicalScore, 1, 3);
    e->addWidget(edtTypicalScore, 1, 4);
    layout->addWidget(grpEvaluation, 1, 0, 1, 3);

    grpMLPA = new QGroupBox("MLPA Normalization Method", page);
    grpMLPA->setObjectName("grpMLPA");
    auto *m = new QVBoxLayout(grpMLPA);
    rdoInternalControl = new QRadioButton("Internal Control Probe Normalization", grpMLPA);
    rdoPopulation = new QRadioButton("Population Normalization", grpMLPA);
    m->addWidget(rdoInternalControl);
    m->addWidget(rdoPopulation);
    chkAdvanced = MakeCheck("chkAdvanced", "Advanced");
    m->addWidget(chkAdvanced);
    layout->addWidget(grpMLPA, 2, 0, 1, 2);
    chkAFLPNormalize = MakeCheck("chkAFLPNormalize", "AFLP Normalization");
    layout->addWidget(chkAFLPNormalize, 3, 0, Qt::AlignTop);
    // Left empty here, because the rows depend on Form.Dyes and are rebuilt by each
    // WriteWidgets().
    lstDyes = new QListWidget(page);
    lstDyes->setObjectName("lstDyes");
    lstDyes->setMaximumHeight(100);
    layout->addWidget(lstDyes, 3, 1);

    grpForensic = new QGroupBox(page);
    auto *f = new QVBoxLayout(grpForensic);
    chkAutoSelectLadder = MakeCheck("chkAutoSelectLadder", "Auto Select Best Ladder");
    chkCreateVirtualPanel = MakeCheck("chkCreateVirtualPanel", "Create Virtual Panel");
    f->addWidget(chkAutoSelectLadder);
    f->addWidget(chkCreateVirtualPanel);
    // The group is hidden, yet its two check boxes still carry AutoSelectLadder and
    // CreateVirtualPanel between the form and back. An explicit hide also keeps it hidden when the
    // page is shown.
    grpForensic->setVisible(false);
    layout->setRowStretch(4, 1);

    // Empty actions again, so that the score and MLPA controls take the states Enabling() gives
    // for the new choice.
    connect(chkAFLPTypicalPeakScore, &QCheckBox::clicked, this, [this] { Act([] {}); });
    connect(rdoInternalControl, &QRadioButton::clicked, this, [this] { Act([] {}); });
    connect(rdoPopulation, &QRadioButton::clicked, this, [this] { Act([] {}); });
    return page;
}

// Reading first gives the action the user's latest input, and writing afterwards shows whatever
// the model changed. Focus is cleared in between so that a refusal from an earlier action cannot
// be mistaken for one of this action. The action runs at once and is not kept, so it may refer to
// locals of the caller.
template <class F>
void TDlgOptions::Act(F action)
{
    ReadWidgets();
    m_model.Focus = En_RunOptionsField::None;
    action();
    WriteWidgets();
}

// Copies all input widgets into the form without checking them; the score fields go over as plain
// text. During a write it returns at once, as the widgets then hold a mixture of old and new
// values that would spoil the form being written.
void TDlgOptions::ReadWidgets()
{
    if (m_writing)
        return;
    St_RunOptionsForm &f = m_model.Form;
    f.UseLastTemplate = rdoDefault->isChecked();
    f.TemplateName = edtTemplateName->text().toStdString();
    // A combo box without a selection gives -1, and that is stored as it is. Fill() turns it back
    // into a blank box.
    f.PanelIndex = cboPanel->currentIndex();
    f.SizeIndex = cboSizeStd->currentIndex();
    f.ColorIndex = cboStdColor->currentIndex();
    f.TypeIndex = cboAnalysisType->currentIndex();
    f.AutoStartEnd = chkAutoStartEnd->isChecked();
    f.Start = spnStart->value();
    f.End = spnEnd->value();
    f.Smooth = ckbDoSmooth->isChecked();
    f.EnhancedSmooth = ckbEnhancedSmooth->isChecked();
    f.Baseline = ckbBaseline->isChecked();
    f.PullUp = ckbPullUp->isChecked();
    f.Saturation = ckbSaturation->isChecked();
    f.Spike = ckbSpike->isChecked();
    f.SizeCall = rdoCubicSpline->isChecked() ? 1 : 0;
    f.Intensity = spnIntensity->value();
    f.Percentage = spnPercentage->value();
    f.LocalPercentage = spnLocalPercentage->value();
    f.AutoAlleleRange = chkAlleleRange->isChecked();
    f.AlleleStart = spnAlleleStart->value();
    f.AlleleEnd = spnAlleleEnd->value();
    f.Stutter = ckbDoStutter->isChecked();
    f.StutterLeft = spnLeft->value();
    f.StutterRight = spnRight->value();
    f.PlusA = ckbPlusA->isChecked();
    f.MaxIntensity = spnMaxIntensity->value();
    f.LadderIndex = cboLadder->currentIndex();
    f.PloidyIndex = cboPloidy->currentIndex();
    f.RejectText = edtRejectScore->text().toStdString();
    f.ConfirmText = edtConfirmScore->text().toStdString();
    f.TypicalText = edtTypicalScore->text().toStdString();
    f.AflpScoreCheck = chkAFLPTypicalPeakScore->isChecked();
    f.MlpaMethod = rdoInternalControl->isChecked() ? 0 : 1;
    f.Advanced = chkAdvanced->isChecked();
    f.AflpNormalize = chkAFLPNormalize->isChecked();
    // Row i belongs to DyeChecks[i]. The double limit copes with lists of different length: with
    // four rows and five checks, the fifth check keeps its value.
    for (int i = 0; i < lstDyes->count() && i < static_cast<int>(f.DyeChecks.size()); ++i)
        f.DyeChecks[static_cast<std::size_t>(i)] = lstDyes->item(i)->checkState() == Qt::Checked;
    f.AutoSelectLadder = chkAutoSelectLadder->isChecked();
    f.CreateVirtualPanel = chkCreateVirtualPanel->isChecked();
}

// Brings all widgets in line with the model. m_writing is set for the whole pass, so signals
// caused by these changes do not lead back into the model or the form; it must be cleared only
// after the last widget has been set.
void TDlgOptions::WriteWidgets()
{
    m_writing = true;
    const St_RunOptionsForm &f = m_model.Form;
    (f.UseLastTemplate ? rdoDefault : rdoTemplate)->setChecked(true);
    // The list is rebuilt only when the names differ. Handlers of this very list end up here, and
    // refilling on each pass would delete the item whose click is still being delivered.
    if (m_listedTemplates != m_model.TemplateNames) {
        m_listedTemplates = m_model.TemplateNames;
        lstTemplate->clear();
        for (std::size_t i = 0; i < m_listedTemplates.size(); ++i) {
            auto *item = new QListWidgetItem(QString::fromStdString(m_listedTemplates[i]), lstTemplate);
            // Keeps the index into TemplateNames with the item, which is the number
            // ClickTemplateList() gets back.
            item->setData(Qt::UserRole, static_cast<int>(i));
        }
    }
    // Row -1 clears the current row, so no template looks chosen while the last one is to be used.
    lstTemplate->setCurrentRow(f.UseLastTemplate ? -1 : m_model.SelectedTemplate);
    edtTemplateName->setText(QString::fromStdString(f.TemplateName));
    Fill(cboPanel, f.PanelItems, f.PanelIndex);
    Fill(cboSizeStd, f.SizeItems, f.SizeIndex);
    // Positions 0 to 4 are accepted; a ColorIndex of 5 or -1 shows a blank box.
    cboStdColor->setCurrentIndex(f.ColorIndex >= 0 && f.ColorIndex < 5 ? f.ColorIndex : -1);
    cboAnalysisType->setCurrentIndex(f.TypeIndex);
    chkAutoStartEnd->setChecked(f.AutoStartEnd);
    spnStart->setValue(f.Start);
    spnEnd->setValue(f.End);
    ckbDoSmooth->setChecked(f.Smooth);
    ckbEnhancedSmooth->setChecked(f.EnhancedSmooth);
    ckbBaseline->setChecked(f.Baseline);
    ckbPullUp->setChecked(f.PullUp);
    ckbSaturation->setChecked(f.Saturation);
    ckbSpike->setChecked(f.Spike);
    (f.SizeCall == 1 ? rdoCubicSpline : rdoLocalSouthern)->setChecked(true);
    spnIntensity->setValue(f.Intensity);
    spnPercentage->setValue(f.Percentage);
    spnLocalPercentage->setValue(f.LocalPercentage);
    chkAlleleRange->setChecked(f.AutoAlleleRange);
    spnAlleleStart->setValue(f.AlleleStart);
    spnAlleleEnd->setValue(f.AlleleEnd);
    ckbDoStutter->setChecked(f.Stutter);
    spnLeft->setValue(f.StutterLeft);
    spnRight->setValue(f.StutterRight);
    ckbPlusA->setChecked(f.PlusA);
    spnMaxIntensity->setValue(f.MaxIntensity);
    Fill(cboLadder, f.LadderItems, f.LadderIndex);
    cboPloidy->setCurrentIndex(f.PloidyIndex);
    edtRejectScore->setText(QString::fromStdString(f.RejectText));
    edtConfirmScore->setText(QString::fromStdString(f.ConfirmText));
    edtTypicalScore->setText(QString::fromStdString(f.TypicalText));
    chkAFLPTypicalPeakScore->setChecked(f.AflpScoreCheck);
    (f.MlpaMethod == 0 ? rdoInternalControl : rdoPopulation)->setChecked(true);
    chkAdvanced->setChecked(f.Advanced);
    chkAFLPNormalize->setChecked(f.AflpNormalize);
    lstDyes->clear();
    // Each entry of Dyes is an index into StandardColorNames and must lie within it. A dye without
    // an entry in DyeChecks starts unchecked: with Dyes {0, 2} and DyeChecks {true}, the second
    // row is clear.
    for (std::size_t i = 0; i < f.Dyes.size(); ++i) {
        auto *item = new QListWidgetItem(StandardColorNames[f.Dyes[i]], lstDyes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i < f.DyeChecks.size() && f.DyeChecks[i] ? Qt::Checked : Qt::Unchecked);
    }
    chkAutoSelectLadder->setChecked(f.AutoSelectLadder);
    chkCreateVirtualPanel->setChecked(f.CreateVirtualPanel);
    // Brings the page, titles and Next caption up to date when the action has changed the current
    // page. The enabling follows once all values are in place.
    ShowPage(m_model.CurrentPage);
    ApplyEnabling();
    m_writing = false;
}

// Applies the states that the model works out in a single Enabling() call. Call it after the form
// has been read, otherwise the controls follow old check states.
void TDlgOptions::ApplyEnabling()
{
    const St_RunOptionsEnabling e = m_model.Enabling();
    // Disabling the stack greys everything on the three pages, whatever the single flags below
    // say. OK follows the same flag.
    pages->setEnabled(e.Pages);
    btnOk->setEnabled(e.Pages);
    edtTemplateName->setEnabled(e.TemplateNameEditable);
    btnDelete->setEnabled(e.DeleteTemplate);
    for (QWidget *w : std::initializer_list<QWidget *>{lblStart, lblEnd, spnStart, spnEnd})
        w->setEnabled(e.FrameRange);
    ckbEnhancedSmooth->setEnabled(e.EnhancedSmooth);
    // The flags below for controls inside this group count only while the group is enabled. With
    // AlleleCall false and AlleleRange true, the range boxes remain grey.
    grpAlleleCall->setEnabled(e.AlleleCall);
    grpEvaluation->setEnabled(e.AlleleCall);
    for (QWidget *w : std::initializer_list<QWidget *>{lblAlleleStart, lblAlleleEnd, spnAlleleStart, spnAlleleEnd})
        w->setEnabled(e.AlleleRange);
    for (QWidget *w : std::initializer_list<QWidget *>{lblLeft, lblRight, spnLeft, spnRight})
        w->setEnabled(e.StutterValues);
    lblLadder->setEnabled(e.Ladder);
    cboLadder->setEnabled(e.Ladder);
    chkAFLPTypicalPeakScore->setEnabled(e.AflpScore);
    lblTypicalScore->setEnabled(e.AflpScoreEdit);
    edtTypicalScore->setEnabled(e.AflpScoreEdit);
    chkAFLPNormalize->setVisible(e.AflpExtrasVisible);
    lstDyes->setVisible(e.AflpExtrasVisible);
    grpMLPA->setVisible(e.MlpaVisible);
    chkAdvanced->setEnabled(e.Advanced);
    // A tool button is shown only if its callback is set. This is tested on each pass, so a
    // callback installed later shows its button after the next Act().
    btnPanelManager->setVisible(static_cast<bool>(RunOptionsTools().ChoosePanel));
    spbImportPanel->setVisible(static_cast<bool>(RunOptionsTools().ImportPanel));
    btnSizeStd->setVisible(static_cast<bool>(RunOptionsTools().ChooseSizeStandard));
    spbRawDataCorrect->setVisible(static_cast<bool>(RunOptionsTools().EditIntensityCorrection));
}

// Switches between the two faces by showing one set of controls and hiding the other; the pages
// are shared and keep their contents. The closing ShowPage() renews the title and buttons for the
// page that is current.
void TDlgOptions::SetWizardMode(bool wizard)
{
    m_wizard = wizard;
    pnlTitle->setVisible(wizard);
    pagStep->setVisible(!wizard);
    btnBack->setVisible(wizard);
    btnNext->setVisible(wizard);
    btnWizardCancel->setVisible(wizard);
    btnOk->setVisible(!wizard);
    btnCancel->setVisible(!wizard);
    setWindowTitle(wizard ? "Run Wizard" : "Project Option Settings");
    ShowPage(m_model.CurrentPage);
}

// The model is asked first, and its refusal leaves every widget as it was and returns false. Stack
// and tab strip are moved together so that either face can take over at the same page.
bool TDlgOptions::ShowPage(int page)
{
    if (!m_model.ShowPage(page))
        return false;
    pages->setCurrentIndex(page);
    pagStep->setCurrentIndex(page);
    lblTitle->setText(QString::fromStdString(m_model.PageTitle()));
    lblDetail->setText(QString::fromStdString(m_model.PageDetail()));
    // Page 0 has nothing before it. The "Ok" caption on page 2 matches the Next handler, which
    // accepts the dialog there.
    btnBack->setEnabled(page > 0);
    btnNext->setText(page == 2 ? "Ok" : "Ne&xt >");
    return true;
}

// Turns the field named by the model into its widget. None leaves the focus where it is, so the
// call does no harm when the model refused without naming a field.
void TDlgOptions::FocusRefused()
{
    QWidget *target = nullptr;
    switch (m_model.Focus) {
    case En_RunOptionsField::TemplateName:
        target = edtTemplateName;
        break;
    case En_RunOptionsField::StandardColor:
        target = cboStdColor;
        break;
    case En_RunOptionsField::RejectScore:
        target = edtRejectScore;
        break;
    case En_RunOptionsField::ConfirmScore:
        target = edtConfirmScore;
        break;
    case En_RunOptionsField::TypicalScore:
        target = edtTypicalScore;
        break;
    case En_RunOptionsField::None:
        break;
    }
    if (target)
        target->setFocus();
}

// The model's OnShow() runs inside Act(), so whatever it changes in the form is visible as soon as
// the dialog is.
void TDlgOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Act([this] { m_model.OnShow(); });
}

// Every way of closing passes through here. Accepting requires the model's consent: if Accept()
// returns false the base class is not called, and the dialog stays open with its input. Any other
// result closes straight away and stores nothing.
void TDlgOptions::done(int result)
{
    if (result == QDialog::Accepted) {
        bool accepted = false;
        Act([&] { accepted = m_model.Accept(); });
        if (!accepted) {
            // Called after Act(), not inside it, so the widgets have been rewritten and enabled
            // again before the focus moves.
            FocusRefused();
            return;
        }
    }
    QDialog::done(result);
}

// Clicking beside the templates emits no itemClicked, so this reports the press as position -1.
// The event is passed on afterwards, and the list still handles it in its usual way.
bool TDlgOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstTemplate->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!lstTemplate->itemAt(mouse->position().toPoint()))
            Act([this] { m_model.ClickTemplateList(-1); });
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowOptionsDialog(ClProject *project, bool wizard, QWidget *parent)
{
    TDlgOptions dialog(project, parent);
    dialog.SetWizardMode(wizard);
    dialog.ShowPage(0);
    // Accepted means that the model's Accept() has succeeded, since done() does not close the
    // dialog otherwise. Without a project the result is still returned, but there is nothing to
    // mark.
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok && project)
        project->Modified = true;
    return ok;
}
