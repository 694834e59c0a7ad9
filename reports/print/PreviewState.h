#pragma once
// The state of the shared print preview: the page setup it applies to the
// attached report, the paper kept in the settings store, zoom, page position
// and the status texts.

#include "reports/print/PageSetup.h"

#include <string>

enum class En_PagingStatus { None, Ready, Paging, Done };

class ClPrintPreviewState {
public:
    static constexpr int MinZoom = 20;
    static constexpr int MaxZoom = 1000;

    int PaperIndex = 1;
    int PaperWidth = 21590;
    int PaperHeight = 27940;
    St_PageMargins Margins;
    bool IsPortrait = true;

    int CurrentPage = 1;
    int PageCount = 0;
    int Zoom = 100;
    En_PagingStatus Status = En_PagingStatus::None;

    // "Print": "PageID", "Width", "Height" of the settings store.
    void LoadPaper();
    void StorePaper() const;
    St_PageSetup PageSetup() const { return PageSetupFor(PaperWidth, PaperHeight, Margins, IsPortrait); }

    // "  Ready", "  Paging...", "  Done", or empty without a report.
    std::string StatusText() const;
    // "Page 2/5".
    std::string PageText() const;
    // False (the page unchanged) outside 1..PageCount.
    bool GoToPage(int page);
    // The page typed into the page edit; a text that is not a number counts as 0.
    bool EnterPage(const std::string &text);
    void SetZoom(int zoom);
    // Zoom at which the page fills the view's width, or fits it whole;
    // pixelsPerMm is the screen's resolution at 100 %.
    int WidthZoom(int viewWidth, double pixelsPerMm) const;
    int FitZoom(int viewWidth, int viewHeight, double pixelsPerMm) const;
};
