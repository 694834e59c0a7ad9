/*
 * Builds three modal dialogs for raw data: intensity coefficients, pull-up correction and a
 * browser with one chart per dye. The two correction dialogs check their texts in done(), which
 * lets a refused OK keep the window open, and hand values to the caller's variables only once
 * accepted. The browser keeps a combo box, a scroll bar and the charts on the same sample; changes
 * from either control meet in ShowSample, and m_browsing stops the controls from answering each
 * other. SetSamples has to run before there is a controller or any chart to work on.
 */
#include "editors/rawdata_qt/RawDataDialogsQt.h"

#include "settings/FragConfig.h"
#include "app/project/SampleArray.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "reports/print_qt/SampleReportPrint.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/core/ChartController.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"
#include "views/ui/SampleChartWidget.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor PullUpDyeColours[RawDialogDyes] = {Qt::blue, QColor(0, 128, 0), QColor(255, 255, 0), Qt::red,
                                                QColor(255, 128, 0)};

// Works on a copy of the widget's palette, so its other colours are kept.
void Colour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The buttons are wired to accept and reject, which both end in the virtual done(). That is how
// the dialogs below get to check their input before closing. The button box belongs to the dialog.
QDialogButtonBox *OkCancel(QDialog *dialog, const char *ok, const char *cancel)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---- Intensity correction

TRawDataCorrectDlg::TRawDataCorrectDlg(int dyeCount)
{
    setWindowTitle("Data Intensity Correction");
    auto *layout = new QVBoxLayout(this);
    chkDoCorrection = new QCheckBox("Do Intensity Correction", this);
    layout->addWidget(chkDoCorrection);
    auto *group = new QGroupBox(" Coefficients ", this);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < RawDialogDyes; ++i) {
        lbDye[i] = new QLabel(QString("Dye%1:").arg(i + 1), group);
        lbDye[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Colour(lbDye[i], ToQColor(DyeChartColor(i)));
        // Edits beyond dyeCount are disabled but keep their "1", so they pass the check for all
        // five coefficients and yield a neutral factor of 1.
        edDye[i] = new QLineEdit("1", group);
        lbDye[i]->setEnabled(i < dyeCount);
        edDye[i]->setEnabled(i < dyeCount);
        grid->addWidget(lbDye[i], i, 0);
        grid->addWidget(edDye[i], i, 1);
    }
    layout->addWidget(group);
    layout->addWidget(OkCancel(this, "&Ok", "&Cancel"));
}

// Checks only on OK; Cancel closes whatever the edits hold.
void TRawDataCorrectDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        std::array<std::string, RawDialogDyes> texts;
        for (int i = 0; i < RawDialogDyes; ++i)
            texts[i] = edDye[i]->text().toStdString();
        std::string message;
        const int refused = CheckIntensityCoefficients(texts, message);
        if (refused >= 0) {
            ShowMessage(message, "Error", En_MsgIcon::Warning);
            edDye[refused]->setFocus();
            // Leaving without QDialog::done keeps the dialog open, with the focus on the refused
            // edit.
            return;
        }
    }
    QDialog::done(result);
}

// coefficients must have room for RawDialogDyes floats, since all five are written whatever
// dyeCount is. On Cancel neither output is changed.
bool ShowIntensityCorrection(bool &doCorrection, float *coefficients, int dyeCount)
{
    TRawDataCorrectDlg dialog(dyeCount);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    doCorrection = dialog.chkDoCorrection->isChecked();
    std::array<std::string, RawDialogDyes> texts;
    for (int i = 0; i < RawDialogDyes; ++i)
        texts[i] = dialog.edDye[i]->text().toStdString();
    // Cannot meet a bad text: exec() returns Accepted only after done() has checked these same
    // edits.
    const std::array<float, RawDialogDyes> values = IntensityCoefficientsOf(texts);
    std::copy(values.begin(), values.end(), coefficients);
    return true;
}

// ---- Pull-up correction

