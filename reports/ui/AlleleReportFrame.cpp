/*
 * Connects the allele report to its window: buttons, popup entries and the viewer's selections
 * become calls on the one Report object, and the grid is then shown again. Edits go through
 * Command, which reads the view's selection into the report before the step and calls AfterBuild
 * after it. In the other direction, the report's callbacks are forwarded to the handlers that the
 * window's owner has set. Popup entries depend on PreparePopup, which records the marker under the
 * mouse for the later sort command.
 */
#include "reports/ui/AlleleReportFrame.h"

#include "reports/allele/AlleleReportDialogs.h"
#include "reports/allele/ReportDrawing.h"

#include "app/project/Project.h"
#include "settings/FragConfig.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

// Report lives in the base class listed before TReportFrame, so it is already constructed when it
// is passed on here and is destroyed after TReportFrame. Swapping the two bases would hand over an
// object that does not exist yet.
TAlleleReportFrame::TAlleleReportFrame(QWidget *parent) : TReportFrame(Report, parent)
{
    QFont font = grdReport->font();
    font.setPixelSize(11);
    grdReport->setFont(font);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFixedSize(3, 22);
    spbBinColumn = new QToolButton(this);
    spbBinColumn->setText("Bin");
    spbBinColumn->setToolTip("Customize Bin Columns");
    spbBinColumn->setAutoRaise(true);
    spbBinColumn->setFixedSize(31, 22);
    btnHelp = new QToolButton(this);
    btnHelp->setText("Help");
    btnHelp->setAutoRaise(true);
    QFont helpFont("Times New Roman");
    helpFont.setPixelSize(13);
    helpFont.setBold(true);
    helpFont.setItalic(true);
    helpFont.setUnderline(true);
    btnHelp->setFont(helpFont);
    btnHelp->setStyleSheet("color: blue");
    btnHelp->setFixedSize(64, 24);
    m_panelLayout->addWidget(bevel);
    m_panelLayout->addWidget(spbBinColumn);
    m_panelLayout->addStretch(1);
    m_panelLayout->addWidget(btnHelp);

    miSortbyMarker = pmnGrid->addMenu("Sort by Marker");
    miMarkerAscend = miSortbyMarker->addAction("&Ascend");
    miMarkerDescend = miSortbyMarker->addAction("&Descend");
    for (QAction *a : {miMarkerAscend, miMarkerDescend})
        a->setCheckable(true);
    miMarkerAscend->setChecked(true);
    pmnGrid->addSeparator();
    const auto command = [this](const char *caption, const char *keys) {
        QAction *a = pmnGrid->addAction(caption);
        a->setShortcut(QKeySequence(keys));
        // The action is added to the frame as well as to the popup, and this context limits its
        // key to times when the frame or one of its children has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    miInsertPeak = command("Insert a Peak at this Bin Site", "Ins");
    miDeletePeak = command("Delete Peaks", "Del");
    miConfirmPeak = command("Confirm Peaks", "Ctrl+M");
    N3 = pmnGrid->addSeparator();
    miDeleteBinSite = pmnGrid->addAction("Delete Bin Columns");
    // Starts hidden; PreparePopup decides whether it appears, and AfterBuild hides it again.
    miInsertPeak->setVisible(false);

    PopActionHelp = new QMenu(this);
    QAction *actions = PopActionHelp->addAction("Report Table Actions:");
    PopActionHelp->addSeparator();
    // An entry shows its own topic by passing the address of one table element and a count of 1,
    // while the heading entry above shows the whole table. The index is captured by value because
    // the handler runs long after the loop has ended.
    for (int k = 0; k < ReportActionCount; ++k)
        connect(PopActionHelp->addAction(ReportActionHelp[k].Title), &QAction::triggered, this, [this, k] {
            ShowReportHelp(this, "Report Table Action Help", HelpTopicsHtml(&ReportActionHelp[k], 1));
        });
    PopActionHelp->addSeparator();
    QAction *reasons = PopActionHelp->addAction("Peak Quality Reasons:");
    PopActionHelp->addSeparator();
    for (int k = 0; k < QualityReasonHelpCount; ++k)
        connect(PopActionHelp->addAction(QualityReasonHelp[k].Title), &QAction::triggered, this, [this, k] {
            ShowReportHelp(this, "Peak Quality Help", HelpTopicsHtml(&QualityReasonHelp[k], 1));
        });
    connect(actions, &QAction::triggered, this, [this] {
        ShowReportHelp(this, "Report Table Action Help", HelpTopicsHtml(ReportActionHelp, ReportActionCount));
    });
    connect(reasons, &QAction::triggered, this, [this] {
        ShowReportHelp(this, "Peak Quality Help", HelpTopicsHtml(QualityReasonHelp, QualityReasonHelpCount));
    });
    // Opens the menu just under the button, overlapping its last pixel row: with the fixed height
    // of 24 the corner is at (1, 23).
    connect(btnHelp, &QToolButton::clicked, this,
            [this] { PopActionHelp->popup(btnHelp->mapToGlobal(QPoint(1, btnHelp->height() - 1))); });

    connect(miMarkerAscend, &QAction::triggered, this, [this] { SortByMarkerClick(true); });
    connect(miMarkerDescend, &QAction::triggered, this, [this] { SortByMarkerClick(false); });
    connect(miInsertPeak, &QAction::triggered, this, [this] { InsertPeakClick(); });
    connect(miDeletePeak, &QAction::triggered, this, [this] { DeletePeaksClick(); });
    connect(miConfirmPeak, &QAction::triggered, this, [this] { ConfirmPeaksClick(); });
    connect(miDeleteBinSite, &QAction::triggered, this, [this] { DeleteBinSiteClick(); });
    connect(spbBinColumn, &QToolButton::clicked, this, [this] { BinColumnClick(); });

    // The handlers are looked up at the time of the call, so the owner may set them after
    // construction or leave them empty. The cursor move is announced before the cell is opened.
    Report.OnOpenCell = [this](const St_ReportCursor &cursor) {
        if (OnCursorMoved)
            OnCursorMoved(cursor.Sample, cursor.Marker, cursor.Dye);
        if (OnOpenCell)
            OnOpenCell(cursor);
    };
    Report.OnPeaksChanged = [this] {
        if (OnPeaksChanged)
            OnPeaksChanged();
    };
    AfterBuild();
}

// Has to run after the report has changed, because the Bin button is enabled according to the
// style that the report has at that moment.
void TAlleleReportFrame::AfterBuild()
{
    spbBinColumn->setEnabled(Report.ReportSettings.Style == arsBinTable);
    miInsertPeak->setVisible(false);
    ShowGrid();
}

void TAlleleReportFrame::AttachProject(ClProject *project, ClLocus *viewerMarker)
{
    Report.AttachProject(project, viewerMarker);
    AfterBuild();
}

void TAlleleReportFrame::RefreshReport()
{
    Report.RefreshReport();
    AfterBuild();
}

void TAlleleReportFrame::UpdateReport(bool resort, bool keepPosition)
{
    Command([&] { Report.UpdateReport(resort, keepPosition); });
}

void TAlleleReportFrame::UpdateDyeVisibility(const std::array<bool, ClAlleleReport::DyeFlagCount> &flags)
{
    Report.UpdateDyeVisibility(flags);
    AfterBuild();
}

void TAlleleReportFrame::SetMarkerFilter(ClLocus *marker)
{
    Command([&] { Report.SetMarkerFilter(marker); });
}

// Returns -1 when the dialog is not accepted, 1 when the style or orientation changed and 0
// otherwise. Ticking another allele attribute alone gives 0, turning the table from horizontal to
// vertical gives 1. The report is not rebuilt here; that is left to the caller.
int TAlleleReportFrame::EditSettings()
{
    // Copied beforehand because the dialog writes straight into Report.ReportSettings, which
    // leaves nothing to compare with afterwards.
    const int style = Report.ReportSettings.Style;
    const bool vertical = Report.ReportSettings.Vertical;
    if (!EditAlleleReportSettings(this, Report.ReportSettings))
        return -1;
    return style == Report.ReportSettings.Style && vertical == Report.ReportSettings.Vertical ? 0 : 1;
}

void TAlleleReportFrame::FollowViewer(ClSample *sample, St_AllelePeak *peak)
{
    // The viewer answering a selection the report made changes nothing.
    if (Report.Selecting)
        return;
    // Taken before the cell is located, so that the view's old selection is not read in over the
    // new position.
    TakeSelection();
    Report.LocateCell(sample, peak);
    ShowGrid();
}

void TAlleleReportFrame::FollowViewerSite(ClSample *sample, St_PeakSite *site)
{
    // The viewer answering a selection the report made changes nothing.
    if (Report.Selecting)
        return;
    TakeSelection();
    Report.LocateSiteCell(sample, site);
    ShowGrid();
}

void TAlleleReportFrame::MoveCurrentCell(int direction)
{
    TakeSelection();
    Report.MoveCurrentCell(direction);
    ShowGrid();
}

void TAlleleReportFrame::DeletePeaksClick()
{
    Command([&] { Report.DeletePeaks(); });
}

void TAlleleReportFrame::ConfirmPeaksClick()
{
    Command([&] { Report.ConfirmPeaks(); });
}

void TAlleleReportFrame::InsertPeakClick()
{
    Command([&] { Report.InsertPeak(); });
}

void TAlleleReportFrame::DeleteBinSiteClick()
{
    Command([&] { Report.DeleteBinSites(); });
}

void TAlleleReportFrame::BinColumnClick()
{
    if (!Report.GetProject())
        return;
    bool changed = false;
    {
        // Ends with this block, before UpdateReport below draws the result.
        const ClReportDrawingPause pause;
        // The dialog works on copies of the flag and the bin sites; the report receives them
        // through ReplaceBinSites once the dialog reports a change.
        bool custom = Report.ReportSettings.CustomBinSites;
        ClPointerArray<St_BinSite> sites;
        CopyBinSites(Report.BinSites, sites);
        // A project without a dye count yet is edited with 5 dyes: a count of 0 gives 5, a count
        // of 4 stays 4.
        const int dyes = Report.GetProject()->Samples.DyeCount > 0 ? Report.GetProject()->Samples.DyeCount : 5;
        changed = EditReportBinColumns(this, custom, sites, dyes);
        if (changed)
            Report.ReplaceBinSites(sites, custom);
    }
    if (changed)
        UpdateReport(FragConfig.AutoSort, false);
}

void TAlleleReportFrame::SortByMarkerClick(bool ascending)
{
    // The two entries belong to no action group, so both ticks are set here. This also restores
    // the tick when the entry already chosen is clicked again.
    miMarkerAscend->setChecked(ascending);
    miMarkerDescend->setChecked(!ascending);
    Report.MarkerSortAscending = ascending;
    Report.SortMode = 2;
    // SortMarker was set by PreparePopup. Without a marker the direction and mode are still kept,
    // but nothing is sorted now.
    if (Report.SortMarker)
        UpdateReport(true, false);
}

void TAlleleReportFrame::PreparePopup()
{
    // The base goes first, since the visibility of miDeletePeak is read below and the settings
    // made here must come last.
    TReportFrame::PreparePopup();
    const QModelIndex under = m_mouseIndex;
    // MarkerAt takes the column before the row, the reverse of GetCellObject.
    ClLocus *marker = under.isValid() ? Report.MarkerAt(under.column(), under.row()) : nullptr;
    miSortbyMarker->setTitle(marker ? QString::fromStdString("Sort by Marker " + marker->GetMarkerTitle())
                                    : QString("Sort by Marker"));
    miSortbyMarker->setEnabled(marker != nullptr);
    Report.SortMarker = marker;
    const bool binTable = Report.ReportSettings.Style == arsBinTable;
    miInsertPeak->setVisible(binTable && miDeletePeak->isVisible());
    miInsertPeak->setEnabled(Report.CanInsertPeak());
    const bool vertical = Report.SamplesInColumns();
    // Bin sites run along the columns, or down the rows when the samples are in columns, so the
    // header size to compare with changes too. With HeaderCols at 2, column 1 is still header and
    // column 2 is the first that offers the delete command.
    const bool binColumn =
        binTable && under.isValid() &&
        (vertical ? under.row() >= Report.HeaderRows : under.column() >= Report.HeaderCols);
    miDeleteBinSite->setVisible(binColumn);
    N3->setVisible(binColumn);
}

void TAlleleReportFrame::CellDoubleClicked()
{
    Report.OpenCurrentCell(QApplication::keyboardModifiers() & Qt::ControlModifier);
    ShowGrid();
}

void TAlleleReportFrame::CellMouseUp(Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::AltModifier))
        return;
    // Uses the report's current cell and not the mouse position. A cell may lack data, a sample or
    // a peak, so each pointer is tested before the info window opens.
    const St_AlleleCellData *cell = Report.GetCellObject(Report.CurrentRow, Report.CurrentCol);
    if (cell && cell->Sample && cell->AllelePeak)
        ShowAllelePeakInfo(this, *cell->Sample, cell->AllelePeak);
}

void ShowReportHelp(QWidget *parent, const QString &caption, const std::string &html)
{
    // The window can live on the stack because exec blocks until it is closed; its child widgets
    // are destroyed with it.
    QDialog window(parent);
    window.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&window);
    auto *text = new QTextBrowser(&window);
    text->setHtml(QString::fromStdString(html));
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &window);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    layout->addWidget(buttons);
    window.resize(480, 320);
    window.exec();
}

// The base's form of the call: the view is ignored and the viewer marker takes its default of
// null.
void TAlleleReportFrame::AttachProject(ClProject &project, IStageView *) { AttachProject(&project); }

void TAlleleReportFrame::CollectSamples() { Report.CollectSamples(); }
