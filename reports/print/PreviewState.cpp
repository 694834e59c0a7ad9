/*
 * Keeps the preview's paper index, page and zoom within their limits and turns the state into
 * display texts. The zoom calculations work on the page setup built from the paper, margins and
 * orientation; they return a value and leave Zoom as it is.
 */
#include "reports/print/PreviewState.h"

#include "analysis/text/TextConvert.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cmath>

void ClPrintPreviewState::LoadPaper()
{
    PaperIndex = std::clamp(FragConfig.Print.PageID, 0, PaperSizeCount - 1);
    // Entry 0 of the shared table takes its size from the settings; the other entries keep the
    // table's own.
    if (PaperIndex == 0) {
        PaperSizes[0].Width = FragConfig.Print.Width;
        PaperSizes[0].Height = FragConfig.Print.Height;
    }
    PaperWidth = PaperSizes[static_cast<size_t>(PaperIndex)].Width;
    PaperHeight = PaperSizes[static_cast<size_t>(PaperIndex)].Height;
}

void ClPrintPreviewState::StorePaper() const
{
    FragConfig.Print.PageID = PaperIndex;
    FragConfig.Print.Width = PaperWidth;
    FragConfig.Print.Height = PaperHeight;
}

std::string ClPrintPreviewState::StatusText() const
{
    switch (Status) {
    case En_PagingStatus::Ready: return "  Ready";
    case En_PagingStatus::Paging: return "  Paging...";
    case En_PagingStatus::Done: return "  Done";
    case En_PagingStatus::None: break;
    }
    return "";
}

std::string ClPrintPreviewState::PageText() const
{
    return "Page " + std::to_string(CurrentPage) + "/" + std::to_string(PageCount);
}

bool ClPrintPreviewState::GoToPage(int page)
{
    if (page < 1 || page > PageCount)
        return false;
    CurrentPage = page;
    return true;
}

bool ClPrintPreviewState::EnterPage(const std::string &text)
{
    int page = 0;
    try {
        page = TextToInt(text);
    } catch (const EConvertError &) {
        // 0 lies below the first page, so GoToPage refuses it and the current page stays.
        page = 0;
    }
    return GoToPage(page);
}

void ClPrintPreviewState::SetZoom(int zoom) { Zoom = std::clamp(zoom, MinZoom, MaxZoom); }

int ClPrintPreviewState::WidthZoom(int viewWidth, double pixelsPerMm) const
{
    const St_PageSetup page = PageSetup();
    if (page.Width <= 0 || pixelsPerMm <= 0)
        return Zoom;
    // A page 200 mm wide at 4 pixels per mm takes 800 pixels at 100 %, so a view 600 wide gives
    // 75. The cast drops the fraction, so rounding does not push the page past the view.
    return std::clamp(static_cast<int>(viewWidth * 100.0 / (page.Width * pixelsPerMm)), MinZoom, MaxZoom);
}

int ClPrintPreviewState::FitZoom(int viewWidth, int viewHeight, double pixelsPerMm) const
{
    const St_PageSetup page = PageSetup();
    if (page.Width <= 0 || page.Length <= 0 || pixelsPerMm <= 0)
        return Zoom;
    // The tighter direction decides: 200 x 300 mm at 4 pixels per mm in a 600 x 600 view gives
    // 0.75 and 0.5, so 50.
    const double zoom = std::min(viewWidth / (page.Width * pixelsPerMm), viewHeight / (page.Length * pixelsPerMm));
    return std::clamp(static_cast<int>(zoom * 100.0), MinZoom, MaxZoom);
}