TDlg_RevPullUp::TDlg_RevPullUp(bool fullMatrix, const ClMatrix<float> &matrix, int dye)
    : m_edits(fullMatrix, matrix, dye)
{
    setWindowTitle("Pull-up Correction ");
    const int n = m_edits.DyeCount();
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *switchBox = new QGroupBox(this);
    auto *switchLayout = new QHBoxLayout(switchBox);
    rbSingle = new QRadioButton("Single Dye", switchBox);
    rbMatrix = new QRadioButton("Matrix", switchBox);
    switchLayout->addWidget(rbSingle);
    switchLayout->addWidget(rbMatrix);
    left->addWidget(switchBox);

    pnlMulti = new QWidget(this);
    auto *grid = new QGridLayout(pnlMulti);
    grid->addWidget(new QLabel("Major Peak \u2192", pnlMulti), 0, 1, 1, RawDialogDyes);
    for (int k = 0; k < RawDialogDyes; ++k) {
        auto *row = new QLabel(DyeName(k), pnlMulti);
        auto *col = new QLabel(DyeName(k), pnlMulti);
        // Dyes the matrix does not have keep their place in the grid but turn gray, so the layout
        // is the same for each dye count.
        Colour(row, k < n ? PullUpDyeColours[k] : Qt::gray);
        Colour(col, k < n ? PullUpDyeColours[k] : Qt::gray);
        grid->addWidget(col, 1, k + 1);
        grid->addWidget(row, k + 2, 0);
    }
    for (int i = 0; i < RawDialogDyes; ++i)
        for (int j = 0; j < RawDialogDyes; ++j) {
            // Grid row 0 holds the heading and row 1 the column names, while column 0 holds the
            // row names; cell (0, 0) therefore sits at row 2, column 1.
            edCoef[i][j] = new QLineEdit(QString::fromStdString(m_edits.Cell[i][j]), pnlMulti);
            edCoef[i][j]->setEnabled(i < n && j < n);
            edCoef[i][j]->setFixedWidth(64);
            grid->addWidget(edCoef[i][j], i + 2, j + 1);
        }
    auto *load = new QPushButton("&Load", pnlMulti);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          "All Supported (*.txt *.TXT *.mtx *.MTX);;TXT Files (*.txt *.TXT);;"
                                                          "ABI Matrix Files (*.mtx *.MTX)");
        if (!path.isEmpty())
            LoadFile(path.toStdString());
    });
    grid->addWidget(load, RawDialogDyes + 2, RawDialogDyes);
    left->addWidget(pnlMulti);

    pnlSingle = new QWidget(this);
    auto *single = new QGridLayout(pnlSingle);
    single->addWidget(new QLabel("Adjust Dye:", pnlSingle), 0, 0);
    cbSelDye = new QComboBox(pnlSingle);
    // Only dyes of the matrix are offered, so the combo index can be used as the dye number.
    for (int k = 0; k < n; ++k)
        cbSelDye->addItem(DyeName(k));
    single->addWidget(cbSelDye, 0, 1);
    auto *cut = new QGroupBox(" Cut by ", pnlSingle);
    auto *cutGrid = new QGridLayout(cut);
    cutGrid->addWidget(new QLabel("Coefficient", cut), 0, 1);
    for (int k = 0; k < RawDialogDyes; ++k) {
        auto *label = new QLabel(DyeName(k), cut);
        Colour(label, k < n ? PullUpDyeColours[k] : Qt::gray);
        edSingle[k] = new QLineEdit(QString::fromStdString(m_edits.Coefficient[k]), cut);
        cutGrid->addWidget(label, k + 1, 0);
        cutGrid->addWidget(edSingle[k], k + 1, 1);
    }
    single->addWidget(cut, 1, 0, 1, 2);
    left->addWidget(pnlSingle);
    main->addLayout(left);
    auto *buttons = OkCancel(this, "Ok", "Cancel");
    buttons->setOrientation(Qt::Vertical);
    main->addWidget(buttons);

    // Moves the disabled edit along with the chosen dye. The k < n test also keeps the edits of
    // absent dyes disabled.
    const auto applyDye = [this, n] {
        m_edits.SelectDye(cbSelDye->currentIndex());
        for (int k = 0; k < RawDialogDyes; ++k)
            edSingle[k]->setEnabled(k < n && m_edits.IsCoefficientEnabled(k));
    };
    cbSelDye->setCurrentIndex(m_edits.ChosenDye());
    // The signal is connected only after the index is set, so the first state has to be applied by
    // hand.
    applyDye();
    connect(cbSelDye, &QComboBox::currentIndexChanged, this, applyDye);
    (m_edits.FullMatrix ? rbMatrix : rbSingle)->setChecked(true);
    // The two radio buttons share a parent and exclude each other, so watching one of them covers
    // both directions. ApplyMode is then run once directly, because setChecked came before the
    // connection.
    connect(rbMatrix, &QRadioButton::toggled, this, [this] { ApplyMode(); });
    ApplyMode();
}

