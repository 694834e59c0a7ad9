/*
 * Reads a Luminex CSV export into samples of medians and counts, then corrects the medians.
 * ReadCsvRecord hands Load one record at a time, and Load goes from header lines to block starts
 * to well rows, joining the rows of a well by its location. Index p means the same probe in
 * Probes, m_probeColumns, Medians and Counts. Subtraction and normalization change Medians and
 * leave RawMedians alone, which is what lets RestoreMedians undo them. A successful Load ends with
 * a search for the background well that SubtractBackground works from.
 */
#include "modules/tracecompare/mlpa/Luminex.h"

#include "analysis/text/TextConvert.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace {

// NaN marks a median that could not be read. It compares unequal to itself, so tests for it go
// through std::isnan.
constexpr float Missing = std::numeric_limits<float>::quiet_NaN();

std::string Upper(std::string text)
{
    // The cast matters: std::toupper is undefined for a negative char, which bytes above 127 can
    // be.
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Moves the cell, trimmed of blanks, to the end of the cells; the cell is left empty.
void AddTrimmedCell(std::string &cell, std::vector<std::string> &cells)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t b = 0, e = cell.size();
    while (b < e && blank(cell[b]))
        ++b;
    while (e > b && blank(cell[e - 1]))
        --e;
    // The tail is cut first, because cutting the front would shift the index e. A cell of blanks
    // ends with b equal to e and becomes empty.
    cell.erase(e);
    cell.erase(0, b);
    cells.push_back(std::move(cell));
    // A moved-from string has an unspecified value, so it is cleared before the reader appends the
    // next cell to it.
    cell.clear();
}

int LeadingInt(const std::string &text)
{
    const double v = LeadingNumber(text);
    // Converting a double outside the int range is undefined, so such values are clamped: 1e12
    // gives the largest int. Text without a number arrives as 0.
    if (!(v > double(std::numeric_limits<int>::min()) && v < double(std::numeric_limits<int>::max())))
        return v > 0 ? std::numeric_limits<int>::max() : (v < 0 ? std::numeric_limits<int>::min() : 0);
    return int(v);
}

// The header field of a key, or null.
std::string *HeadField(St_Luminex_Head &head, const std::string &key)
{
    // Pairs an upper-case key with a pointer to a member, so a further plain text field needs one
    // more table row. DATE and SAMPLES are absent because Load takes more than one cell from their
    // lines.
    struct Entry {
        const char *Key;
        std::string St_Luminex_Head::*Field;
    };
    static const Entry entries[] = {
        {"PROGRAM", &St_Luminex_Head::Program},
        {"BUILD", &St_Luminex_Head::Build},
        {"SN", &St_Luminex_Head::SN},
        {"SESSION", &St_Luminex_Head::Session},
        {"OPERATOR", &St_Luminex_Head::Operator},
        {"TEMPLATEID", &St_Luminex_Head::TemplateID},
        {"TEMPLATENAME", &St_Luminex_Head::TemplateName},
        {"TEMPLATEVERSION", &St_Luminex_Head::TemplateVersion},
        {"TEMPLATEDESCRIPTION", &St_Luminex_Head::TemplateDescription},
        {"TEMPLATEDEVELOPINGCOMPANY", &St_Luminex_Head::TemplateDevelopingCompany},
        {"TEMPLATEAUTHOR", &St_Luminex_Head::TemplateAuthor},
        {"SAMPLEVOLUME", &St_Luminex_Head::SampleVolume},
        {"DDATE", &St_Luminex_Head::DDate},
        {"SAMPLETIMEOUT", &St_Luminex_Head::SampleTimeout},
        {"BATCHAUTHOR", &St_Luminex_Head::BatchAuthor},
        {"BATCHSTARTTIME", &St_Luminex_Head::BatchStartTime},
        {"BATCHSTOPTIME", &St_Luminex_Head::BatchStopTime},
        {"BATCHDESCRIPTION", &St_Luminex_Head::BatchDescription},
    };
    for (const Entry &entry : entries)
        if (key == entry.Key)
            return &(head.*entry.Field);
    return nullptr;
}

