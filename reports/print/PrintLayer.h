#pragma once
// A band-and-page report layer in millimetres.
//
// A ClPrintReport holds bands of controls (labels, memos, shapes, images,
// system fields). Generate() walks the records through the need-data
// callbacks, lays the bands out onto pages and keeps every page as a display
// list (St_PrintedPage). The pages are then painted onto any QPainter: the
// preview, a printer, a PDF writer or an image.
//
// Band order on a page: page-header bands (after OnStartPage), the title band
// on the first page, then for every record the detail band, its child chain
// and its sub-detail bands (each with its own need-data loop and children),
// the summary band after the last record; page-footer bands close each page.
// A band whose height is 0 prints nothing.

#include <QColor>
#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QPagedPaintDevice;

struct St_PrintFont {
    std::string Family = "Arial";
    float Size = 9; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;
};

// Measures text in millimetres. Layout goes through it so that tests can fix it.
class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    virtual float TextWidth(std::string_view text, const St_PrintFont &font) const = 0;
    virtual float LineHeight(const St_PrintFont &font) const = 0;
};

// Qt's font metrics at a fine reference resolution; needs a QGuiApplication.
const ITextMeasure &QtTextMeasure();

// The print colour of a dye: the charts' blue, green, black for yellow, red,
// orange; grey past the fifth.
QColor PrintDyeColor(int dye);

// Millimetres per typographic point.
constexpr float MmPerPoint = 25.4f / 72.0f;

enum class En_PrintAlign { Left, Center, Right };
enum class En_SysData { PageNumber, DateTime, Date, Time, ReportTitle };
enum class En_ShapeKind { Rectangle, HorzLine, VertLine };
enum class En_BrushStyle { Solid, Clear, Horizontal };

// Paints an image control's content into a rectangle of device pixels.
using PrintPaintFn = std::function<void(QPainter &, const QRectF &)>;
// What a painter does once before its first paint (laying out and recording a
// chart); run on the writing thread before pages are painted on workers.
using PrintPrepareFn = std::function<void()>;

// One item of a generated page, in millimetres from the paper's top-left corner.
struct St_PageItem {
    enum class En_Kind { Text, Shape, Image };
    En_Kind Kind = En_Kind::Text;
    QRectF Rect;
    // Text: one entry per line, top to bottom.
    std::vector<std::string> Lines;
    St_PrintFont Font;
    En_PrintAlign Align = En_PrintAlign::Left;
    float LineHeight = 0;
    // Shape.
    En_ShapeKind Shape = En_ShapeKind::Rectangle;
    QColor Pen = Qt::black;
    QColor Brush = Qt::white;
    En_BrushStyle BrushStyle = En_BrushStyle::Solid;
    float PenWidth = 0.2f; // millimetres
    // Image: a picture, or a painter called at render time.
    QImage Picture;
    PrintPaintFn Paint;
    PrintPrepareFn Prepare;
};

struct St_PrintedPage {
    std::string Name;
    std::vector<St_PageItem> Items;
};

struct St_PageSetup {
    float Width = 215.9f;  // millimetres, as printed (turned for landscape)
    float Length = 279.4f;
    float LeftMargin = 14.4f;
    float RightMargin = 14.4f;
    float TopMargin = 15.0f;
    float BottomMargin = 15.0f;

    float UsableWidth() const;
    float UsableLength() const;
};

class ClPrintBand;
class ClPrintReport;

// A control on a band; its position is relative to the band's top-left corner.
// A control is owned by its band (ClPrintBand::Add) or by whoever made it and
// placed it with SetParent; freeing such a control takes it off its band.
class ClPrintControl {
public:
    ClPrintControl() = default;
    ClPrintControl(const ClPrintControl &) = delete;
    ClPrintControl &operator=(const ClPrintControl &) = delete;
    virtual ~ClPrintControl();
    void SetParent(ClPrintBand *band);
    ClPrintBand *Parent() const { return m_parent; }
    float Left = 0, Top = 0, Width = 0, Height = 0;
    bool Enabled = true;
    float Bottom() const { return Top + Height; }
    float Right() const { return Left + Width; }
    // The height the control takes when printed (stretching memos grow).
    virtual float PrintHeight(const ITextMeasure &) const { return Height; }
    virtual void Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const = 0;

private:
    friend class ClPrintBand;
    ClPrintBand *m_parent = nullptr;
};