// Both panels exist all the time and are only shown or hidden, so texts typed in one mode survive
// a switch to the other.
void TDlg_RevPullUp::ApplyMode()
{
    m_edits.FullMatrix = rbMatrix->isChecked();
    pnlMulti->setVisible(m_edits.FullMatrix);
    pnlSingle->setVisible(!m_edits.FullMatrix);
}

// Has to run before m_edits is checked, read or loaded into, because typing changes only the
// widgets. The blank texts of absent dyes are copied too; Check does not look at them.
void TDlg_RevPullUp::StoreEdits()
{
    for (int i = 0; i < RawDialogDyes; ++i) {
        for (int j = 0; j < RawDialogDyes; ++j)
            m_edits.Cell[i][j] = edCoef[i][j]->text().toStdString();
        m_edits.Coefficient[i] = edSingle[i]->text().toStdString();
    }
}

void TDlg_RevPullUp::done(int result)
{
    if (result == QDialog::Accepted) {
        StoreEdits();
        // Check looks only at the visible mode's edits, so the edit that receives the focus here
        // is one the user can see.
        if (const ClPullUpEdits::St_Refusal refusal = m_edits.Check()) {
            ShowMessage("Invalid value!", "Error", En_MsgIcon::Warning);
            (refusal.Grid ? edCoef[refusal.Row][refusal.Col] : edSingle[refusal.Col])->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// Reads the widgets again, so it also works without a preceding done(); texts that are no numbers
// then come out as 0.
void TDlg_RevPullUp::GetValues(int &dye, ClMatrix<float> &matrix, bool &fullMatrix)
{
    StoreEdits();
    m_edits.GetValues(dye, matrix, fullMatrix);
}

// Typed texts are stored first, so m_edits and the widgets agree before the file is read. When
// reading fails or the size differs, the warning is shown and the edits stay as typed.
void TDlg_RevPullUp::LoadFile(const std::string &path)
{
    StoreEdits();
    switch (m_edits.LoadMatrixFile(path)) {
    case ClPullUpEdits::ReadFailed:
        ShowMessage("Failed to read matrix from file!", "Error", En_MsgIcon::Warning);
        return;
    case ClPullUpEdits::SizeMismatch:
        ShowMessage("Matrix size not matched!", "Error", En_MsgIcon::Warning);
        return;
    case ClPullUpEdits::Loaded:
        break;
    }
    for (int i = 0; i < m_edits.DyeCount(); ++i)
        for (int j = 0; j < m_edits.DyeCount(); ++j)
            edCoef[i][j]->setText(QString::fromStdString(m_edits.Cell[i][j]));
}

// The arguments give the dialog its starting values and receive the result; on Cancel they are
// left alone.
bool ShowPullUpCorrectionDialog(int &dye, ClMatrix<float> &matrix, bool &fullMatrix)
{
    TDlg_RevPullUp dialog(fullMatrix, matrix, dye);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetValues(dye, matrix, fullMatrix);
    return true;
}

// ---- All-colour browser

TDlgAllColorBrowse::TDlgAllColorBrowse()
{
    setWindowTitle("All Color Browser");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QHBoxLayout;
    const auto flat = [this, strip](const char *text, const char *hint) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        strip->addWidget(b);
        return b;
    };
    QToolButton *zoomIn = flat("+", "Zoom In");
    QToolButton *zoomOut = flat("-", "Zoom Out");
    spbPrint = flat("Print", "Print");
    strip->addSpacing(8);
    const auto toggle = [&flat](const char *text, const char *hint, bool down) {
        QToolButton *b = flat(text, hint);
        b->setCheckable(true);
        b->setChecked(down);
        return b;
    };
    spbShowBins = toggle("[ ]", "Show Bin Ranges", FragConfig.IsShowBinRanges);
    spbMouseCross = toggle("+|", "Show Mouse Cross Lines", FragConfig.IsShowMouseCross);
    spbScaleMarker = toggle("^", "Auto Scale Markers", FragConfig.IsNOrmalizeMarker);
    strip->addStretch(1);
    cbSamples = new QComboBox(this);
    cbSamples->setMaxVisibleItems(15);
    cbSamples->setMinimumWidth(240);
    strip->addWidget(cbSamples);
    layout->addLayout(strip);
    auto *body = new QHBoxLayout;
    pnlCharts = new QWidget(this);
    body->addWidget(pnlCharts, 1);
    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    body->addWidget(ScrollBar1);
    layout->addLayout(body, 1);
    resize(1000, 760);

    connect(zoomIn, &QToolButton::clicked, this, [this] {
        // No controller exists until SetSamples has succeeded, so the zoom buttons do nothing
        // before that.
        if (m_controller)
            m_controller->ZoomIn();
    });
    connect(zoomOut, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->ZoomOut();
    });
    // Sets the cross hair on all charts and moves its position to -1, -1 with an empty text, so no
    // old lines remain at the last mouse position. The direct call below finds no charts yet and
    // only sets the tool tip.
    const auto crossHint = [this] {
        spbMouseCross->setToolTip(spbMouseCross->isChecked() ? "Hide Mouse Cross Lines" : "Show Mouse Cross Lines");
        for (const St_StageChart &chart : m_charts) {
            chart.Frame->SetCrossHairOn(spbMouseCross->isChecked());
            chart.Frame->Surface().SetCrossHair(-1, -1, std::string());
            chart.Frame->RepaintChart();
        }
    };
    connect(spbMouseCross, &QToolButton::toggled, this, crossHint);
    crossHint();
    connect(spbShowBins, &QToolButton::toggled, this, [this] { ShowBinsChanged(); });
    ShowBinsChanged();
    // A full reload is needed because the marker scaling is applied in LoadCharts after the data
    // has been set.
    connect(spbScaleMarker, &QToolButton::toggled, this, [this] { LoadCharts(); });
    connect(spbPrint, &QToolButton::clicked, this, [this] { Print(); });
    // Hidden until SetSamples knows the stage; these buttons are shown only for stages above 0.
    for (QToolButton *b : {spbPrint, spbShowBins, spbScaleMarker})
        b->setVisible(false);
    connect(cbSamples, &QComboBox::currentIndexChanged, this, [this](int index) {
        // While m_browsing is set, the index was changed by code and not by the user. The range
        // test also covers the -1 that an emptied combo box reports.
        if (!m_browsing && index >= 0 && index < int(m_samples.size()))
            ShowSample(m_samples[size_t(index)], 2);
    });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
}

// The three toggles are written back to FragConfig, so the next browser opens with them. The
// charts are taken out of the controller while both still exist.
TDlgAllColorBrowse::~TDlgAllColorBrowse()
{
    FragConfig.IsShowBinRanges = spbShowBins->isChecked();
    FragConfig.IsShowMouseCross = spbMouseCross->isChecked();
    FragConfig.IsNOrmalizeMarker = spbScaleMarker->isChecked();
    for (const St_StageChart &chart : m_charts)
        if (m_controller)
            m_controller->RemoveChart(chart.Frame);
}

// Only allele charts have bin marks; the cast skips other frames. SetSamples calls this again
// because newly made charts do not know the button's state yet.
void TDlgAllColorBrowse::ShowBinsChanged()
{
    spbShowBins->setToolTip(spbShowBins->isChecked() ? "Hide Bin Ranges" : "Show Bin Ranges");
    for (const St_StageChart &chart : m_charts)
        if (auto *allele = dynamic_cast<TAlleleChartFrame *>(chart.Frame))
            allele->SetShowBinMarks(spbShowBins->isChecked());
}

void TDlgAllColorBrowse::Print()
{
    if (!g_CurrentProject || m_samples.empty() || !m_current || m_stage <= 0 || !m_controller)
        return;
    // Takes the view from the controller as it is now, so the report covers the sample on screen
    // alone.
    const St_PrintChartState chart = PrintChartStateOf(*m_controller, 0);
    PrintChartOverlayReport(g_CurrentProject, {m_current}, &chart);
}

// Replaces the samples, the controller and the charts, then shows start, or the first sample when
// start is null. Returns false when the list is empty or its first sample has no trace rows at
// this stage. The first sample sets the number of charts for the whole list.
bool TDlgAllColorBrowse::SetSamples(int stage, const std::vector<ClSample *> &samples, ClSample *start)
{
    m_stage = stage;
    if (samples.empty() || samples.front()->GetData(uint8_t(stage)).Traces.GetRowCount() == 0)
        return false;
    m_samples = samples;
    for (const St_StageChart &chart : m_charts) {
        // A frame must leave the controller before its widget is deleted, and the old controller
        // is replaced only once it holds no charts.
        if (m_controller)
            m_controller->RemoveChart(chart.Frame);
        delete chart.Widget;
    }
    m_charts.clear();
    if (stage > 0)
        m_controller = std::make_unique<ClTableChartController>();
    else
        m_controller = std::make_unique<ClChartController>();
    const int dyes = samples.front()->GetData(uint8_t(stage)).Traces.GetRowCount();
    for (int i = 0; i < dyes; ++i) {
        const St_StageChart chart = CreateStageChart(pnlCharts, int8_t(stage));
        if (chart.Title)
            chart.Title->setVisible(false);
        m_charts.push_back(chart);
        m_controller->AddChart(chart.Frame);
    }
    LayoutCharts();
    // Filling the combo box makes its first item current and emits a signal. Without the guard
    // that signal would show the first sample before start gets its turn.
    m_browsing = true;
    cbSamples->clear();
    for (ClSample *s : m_samples)
        cbSamples->addItem(QString::fromStdString(s->GetDisplayName(true)));
    // A scroll bar value is an index into m_samples: 12 samples give the range 0 to 11.
    ScrollBar1->setRange(0, int(m_samples.size()) - 1);
    const auto it = std::find(m_samples.begin(), m_samples.end(), start);
    // A start that is not in the list puts the bar at 0, though the sample itself is still shown
    // below.
    ScrollBar1->setValue(it == m_samples.end() ? 0 : int(it - m_samples.begin()));
    m_browsing = false;
    ShowSample(start ? start : m_samples.front(), 0);
    m_controller->UndoZoomAll(nullptr);
    for (QToolButton *b : {spbPrint, spbShowBins, spbScaleMarker})
        b->setVisible(stage > 0);
    ShowBinsChanged();
    return true;
}

// Stacks the charts from top to bottom over the full width. No layout manages them, so this has to
// run after the charts are made and again after each resize.
void TDlgAllColorBrowse::LayoutCharts()
{
    const int n = int(m_charts.size());
    const int h = pnlCharts->height();
    int top = 0;
    for (int i = 0; i < n; ++i) {
        const int height = BrowserChartHeight(h, n, i);
        const St_StageChart &chart = m_charts[size_t(i)];
        chart.Widget->setGeometry(0, top, pnlCharts->width(), height);
        chart.Frame->SetCrossHairOn(spbMouseCross->isChecked());
        chart.Widget->show();
        top += height;
    }
}

void TDlgAllColorBrowse::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutCharts();
}