// The block whose well rows are being read; None while Load is among header lines.
enum class En_Block { None, Median, Count };

} // namespace

namespace {

// The longest leading decimal number of the text (after blanks), possibly
// infinite; false when the text starts with none.
bool ParseLeadingNumber(const std::string &text, double &value)
{
    // Scans by hand to find where the number ends, then converts just that piece. "12.5 pg" gives
    // 12.5, ".5" gives 0.5, and "-" or "n/a" gives false.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        ++j;
    const std::size_t digitsStart = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        ++j;
    // Digits on both sides of the point are added up, so "5." and ".5" pass while a lone "." does
    // not.
    std::size_t digits = j - digitsStart;
    if (j < text.size() && text[j] == '.') {
        ++j;
        const std::size_t fraction = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        digits += j - fraction;
    }
    if (digits == 0)
        return false;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        // The exponent is taken only when a digit follows it. In "12e" or "12e+x" the index j
        // stays before the 'e' and the value is 12.
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
            while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                ++k;
            j = k;
        }
    }
    // Read alike in every locale; beyond the double's range a value is
    // infinite (missing as a cell) or 0.
    value = TextToFloat(std::string_view(text).substr(i, j - i));
    return true;
}

// A median cell: its leading number when it fits a float, else missing.
float MedianValue(const std::string &cell)
{
    double value = 0.0;
    // Written as a negated "<=" so that an infinite value and a NaN both fail it and become
    // missing.
    if (!ParseLeadingNumber(cell, value) || !(std::fabs(value) <= double(std::numeric_limits<float>::max())))
        return Missing;
    return float(value);
}

// A count cell: its leading number truncated when it fits an int, else missing.
int CountValue(const std::string &cell)
{
    double value = 0.0;
    // The limits are widened by one because truncation follows: 2147483647.9 still gives
    // 2147483647, while 2147483648 is refused.
    if (!ParseLeadingNumber(cell, value) ||
        !(value > double(std::numeric_limits<int>::min()) - 1.0 && value < double(std::numeric_limits<int>::max()) + 1.0))
        return LuminexMissingCount;
    return int(value);
}

} // namespace

double LeadingNumber(const std::string &text)
{
    double value = 0.0;
    // Unlike the cell readers, this gives 0 both for no number and for an infinite one, so a
    // caller cannot tell either from a real 0.
    return ParseLeadingNumber(text, value) && std::isfinite(value) ? value : 0.0;
}