// One line of text, or several lines separated by carriage returns.
class ClPrintLabel : public ClPrintControl {
public:
    std::string Caption;
    St_PrintFont Font;
    En_PrintAlign Align = En_PrintAlign::Left;
    // Alignment within the band (left, centred, right) instead of Left.
    bool AlignToBand = false;
    // The width follows the caption; with AutoHeight the height follows too.
    bool AutoSize = true;
    bool AutoHeight = false;
    void SetCaption(std::string caption, const ITextMeasure &measure);
    // Sizes the label to its caption as AutoSize and AutoHeight ask.
    void Resize(const ITextMeasure &measure);
    std::vector<std::string> CaptionLines() const;
    void Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const override;

protected:
    virtual std::string Text(const ClPrintReport &) const { return Caption; }
};

// A system field: the page number (after its text), date, time or the title.
class ClPrintSysData : public ClPrintLabel {
public:
    En_SysData Data = En_SysData::PageNumber;

protected:
    std::string Text(const ClPrintReport &report) const override;
};

// Lines of text; with WordWrap they break at word boundaries to the width,
// with AutoStretch the memo grows to its text.
class ClPrintMemo : public ClPrintControl {
public:
    std::vector<std::string> Lines; // paragraphs
    St_PrintFont Font;
    bool WordWrap = true;
    bool AutoStretch = true;
    void SetText(std::string_view text);
    std::vector<std::string> LaidOutLines(const ITextMeasure &measure) const;
    float PrintHeight(const ITextMeasure &measure) const override;
    void Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const override;
};

class ClPrintShape : public ClPrintControl {
public:
    En_ShapeKind Shape = En_ShapeKind::Rectangle;
    QColor Pen = Qt::black;
    QColor Brush = Qt::white;
    En_BrushStyle BrushStyle = En_BrushStyle::Solid;
    float PenWidth = 0.2f;
    void Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const override;
};

// An image: a fixed picture, or a painter whose copy is kept with the page.
class ClPrintImage : public ClPrintControl {
public:
    QImage Picture;
    PrintPaintFn Paint;
    PrintPrepareFn Prepare;
    void Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const override;
};

enum class En_BandType { Title, PageHeader, Detail, Child, SubDetail, Summary, PageFooter };

class ClPrintBand {
public:
    ClPrintBand(ClPrintReport &report, En_BandType type);
    ~ClPrintBand();
    ClPrintBand(const ClPrintBand &) = delete;
    ClPrintBand &operator=(const ClPrintBand &) = delete;

    En_BandType Type;
    float Height = 10;
    bool Enabled = true;
    // Starts a new page before the band unless the page holds nothing yet.
    bool ForceNewPage = false;
    // Printed right after this band.
    ClPrintBand *Child = nullptr;
    // Sub-detail bands: the band they follow (null: the report's detail record)
    // and their records; without NeedData a sub-detail prints once.
    ClPrintBand *Master = nullptr;
    std::function<bool()> NeedData;
    // Called before the band is laid out; false leaves it out this time.
    std::function<bool(ClPrintBand &)> BeforePrint;

