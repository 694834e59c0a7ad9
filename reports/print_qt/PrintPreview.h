#pragma once
// "Preview": the one window in which every printed report is shown page by
// page, with zoom, page navigation, page setup, printing and export.
// A print form attaches its report with an options and a re-layout callback;
// Preview() generates the pages and returns when the window is closed.

#include "reports/print/PreviewState.h"

#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ClPreviewPage;

class TFrmPrintPreview : public QWidget {
public:
    using Callback = std::function<void()>;

    explicit TFrmPrintPreview(QWidget *parent = nullptr);
    ~TFrmPrintPreview() override;

    ClPrintPreviewState State;

    void SetMargins(const St_PageMargins &margins);
    void SetPortrait(bool portrait);
    void AttachReport(ClPrintReport *report, Callback options, Callback relayout);
    void DetachReport();
    // Lays the attached report out again and generates its pages; false when
    // the window was closed while paging.
    bool Generate();
    // Attaches, generates, shows the window above the print's window
    // (application modal while shown) and waits until it is closed.
    void Preview(ClPrintReport *report, Callback options = {}, Callback relayout = {});
    // The page setup dialog, once paging has finished; true when changed.
    bool EditPageSetup();
    void UpdateStatus();
    ClPrintReport *Report() const { return m_report; }

    // The toolbar's commands.
    void PageSetupClicked();
    void OptionsClicked();
    void PrintClicked();
    void ExportClicked();
    void ZoomToFit();
    void ZoomToWidth();
    void SetZoom(int zoom);
    void GoToPage(int page);

    QAction *OptionsAction() const { return m_options; }
    QAction *ExportAction() const { return m_export; }
    QLineEdit *PageEdit() const { return m_pageEdit; }
    QLabel *StatusLabel() const { return m_status; }
    QLabel *PageLabel() const { return m_pageLabel; }
    QWidget *PageView() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Page Up, Page Down, Home and End turn the page; false for other keys.
    bool PageByKey(int key);
    void ApplyPageSetup();
    void ShowPage();
    double ScreenPixelsPerMm() const;

    ClPrintReport *m_report = nullptr;
    Callback m_onOptions;
    Callback m_onRelayout;
    bool m_closeRequested = false;
    bool m_inPreview = false;

    QAction *m_print;
    QAction *m_export;
    QAction *m_pageSetup;
    QAction *m_options;
    QAction *m_zoomFit;
    QAction *m_zoomWidth;
    QSpinBox *m_zoom;
    QScrollArea *m_scroll;
    ClPreviewPage *m_page;
    QLabel *m_status;
    QLabel *m_pageLabel;
    QLineEdit *m_pageEdit;
};

// The program-wide preview; made at start-up, null before.
extern TFrmPrintPreview *FrmPrintPreview;

// The window a print was started from (null when none): the preview shows
// above it and takes the input, also when that window runs modal.
QWidget *PrintWindow();
void SetPrintWindow(QWidget *window);

// The print dialog on the printer; true when the user chose to print.
// Replaceable, so that tests print to a PDF printer.
std::function<bool(QPrinter &printer, QWidget *parent)> &PrinterDialog();

// Prints the pages on the chosen printer without the preview; false when the
// user cancelled or the printer failed (said in a message).
bool PrintPagesOnPrinter(const ClPrintReport &report, QWidget *parent);

// Prints the pages on the printer as the print dialog set it up. Printing to a
// file writes the PDF file as a whole (WritePdf): a target that is not a
// regular file is refused before it is opened, and a failed write (a full
// disk) leaves the previous file; each failure is said in a message.
bool PrintReportPages(QPrinter &printer, const ClPrintReport &report);