// Reads one record, which may span lines when a quoted cell holds line breaks. True always comes
// with at least one cell, so Load may use cells[0] unchecked; a blank line gives one empty cell.
// False means the end of the input, a read error (the bad bit) or an unclosed quote (OpenQuoteLine
// above 0), and the caller has to tell these apart.
bool ReadCsvRecord(std::istream &in, std::vector<std::string> &cells, St_CsvPosition &position)
{
    cells.clear();
    position.OpenQuoteLine = 0;
    std::string cell;
    bool quoted = false, closed = false, any = false;
    int quoteLine = 0;
    // Read from the stream's buffer: a character at a time through the stream
    // would check the stream's state for each.
    using Traits = std::char_traits<char>;
    // A last record without a line end returns true but leaves the stream at its end; the next
    // call stops here.
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::streambuf *const buffer = in.rdbuf();
    // Going through the buffer bypasses the stream's own bookkeeping, so the end of input has to
    // be put into the stream's state by hand.
    const auto next = [&]() -> Traits::int_type {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof()))
            in.setstate(std::ios::eofbit | std::ios::failbit);
        return c;
    };
    // Consumes the next character only if it is the expected one, which allows a look ahead for a
    // doubled quote or for the '\n' of a CRLF.
    const auto nextIs = [&](char expected) {
        if (!Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type(expected)))
            return false;
        buffer->sbumpc();
        return true;
    };
    try {
        for (Traits::int_type c; !Traits::eq_int_type(c = next(), Traits::eof());) {
            any = true;
            const char ch = Traits::to_char_type(c);
            if (quoted) {
                if (ch == '"') {
                    // Two quotes inside a quoted cell stand for one: "a""b" is read as a"b. A
                    // single one closes the cell.
                    if (nextIs('"')) {
                        cell += '"';
                    } else {
                        quoted = false;
                        closed = true;
                    }
                } else {
                    // Line breaks inside quotes stay in the cell but still count, so that later
                    // line numbers are right.
                    if (ch == '\n')
                        ++position.Line;
                    cell += ch;
                }
                // Inside quotes, commas and line ends are plain text and must not reach the tests
                // below.
                continue;
            }
            if (ch == ',') {
                AddTrimmedCell(cell, cells);
                closed = false;
            } else if (ch == '\n' || ch == '\r') {
                // CRLF, a lone '\n' and a lone '\r' each end one record and count as one line.
                if (ch == '\r')
                    nextIs('\n');
                ++position.Line;
                break;
            } else if (closed && ch != ' ' && ch != '\t') {
                // Text after a closing quote: that quote was meant to open the
                // next cell, and the quote before it was left open.
                position.OpenQuoteLine = quoteLine;
                return false;
            } else if (ch == '"') {
                quoted = true;
                // Line counts the line ends passed so far, so the line being read is one further.
                quoteLine = position.Line + 1;
            } else {
                cell += ch;
            }
        }
    } catch (const std::ios_base::failure &) {
        // A failed read of the file: reported by the bad bit, as the stream's
        // own reads do.
        in.setstate(std::ios::badbit | std::ios::failbit);
        cells.clear();
        return false;
    }
    // The input ended inside quotes; the line of the opening quote is reported, as the end of the
    // file would not help to find it.
    if (quoted) {
        position.OpenQuoteLine = quoteLine;
        return false;
    }
    if (!any)
        return false;
    // The last cell has no comma after it, so it is added here. "a,b," therefore gives three
    // cells, the last one empty.
    AddTrimmedCell(cell, cells);
    return true;
}

int St_Luminex_SampleData::ValueCount() const
{
    return int(std::count_if(Medians.begin(), Medians.end(), [](float v) { return !std::isnan(v); }));
}

// Head and Background are left alone. Background points to one of the samples emptied here, so a
// caller has to set it to null as well, as both loads do.
void ClLuminex::Clear()
{
    Probes.clear();
    Samples.Clear();
    m_probeColumns.clear();
}

St_Luminex_SampleData *ClLuminex::FindSample(const std::string &location) const
{
    for (St_Luminex_SampleData *sample : Samples.GetVector())
        if (sample->Location == location)
            return sample;
    return nullptr;
}

bool ClLuminex::LoadFile(const std::string &path)
{
    ClRegularFileStream file;
    std::string reason;
    // A file that cannot be opened also drops the data of the former one, so an old result is
    // never taken for the new file's.
    if (!file.Open(path, MaxLuminexFileBytes, reason)) {
        Head = {};
        Clear();
        Background = nullptr;
        m_loadError = "Cannot open file " + path + ": " + reason;
        return false;
    }
    if (Load(file.Stream()))
        return true;
    // Replaces the general text set by Load with the path and the cause known to the file object.
    if (file.Stream().bad())
        m_loadError = "Cannot read file " + path + ": " + file.ReadFailureReason();
    return false;
}