    template <class T> T *Add()
    {
        auto control = std::make_unique<T>();
        T *raw = control.get();
        m_owned.push_back(std::move(control));
        Attach(raw);
        return raw;
    }
    ClPrintLabel *AddLabel(std::string caption, float left, float top, const St_PrintFont &font = {});
    // Takes the control off the band, freeing it when the band owns it; false
    // when it is not on this band.
    bool Remove(ClPrintControl *control);
    // Moves the control to the front (painted last).
    void BringToFront(ClPrintControl *control);
    // The band's controls in painting order.
    const std::vector<ClPrintControl *> &Controls() const { return m_controls; }
    // Height when printed: at least Height, grown to stretched controls; 0 stays 0.
    float PrintHeight(const ITextMeasure &measure) const;
    ClPrintReport &Report() const { return m_report; }

private:
    friend class ClPrintControl;
    void Attach(ClPrintControl *control);
    void Detach(ClPrintControl *control);

    ClPrintReport &m_report;
    std::vector<ClPrintControl *> m_controls;
    std::vector<std::unique_ptr<ClPrintControl>> m_owned;
};

class ClPrintReport {
public:
    ClPrintReport();
    ~ClPrintReport();
    ClPrintReport(const ClPrintReport &) = delete;
    ClPrintReport &operator=(const ClPrintReport &) = delete;

    St_PageSetup Page;
    std::string Title;
    const ITextMeasure *Measure = nullptr; // null: Qt's metrics

    ClPrintBand *AddBand(En_BandType type);
    bool RemoveBand(const ClPrintBand *band);
    const std::vector<std::unique_ptr<ClPrintBand>> &Bands() const { return m_bands; }

    // The report's records; without it the detail band prints once.
    std::function<bool()> NeedData;
    std::function<void()> BeforePrint;
    std::function<void()> OnStartPage;
    std::function<void()> OnEndPage;

    // Generates every page. Returns false when cancelled (checked between
    // pages); the pages made so far stay.
    bool Generate(const std::function<bool()> &cancelled = {});
    bool Generating() const { return m_generating; }

    // While generating: the page being filled (1-based), the room left above
    // the footers, and a page break.
    int PageNumber() const { return static_cast<int>(m_pages.size()); }
    float SpaceLeft() const;
    void NewPage();

    const std::vector<St_PrintedPage> &Pages() const { return m_pages; }
    // Page names set by the report's users, one per page in order; each page
    // takes the name of its index when there is one.
    std::vector<std::string> PageNames;
    const ITextMeasure &TextMeasure() const;

private:
    void StartPage();
    void EndPage();
    bool PrintBand(ClPrintBand &band);
    void PrintBandTree(ClPrintBand &band);
    void PrintSubDetails(const ClPrintBand *master);
    void EmitBand(const ClPrintBand &band, float height);
    float FooterHeight() const;
    bool Stopped() const { return m_stopped; }

    std::vector<std::unique_ptr<ClPrintBand>> m_bands;
    std::vector<St_PrintedPage> m_pages;
    float m_cursor = 0;          // millimetres from the paper's top
    bool m_pageHasBody = false;  // a band other than the headers is on the page
    bool m_generating = false;
    bool m_stopped = false;
    bool m_inPageBreak = false;
    std::function<bool()> m_cancelled;
};

// Paints one page; scale is device pixels per millimetre and origin the
// device position of the paper's top-left corner.
void RenderPage(const St_PrintedPage &page, QPainter &painter, double scale, QPointF origin = {});

// A page as an image of the given resolution, on white paper.
QImage RenderPageImage(const St_PrintedPage &page, const St_PageSetup &setup, double dotsPerInch);

// Paints the pages onto a printer or PDF writer, one device page each.
// Returns false when the device fails or cancelled() says so between pages.
bool PaintPages(QPagedPaintDevice &device, const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                const std::function<bool()> &cancelled = {});

// Writes the pages as a PDF file, atomically: a failure leaves no file and
// says why.
bool WritePdf(const std::string &path, const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
              std::string *error = nullptr);

// Writes every page as an image, JPEG or PNG by the extension of path; with
// several pages each file name gets "_" and the page's name (or number)
// before the extension. Each file is written atomically. Returns the files
// written; on a failure error says why and the remaining pages are skipped.
std::vector<std::string> ExportPageImages(const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                                          const std::string &path, double dotsPerInch, std::string *error = nullptr);