// Gives the current sample to the charts and leaves chart i with channel i alone, so each dye gets
// its own row.
void TDlgAllColorBrowse::LoadCharts()
{
    if (!m_current)
        return;
    ClRunCursorSetup wait;
    const int dyes = m_current->GetData(uint8_t(m_stage)).Traces.GetRowCount();
    // Samples may differ in their dye count from the one the charts were made for. The smaller
    // number is used: with 5 charts and a sample of 4 dyes, the fifth chart is not updated.
    for (int i = 0; i < std::min(dyes, ChartCount()); ++i) {
        TSampleChartFrame *chart = m_charts[size_t(i)].Frame;
        chart->SetData(m_current);
        m_controller->SyncChart(chart);
        char flags[MaxViewChannels] = {};
        flags[i] = 1;
        chart->ShowChannels(flags, MaxViewChannels);
        auto *allele = dynamic_cast<TAlleleChartFrame *>(chart);
        // Scaling is limited to this chart's own dye and is done only for allele charts with the
        // toggle down.
        if (allele && m_stage > 0 && spbScaleMarker->isChecked())
            allele->MagnifyMarkers(0, 10000, i);
    }
}

// source tells which control the change came from: 1 is the scroll bar, 2 the combo box, and with
// other values both are set from the sample's place in the list. A null sample or the one already
// shown is ignored, which makes repeated calls cheap.
void TDlgAllColorBrowse::ShowSample(ClSample *sample, int source)
{
    if (!sample || sample == m_current)
        return;
    m_current = sample;
    LoadCharts();
    // Moving the other control emits its change signal; the guard keeps that from coming back
    // here.
    m_browsing = true;
    if (source == 1) {
        cbSamples->setCurrentIndex(ScrollBar1->value());
    } else if (source == 2) {
        ScrollBar1->setValue(cbSamples->currentIndex());
    } else {
        const auto it = std::find(m_samples.begin(), m_samples.end(), sample);
        if (it != m_samples.end()) {
            cbSamples->setCurrentIndex(int(it - m_samples.begin()));
            ScrollBar1->setValue(cbSamples->currentIndex());
        }
    }
    m_browsing = false;
    const std::string name = sample->GetDisplayName(true);
    setWindowTitle(QString::fromStdString("All Color Browser - " + name));
    // Must follow the update of the scroll bar, whose value supplies the number in the hint: value
    // 2 of 12 reads "3/12: " and the name.
    ScrollBar1->setToolTip(
        QString::fromStdString(BrowserHint(ScrollBar1->value(), int(m_samples.size()), name)));
}