// A small state machine. A data-type line notes which block is coming, the LOCATION line after it
// opens that block, and rows are then stored by well until an empty first cell or another
// data-type line. Blocks other than MEDIAN and COUNT are never opened, so their rows run through
// the header tests instead. On failure the object is left empty, with m_loadError set.
bool ClLuminex::Load(std::istream &in)
{
    Head = {};
    Clear();
    Background = nullptr;
    m_loadError.clear();

    En_Block open = En_Block::None;
    bool medianPending = false, countPending = false, samplesSeen = false;
    int totalEventsColumn = -1, medianRows = 0;
    std::vector<std::string> cells;
    // The wells read so far by location: a file of many wells is read in linear time.
    std::unordered_map<std::string, St_Luminex_SampleData *> wells;
    St_CsvPosition position;
    while (ReadCsvRecord(in, cells, position)) {
        const std::string key = Upper(cells[0]);
        // The data-type line is recognised by its parts, so it is found with or without a blank or
        // colon in its first cell.
        const bool blockStart = key.find("DATA") != std::string::npos && key.find("TYPE") != std::string::npos;
        if (open != En_Block::None && !blockStart) {
            if (cells[0].empty()) { // the block's rows end here
                open = En_Block::None;
                continue;
            }
            // A repeated column header inside an open block is not a well.
            if (key == "LOCATION")
                continue;
            // The reference is to the map's own slot, so filling it below also records the new
            // well. A count row finds the sample its median row created, or the other way round.
            St_Luminex_SampleData *&sample = wells[cells[0]];
            if (!sample) {
                sample = Samples.Add(new St_Luminex_SampleData);
                sample->Location = cells[0];
                sample->Name = cells[0] + "_" + (cells.size() > 1 ? cells[1] : std::string());
            }
            if (open == En_Block::Median) {
                // The first row of a location that gave values wins; later rows for it in this
                // kind of block are skipped.
                if (!sample->Medians.empty())
                    continue;
                ++medianRows;
                for (std::size_t p = 0; p < m_probeColumns.size(); ++p) {
                    const std::size_t column = std::size_t(m_probeColumns[p]);
                    // A short row ends the list early instead of leaving gaps, so Medians may be
                    // shorter than Probes but index p still means the same probe.
                    if (column >= cells.size())
                        break;
                    sample->Medians.push_back(MedianValue(cells[column]));
                }
                if (totalEventsColumn > 0 && std::size_t(totalEventsColumn) < cells.size())
                    sample->TotalEvents = LeadingInt(cells[std::size_t(totalEventsColumn)]);
                const std::string name = Upper(sample->Name);
                if (name.find("BLANK") != std::string::npos || name.find("BLANCO") != std::string::npos)
                    sample->Type = LuminexSample_Blank;
                // Kept as read, before subtraction or normalization, for RestoreMedians.
                sample->RawMedians = sample->Medians;
            } else {
                if (!sample->Counts.empty())
                    continue;
                for (std::size_t p = 0; p < m_probeColumns.size(); ++p) {
                    const std::size_t column = std::size_t(m_probeColumns[p]);
                    if (column >= cells.size())
                        break;
                    sample->Counts.push_back(CountValue(cells[column]));
                }
            }
            continue;
        }
        if (cells.size() < 2 || cells[0].empty())
            continue;
        if (std::string *field = HeadField(Head, key)) {
            *field = cells[1];
        } else if (key == "DATE") {
            Head.Date = cells[1];
            if (cells.size() > 2)
                Head.Time = cells[2];
        } else if (key == "SAMPLES") {
            samplesSeen = true;
            Head.SampleCount = LeadingInt(cells[1]);
            if (cells.size() > 3 && Upper(cells[2]) == "MINEVENTS")
                Head.MinEvents = LeadingInt(cells[3]);
        } else if (blockStart) {
            open = En_Block::None;
            const std::string type = Upper(cells[1]);
            medianPending = type == "MEDIAN";
            countPending = type == "COUNT";
        } else if (key == "LOCATION") {
            // The probe list comes from the first header that names probes, and later blocks reuse
            // its columns. With Location, Sample, A, an empty cell, B and Total Events, the probes
            // are A and B, their columns are 2 and 4, and the total is in column 5.
            if (Probes.empty()) {
                for (std::size_t column = 2; column < cells.size(); ++column) {
                    const std::string name = Upper(cells[column]);
                    if (name == "NOTES")
                        break;
                    if (name == "TOTAL EVENTS") {
                        totalEventsColumn = int(column);
                        break;
                    }
                    if (cells[column].empty())
                        continue;
                    Probes.push_back({cells[column], false});
                    m_probeColumns.push_back(int(column));
                }
            }
            // A block opens only after a SAMPLES line has been seen, so a LOCATION line in the
            // file's head cannot start one.
            if (samplesSeen && medianPending)
                open = En_Block::Median;
            else if (samplesSeen && countPending)
                open = En_Block::Count;
            // Each data-type line opens at most one block, so the flags are used up here.
            medianPending = countPending = false;
        }
    }
    // The order of the tests picks the most basic cause: a read error or an open quote also cuts
    // the rows short, and would otherwise be reported as missing median data.
    if (in.bad())
        m_loadError = "Failed to read the file.";
    else if (position.OpenQuoteLine > 0)
        m_loadError = "Line " + std::to_string(position.OpenQuoteLine) + ": a quoted cell is not closed.";
    else if (medianRows == 0)
        m_loadError = "The file holds no median data.";
    if (!m_loadError.empty()) {
        Head = {};
        Clear();
        return false;
    }
    DetectBackground();
    return true;
}

