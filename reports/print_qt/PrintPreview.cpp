/*
 * Shows a report page by page on screen and sends it to a printer, a PDF file or image files.
 * AttachReport connects a report that the window does not own, Generate lays out its pages while
 * keeping the window live, and DetachReport lets go of it. Preview wraps these steps and returns
 * only when the window is closed or hidden. State holds page, zoom, paper and paging status; the
 * controls are refreshed from it through UpdateStatus and SetZoom. Printing, export and page setup
 * need the status Done, so they stay blocked while pages are being generated.
 */
#include "reports/print_qt/PrintPreview.h"

#include "platform/messages/Messages.h"
#include "reports/print_qt/PageSetupDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

// The first preview window created registers itself here, and its destructor clears the pointer.
// Further windows leave it alone.
TFrmPrintPreview *FrmPrintPreview = nullptr;

namespace {

// A QPointer turns null when its widget is destroyed, so PrintWindow never hands out a dangling
// pointer.
QPointer<QWidget> &PrintWindowPointer()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *PrintWindow() { return PrintWindowPointer(); }

void SetPrintWindow(QWidget *window) { PrintWindowPointer() = window; }

// Returns a reference, so the chooser can be replaced, for example to set up the printer without a
// dialog. An empty function makes PrintPagesOnPrinter return false.
std::function<bool(QPrinter &printer, QWidget *parent)> &PrinterDialog()
{
    static std::function<bool(QPrinter &, QWidget *)> chooser = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

// The current page on a grey desk, at the preview's zoom.
class ClPreviewPage : public QWidget {
public:
    explicit ClPreviewPage(TFrmPrintPreview &preview) : m_preview(preview) {}

    double Scale() const { return m_scale; }
    // Sizes the widget to the sheet plus the desk border on both sides. At 96 dpi a millimetre is
    // about 3.78 pixels; at 50 % zoom a 210 mm wide sheet becomes 397 pixels, and the widget 397 +
    // 24 = 421. Call it after each change of zoom, paper or orientation, as painting uses the
    // stored scale.
    void Relayout(double pixelsPerMm)
    {
        m_scale = pixelsPerMm * m_preview.State.Zoom / 100.0;
        const St_PageSetup setup = m_preview.State.PageSetup();
        setFixedSize(static_cast<int>(std::lround(setup.Width * m_scale)) + 2 * Border,
                     static_cast<int>(std::lround(setup.Length * m_scale)) + 2 * Border);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const QRect paper(Border, Border, width() - 2 * Border, height() - 2 * Border);
        // The shadow goes first, so that the sheet covers all but a strip at its right and bottom.
        painter.fillRect(paper.translated(4, 4), Qt::black);
        painter.fillRect(paper, Qt::white);
        const ClPrintReport *report = m_preview.Report();
        // CurrentPage counts from 1. The index is checked because painting can happen with no
        // report or before the page exists; the sheet then stays blank.
        const int index = m_preview.State.CurrentPage - 1;
        if (report && index >= 0 && static_cast<size_t>(index) < report->Pages().size())
            RenderPage(report->Pages()[static_cast<size_t>(index)], painter, m_scale, paper.topLeft());
    }

private:
    static constexpr int Border = 12;
    TFrmPrintPreview &m_preview;
    double m_scale = 1;
};

// A dialog-type window, so that window managers keep it above the window it is transient for.
TFrmPrintPreview::TFrmPrintPreview(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle("Preview");
    auto *toolbar = new QToolBar;
    m_print = toolbar->addAction("Print");
    m_print->setToolTip("Print");
    m_export = toolbar->addAction("Export");
    m_export->setToolTip("Export to File");
    m_pageSetup = toolbar->addAction("Page Setup");
    m_pageSetup->setToolTip("Page Setup");
    m_options = toolbar->addAction("Options");
    m_options->setToolTip("Content Options");
    toolbar->addSeparator();
    m_zoomFit = toolbar->addAction("Fit");
    m_zoomFit->setToolTip("Zoom to Fit");
    m_zoomFit->setCheckable(true);
    m_zoomWidth = toolbar->addAction("Width");
    m_zoomWidth->setToolTip("Zoom to Width");
    m_zoomWidth->setCheckable(true);
    m_zoom = new QSpinBox;
    m_zoom->setRange(ClPrintPreviewState::MinZoom, ClPrintPreviewState::MaxZoom);
    m_zoom->setSingleStep(10);
    m_zoom->setValue(100);
    m_zoom->setSuffix(" %");
    m_zoom->setToolTip("Input zoom ratio here");
    toolbar->addWidget(m_zoom);
    toolbar->addSeparator();
    auto *close = new QPushButton("&Close");
    close->setFlat(true);
    toolbar->addWidget(close);

    m_page = new ClPreviewPage(*this);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_page);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_status = new QLabel;
    auto *first = new QPushButton("|<");
    first->setToolTip("First Page");
    auto *previous = new QPushButton("<");
    previous->setToolTip("Previous Page");
    auto *next = new QPushButton(">");
    next->setToolTip("Next Page");
    auto *last = new QPushButton(">|");
    last->setToolTip("Last Page");
    for (QPushButton *button : {first, previous, next, last}) {
        button->setFlat(true);
        button->setFixedWidth(32);
    }
    m_pageLabel = new QLabel;
    m_pageEdit = new QLineEdit("1");
    m_pageEdit->setFixedWidth(60);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(first);
    bottom->addWidget(previous);
    bottom->addWidget(m_pageLabel);
    bottom->addWidget(m_pageEdit);
    bottom->addWidget(next);
    bottom->addWidget(last);
    bottom->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(bottom);

    connect(m_print, &QAction::triggered, this, &TFrmPrintPreview::PrintClicked);
    connect(m_export, &QAction::triggered, this, &TFrmPrintPreview::ExportClicked);
    connect(m_pageSetup, &QAction::triggered, this, &TFrmPrintPreview::PageSetupClicked);
    connect(m_options, &QAction::triggered, this, &TFrmPrintPreview::OptionsClicked);
    connect(m_zoomFit, &QAction::triggered, this, &TFrmPrintPreview::ZoomToFit);
    connect(m_zoomWidth, &QAction::triggered, this, &TFrmPrintPreview::ZoomToWidth);
    // Runs only for a zoom entered by the user, because SetZoom blocks the box's signals. Such a
    // zoom ends the fit modes, so a later resize keeps it.
    connect(m_zoom, &QSpinBox::valueChanged, this, [this](int zoom) {
        m_zoomFit->setChecked(false);
        m_zoomWidth->setChecked(false);
        SetZoom(zoom);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(first, &QPushButton::clicked, this, [this] { GoToPage(1); });
    connect(previous, &QPushButton::clicked, this, [this] { GoToPage(State.CurrentPage - 1); });
    connect(next, &QPushButton::clicked, this, [this] { GoToPage(State.CurrentPage + 1); });
    connect(last, &QPushButton::clicked, this, [this] { GoToPage(State.PageCount); });
    // ShowPage rewrites the box from State, so whatever was typed is replaced by the number of the
    // page actually current.
    connect(m_pageEdit, &QLineEdit::returnPressed, this, [this] {
        State.EnterPage(m_pageEdit->text().toStdString());
        ShowPage();
    });

    State.LoadPaper();
    // Both stay off until AttachReport: export needs a report, and options also needs a callback.
    m_export->setEnabled(false);
    m_options->setEnabled(false);
    resize(900, 1000);
    if (!FrmPrintPreview)
        FrmPrintPreview = this;
    UpdateStatus();
}

TFrmPrintPreview::~TFrmPrintPreview()
{
    if (FrmPrintPreview == this)
        FrmPrintPreview = nullptr;
}

QWidget *TFrmPrintPreview::PageView() const { return m_page; }

// Falls back to 96 dpi when there is no screen or it reports no usable resolution, so the scale is
// never zero.
double TFrmPrintPreview::ScreenPixelsPerMm() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return (dpi > 0 ? dpi : 96.0) / 25.4;
}

// Only stored here. The margins reach the report at the next ApplyPageSetup, unlike the
// orientation, which SetPortrait applies at once to an attached report.
void TFrmPrintPreview::SetMargins(const St_PageMargins &margins) { State.Margins = margins; }

void TFrmPrintPreview::SetPortrait(bool portrait)
{
    State.IsPortrait = portrait;
    if (m_report) {
        ApplyPageSetup();
        SetZoom(m_zoom->value());
    }
}

// Hands the current paper to the report and returns to page 1. It does not lay out the pages
// again; that takes Generate.
void TFrmPrintPreview::ApplyPageSetup()
{
    if (!m_report)
        return;
    m_report->Page = State.PageSetup();
    State.CurrentPage = 1;
}

// The report is only pointed to and must stay alive until DetachReport. Both callbacks may be
// empty. Status Ready still keeps Print and Page Setup disabled, because no pages have been
// generated yet.
void TFrmPrintPreview::AttachReport(ClPrintReport *report, Callback options, Callback relayout)
{
    m_report = report;
    m_onOptions = std::move(options);
    m_onRelayout = std::move(relayout);
    State.Status = En_PagingStatus::Ready;
    ApplyPageSetup();
    m_options->setEnabled(static_cast<bool>(m_onOptions));
    m_export->setEnabled(true);
    m_page->Relayout(ScreenPixelsPerMm());
    UpdateStatus();
}

void TFrmPrintPreview::DetachReport()
{
    State.CurrentPage = 1;
    State.PageCount = 0;
    State.Status = En_PagingStatus::None;
    m_report = nullptr;
    m_onOptions = nullptr;
    m_onRelayout = nullptr;
    m_options->setEnabled(false);
    m_export->setEnabled(false);
    UpdateStatus();
}

// Returns what the report's Generate returns, or false without a report. The callback given to the
// report updates the page count, handles waiting events and returns true to ask for a stop.
bool TFrmPrintPreview::Generate()
{
    if (!m_report)
        return false;
    ApplyPageSetup();
    // Only a close during this paging cancels it, not an earlier close of the window.
    m_closeRequested = false;
    State.Status = En_PagingStatus::Paging;
    // Override cursors are stacked, so this one has to be matched by the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UpdateStatus();
    // Between pages the window stays live: paging, zoom and closing work.
    const bool completed = m_report->Generate([this] {
        State.PageCount = static_cast<int>(m_report->Pages().size());
        UpdateStatus();
        QCoreApplication::processEvents();
        return m_closeRequested;
    });
    QApplication::restoreOverrideCursor();
    State.PageCount = static_cast<int>(m_report->Pages().size());
    State.Status = En_PagingStatus::Done;
    // The user may have changed pages while paging ran. The upper limit is at least 1, since
    // std::clamp needs ordered limits even for a report with no pages.
    State.CurrentPage = std::clamp(State.CurrentPage, 1, std::max(1, State.PageCount));
    m_page->Relayout(ScreenPixelsPerMm());
    UpdateStatus();
    return completed;
}

// Blocks until the window is closed or hidden, then detaches the report, so the caller may dispose
// of it after the return.
void TFrmPrintPreview::Preview(ClPrintReport *report, Callback options, Callback relayout)
{
    m_closeRequested = false;
    AttachReport(report, std::move(options), std::move(relayout));
    // Above the print's window, which may run modal: transient for it and the
    // latest modal window, so that the preview takes the input.
    QWidget *owner = PrintWindow() ? PrintWindow()->window() : nullptr;
    // Forces the native window to be created; before that windowHandle would return null.
    winId();
    windowHandle()->setTransientParent(owner && owner != this ? owner->windowHandle() : nullptr);
    // Modality has to be set before the window is shown, as Qt ignores a change on a visible
    // window until it is shown again.
    setWindowModality(Qt::ApplicationModal);
    showMaximized();
    raise();
    activateWindow();
    // Must be set before Generate: it tells closeEvent not to detach the report that the paging
    // below is still using.
    m_inPreview = true;
    Generate();
    // A close during paging has already set the flag, and the waiting loop is then skipped.
    if (!m_closeRequested) {
        QEventLoop loop;
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        while (!m_closeRequested && isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    m_inPreview = false;
    DetachReport();
    hide();
    setWindowModality(Qt::NonModal);
    windowHandle()->setTransientParent(nullptr);
}

// The dialog writes straight into State and only on OK. True means that the paper was applied to
// the report and its pages have to be generated again, which PageSetupClicked does.
bool TFrmPrintPreview::EditPageSetup()
{
    if (!m_report || State.Status != En_PagingStatus::Done)
        return false;
    if (!ShowPageSetupDialog(State.PaperIndex, State.PaperWidth, State.PaperHeight, State.Margins, State.IsPortrait,
                             this))
        return false;
    ApplyPageSetup();
    SetZoom(m_zoom->value());
    return true;
}

void TFrmPrintPreview::PageSetupClicked()
{
    if (!EditPageSetup())
        return;
    // Called before Generate, so that the report's content can be adapted to the new page size
    // first.
    if (m_onRelayout)
        m_onRelayout();
    Generate();
}

void TFrmPrintPreview::OptionsClicked()
{
    if (!m_onOptions)
        return;
    GoToPage(1);
    m_onOptions();
}

void TFrmPrintPreview::PrintClicked()
{
    if (m_report && State.Status == En_PagingStatus::Done)
        PrintPagesOnPrinter(*m_report, this);
}

void TFrmPrintPreview::ExportClicked()
{
    if (!m_report || State.Status != En_PagingStatus::Done)
        return;
    const QString path = QFileDialog::getSaveFileName(this, "Export to File", QString(),
                                                      "JPEG Image File (*.jpg);;PNG Image File (*.png)");
    if (path.isEmpty())
        return;
    std::string error;
    const auto files = ExportPageImages(m_report->Pages(), m_report->Page, path.toStdString(), 150, &error);
    // One file per page is expected, so a differing count means that the export did not complete.
    if (files.size() != m_report->Pages().size())
        ShowError("The pages could not be saved: " + error);
}

// State has the last word on the zoom, so the box is set to State.Zoom and not to the argument.
// Blocking its signals keeps this from counting as user input, which would switch off the fit
// modes.
void TFrmPrintPreview::SetZoom(int zoom)
{
    State.SetZoom(zoom);
    if (m_zoom->value() != State.Zoom) {
        const QSignalBlocker block(m_zoom);
        m_zoom->setValue(State.Zoom);
    }
    m_page->Relayout(ScreenPixelsPerMm());
}

void TFrmPrintPreview::ZoomToFit()
{
    const QSize view = m_scroll->viewport()->size();
    // The 30 pixels cover the desk border of 12 on each side and leave 6 over; a viewport 800 wide
    // offers 770.
    SetZoom(State.FitZoom(view.width() - 30, view.height() - 30, ScreenPixelsPerMm()));
    // Checked explicitly, because clicking an active Fit would otherwise toggle it off. setChecked
    // does not emit triggered, so this does not call back into the slot.
    m_zoomFit->setChecked(true);
    m_zoomWidth->setChecked(false);
}

void TFrmPrintPreview::ZoomToWidth()
{
    SetZoom(State.WidthZoom(m_scroll->viewport()->width() - 30, ScreenPixelsPerMm()));
    m_zoomWidth->setChecked(true);
    m_zoomFit->setChecked(false);
}

// Previous on page 1 asks for page 0 and Next on the last page for one too many; the number goes
// to State unchecked.
void TFrmPrintPreview::GoToPage(int page)
{
    State.GoToPage(page);
    ShowPage();
}

void TFrmPrintPreview::ShowPage()
{
    m_page->update();
    UpdateStatus();
}

void TFrmPrintPreview::UpdateStatus()
{
    m_status->setText(QString::fromStdString(State.StatusText()));
    // Takes the focus away from the page box, and this also happens after each page while paging
    // runs.
    m_scroll->setFocus();
    m_pageLabel->setText(QString::fromStdString(State.PageText()));
    m_pageEdit->setText(QString::number(State.CurrentPage));
    m_print->setEnabled(m_report && State.Status == En_PagingStatus::Done);
    m_pageSetup->setEnabled(m_report && State.Status == En_PagingStatus::Done);
}

void TFrmPrintPreview::closeEvent(QCloseEvent *event)
{
    // Closing while paging cancels the generation between pages.
    m_closeRequested = true;
    // During Preview the detaching is left to Preview itself, once paging and its event loop have
    // ended.
    if (!m_inPreview)
        DetachReport();
    State.StorePaper();
    event->accept();
}

// Returns true when the key was used, and eventFilter then keeps it from the focused control. Home
// and End therefore turn pages even while the page box has the focus.
bool TFrmPrintPreview::PageByKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp: GoToPage(State.CurrentPage - 1); return true;
    case Qt::Key_PageDown: GoToPage(State.CurrentPage + 1); return true;
    case Qt::Key_End: GoToPage(State.PageCount); return true;
    case Qt::Key_Home: GoToPage(1); return true;
    default: return false;
    }
}

// While shown, the window sees the page keys before any of its controls (the
// zoom box and the scrolled view would take Page Up and Page Down themselves).
void TFrmPrintPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show and hide events can repeat, for instance on minimizing and restoring. Installing the
    // same filter again does not duplicate it, and hideEvent removes it.
    qApp->installEventFilter(this);
}

void TFrmPrintPreview::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool TFrmPrintPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole application. The window test leaves other dialogs,
    // including those opened from here, their own keys, and the widget test skips the native
    // window object, which gets the key before the widget does and would turn the page twice.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this && PageByKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TFrmPrintPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An active fit mode is applied anew for the new size; a zoom typed by the user stays as it
    // is.
    if (m_zoomFit->isChecked())
        ZoomToFit();
    else if (m_zoomWidth->isChecked())
        ZoomToWidth();
}

// False means either that the printer choice was cancelled or that printing failed; only a failure
// shows a message.
bool PrintPagesOnPrinter(const ClPrintReport &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!PrinterDialog() || !PrinterDialog()(printer, parent))
        return false;
    return PrintReportPages(printer, report);
}

// Expects a report whose pages are already generated. Each failure is shown to the user here, so
// callers need not report it again.
bool PrintReportPages(QPrinter &printer, const ClPrintReport &report)
{
    // A PDF file is written by WritePdf: Qt's PDF engine reports no failed
    // write, and opening a target that is no regular file could block.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const std::string path = printer.outputFileName().toStdString();
        std::string error;
        if (!WritePdf(path, report.Pages(), report.Page, &error)) {
            ShowError("The report could not be printed to " + path + ": " + error);
            return false;
        }
        return true;
    }
    // Also reached for PDF output that has no file name, since WritePdf needs a path.
    if (!PaintPages(printer, report.Pages(), report.Page)) {
        ShowError("The report could not be printed.");
        return false;
    }
    return true;
}