void TDlgAllColorBrowse::ScrollBarChange()
{
    if (m_browsing)
        return;
    const int position = ScrollBar1->value();
    if (position >= 0 && position < int(m_samples.size()))
        ShowSample(m_samples[size_t(position)], 1);
    // The focus goes to the combo box only in a visible window, so a change made while the dialog
    // is being set up does not move it.
    if (isVisible())
        cbSamples->setFocus();
}

// Handles four browsing keys and leaves the others to QDialog, so Escape still closes the window.
void TDlgAllColorBrowse::keyPressEvent(QKeyEvent *event)
{
    if (m_samples.empty())
        return QDialog::keyPressEvent(event);
    En_BrowseKey key = En_BrowseKey::Other;
    switch (event->key()) {
    case Qt::Key_Home:
        key = En_BrowseKey::Home;
        break;
    case Qt::Key_End:
        key = En_BrowseKey::End;
        break;
    case Qt::Key_PageUp:
        key = En_BrowseKey::PageUp;
        break;
    case Qt::Key_PageDown:
        key = En_BrowseKey::PageDown;
        break;
    default:
        return QDialog::keyPressEvent(event);
    }
    ScrollBar1->setValue(BrowsePosition(key, ScrollBar1->value(), int(m_samples.size())));
    // A changed value has already brought the sample up through the signal, and ShowSample ignores
    // the repeat. When the value stays the same, as with Home on the first sample, no signal comes
    // and this call still moves the focus.
    ScrollBarChange();
}

// Samples are set before exec(), so the first picture already has its charts. The dialog lives on
// the stack, and its toggles are stored when this function returns.
void ShowAllColorBrowser(int stage, const std::vector<ClSample *> &samples, ClSample *start)
{
    TDlgAllColorBrowse dialog;
    dialog.SetSamples(stage, samples, start);
    dialog.exec();
}

// Registers plain functions rather than dialog objects, so a new dialog is built for each call.
// The intensity correction is not registered here.
void InstallRawDataDialogs()
{
    SetAllColorBrowser(ShowAllColorBrowser);
    SetPullUpCorrectionDialog(ShowPullUpCorrectionDialog);
}