// Looks for the one well that is lowest for more than half of the probes, provided the lowest
// values lie far below the middle ones. Blank samples take no part. When nothing qualifies it
// returns null and leaves Background unchanged.
St_Luminex_SampleData *ClLuminex::DetectBackground()
{
    const std::vector<St_Luminex_SampleData *> &samples = Samples.GetVector();
    std::vector<int> smallest(samples.size(), 0);
    double sumMin = 0.0, sumMid = 0.0;
    bool anyValue = false;
    std::vector<float> values;
    for (std::size_t p = 0; p < Probes.size(); ++p) {
        values.clear();
        int lowest = -1; // the first sample of the smallest value
        for (std::size_t s = 0; s < samples.size(); ++s)
            if (samples[s]->Type != LuminexSample_Blank && samples[s]->HasMedian(p)) {
                const float value = samples[s]->Medians[p];
                // The strict comparison gives a tie to the earlier sample.
                if (lowest < 0 || value < samples[std::size_t(lowest)]->Medians[p])
                    lowest = int(s);
                values.push_back(value);
            }
        if (values.empty())
            continue; // a probe without values takes no part
        anyValue = true;
        // For an even count this is the upper of the two middle values: of 10, 20, 30 and 40 it is
        // 30. nth_element reorders values, which is why the lowest is remembered as a sample
        // index.
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        sumMin += samples[std::size_t(lowest)]->Medians[p];
        sumMid += *middle;
        ++smallest[std::size_t(lowest)];
    }
    // The lowest values together must be at most a fifth of the middle ones. Sums of 30 and 200
    // pass, as 150 is not above 200; 50 and 200 do not.
    if (!anyValue || 5.0 * sumMin > sumMid)
        return nullptr;
    int best = -1, bestCount = 0;
    for (std::size_t s = 0; s < smallest.size(); ++s)
        if (smallest[s] > bestCount) {
            bestCount = smallest[s];
            best = int(s);
        }
    // The division is whole, so 5 probes need at least 3 wins and 10 need 6. Probes without values
    // still count in the total.
    if (best < 0 || bestCount <= int(Probes.size()) / 2)
        return nullptr;
    SetBackground(samples[std::size_t(best)]);
    return Background;
}

void ClLuminex::SetBackground(St_Luminex_SampleData *sample)
{
    if (sample == Background)
        return;
    // At most one sample is the background, so the former one goes back to normal before the new
    // one is marked. Passing null just clears the mark.
    if (Background)
        Background->Type = LuminexSample_Normal;
    Background = sample;
    if (Background)
        Background->Type = LuminexSample_Background;
}

void ClLuminex::RestoreMedians()
{
    for (St_Luminex_SampleData *sample : Samples.GetVector())
        sample->Medians = sample->RawMedians;
}

void ClLuminex::SubtractBackground()
{
    if (!Background)
        return;
    // A copy, because the background sample is itself in the loop and drops to 0 there; samples
    // after it would otherwise have nothing subtracted.
    const std::vector<float> b = Background->Medians;
    for (St_Luminex_SampleData *sample : Samples.GetVector()) {
        const std::size_t n = std::min(b.size(), sample->Medians.size());
        // With a background of 40, a median of 100 becomes 60 and one of 35 becomes 0 rather than
        // negative. A median missing on either side is left as it is.
        for (std::size_t j = 0; j < n; ++j)
            if (!std::isnan(b[j]) && !std::isnan(sample->Medians[j]))
                sample->Medians[j] = std::max(0.0f, sample->Medians[j] - b[j]);
    }
}

void ClLuminex::Normalize()
{
    for (St_Luminex_SampleData *sample : Samples.GetVector())
        sample->Normalized = false;
    // The control-gene method returns false before it changes a median, so the fallback starts
    // from untouched values.
    if (!NormalizeByControlGenes())
        NormalizeByMean();
}

bool ClLuminex::NormalizeByControlGenes()
{
    std::vector<std::size_t> controls;
    for (std::size_t p = 0; p < Probes.size(); ++p)
        if (Probes[p].IsControl)
            controls.push_back(p);
    if (controls.empty())
        return false;
    const std::vector<St_Luminex_SampleData *> &samples = Samples.GetVector();
    std::vector<double> c(samples.size(), 0.0);
    double largest = 0.0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        double sum = 0.0;
        int n = 0;
        for (std::size_t p : controls)
            if (samples[s]->HasMedian(p)) {
                sum += samples[s]->Medians[p];
                ++n;
            }
        // The mean over the control probes this sample has values for, so a missing one does not
        // pull it down.
        c[s] = n ? sum / n : 0.0;
        largest = std::max(largest, c[s]);
    }
    // With no usable control signal in the whole set, the method gives up and leaves the work to
    // the mean.
    if (largest < 0.01)
        return false;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        // A sample without control signal keeps its medians and stays marked as not normalized;
        // dividing by its mean would blow the values up.
        if (c[s] < 0.01)
            continue;
        // Control medians of 200 and 300 have a mean of 250, so the factor is 0.004 and a median
        // of 500 becomes 2.
        const float f = float(1.0 / c[s]);
        for (float &v : samples[s]->Medians)
            v *= f;
        samples[s]->Normalized = true;
        samples[s]->NormFactor = f;
    }
    return true;
}

bool ClLuminex::NormalizeByMean()
{
    const std::vector<St_Luminex_SampleData *> &samples = Samples.GetVector();
    std::vector<double> m(samples.size(), 0.0);
    double maxMean = 0.0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        double sum = 0.0;
        int n = 0;
        for (float v : samples[s]->Medians) {
            if (std::isnan(v))
                continue;
            // Values at or below 0.001 count in n but add nothing, so 0, 100 and 200 have a mean
            // of 100, not 150.
            ++n;
            if (v > 0.001f)
                sum += v;
        }
        m[s] = n ? sum / n : 0.0;
        // Blank samples are kept out of the largest mean but still go through the scaling loop
        // below.
        if (samples[s]->Type != LuminexSample_Blank)
            maxMean = std::max(maxMean, m[s]);
    }
    for (std::size_t s = 0; s < samples.size(); ++s) {
        // A mean of 0 gives -1, which fails the range test and so also avoids a division by zero.
        const double factor = m[s] > 0.0 ? maxMean / m[s] : -1.0;
        samples[s]->NormFactor = float(factor);
        // A sample more than a hundred times weaker than the strongest is left unscaled: with a
        // largest mean of 500, a mean of 100 gives 5 and passes, while a mean of 4 gives 125 and
        // does not.
        if (factor >= 0.01 && factor <= 100.0) {
            for (float &v : samples[s]->Medians)
                v = float(v / m[s]);
            samples[s]->Normalized = true;
        }
    }
    return true;
}
