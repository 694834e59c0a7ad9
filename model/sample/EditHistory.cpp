/*
 * Implements the history items that keep the value an allele or calibration edit replaced. Each
 * item pairs a stamped header with its old value, and the value methods turn that value into table
 * texts and titles or stream it. The write and read methods of each type must keep the same field
 * order. Readers fill a local value first and assign it only on success.
 */
#include "model/sample/EditHistory.h"

#include "platform/bytes/ByteStream.h"

#include <cstdio>

St_AlleleEditHistoryItem::St_AlleleEditHistoryItem(uint8_t kind, const char *text, const St_AllelePeak &peak)
{
    StampHistoryUser(*this);
    SetOperation(GetAlleleEditOperationName(kind));
    SetModule(text ? text : "");
    OldValue = peak;
    // The reference points to a peak owned by a layer's table, which can be cleared while the
    // history lives on, so the stored copy drops it.
    OldValue.ReferencePeak = nullptr;
}

// The header travels as one block of bytes, so the copy keeps the original stamp instead of
// receiving a new one. The copy constructor relies on this operator too.
St_AlleleEditHistoryItem &St_AlleleEditHistoryItem::operator=(const St_AlleleEditHistoryItem &source)
{
    if (&source != this) {
        SetHeaderBytes(source.GetHeaderBytes());
        OldValue = source.OldValue;
    }
    return *this;
}

int St_AlleleEditHistoryItem::GetValueTexts(std::vector<std::string> &texts) const
{
    OldValue.GetTableRow(texts);
    return static_cast<int>(texts.size());
}

int St_AlleleEditHistoryItem::GetValueTitles(std::vector<std::string> &titles) const
{
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    return static_cast<int>(titles.size());
}

bool St_AlleleEditHistoryItem::WriteValue(std::ostream &out) const
{
    WriteAllelePeak(out, OldValue);
    // The result is the stream's state, so an earlier failure on the same stream also gives false.
    return static_cast<bool>(out);
}

bool St_AlleleEditHistoryItem::ReadValue(std::istream &in)
{
    St_AllelePeak peak;
    if (!ReadAllelePeak(in, peak))
        return false;
    OldValue = peak;
    return true;
}

St_CalibrationEditHistoryItem &St_CalibrationEditHistoryItem::operator=(const St_CalibrationEditHistoryItem &source)
{
    if (&source != this) {
        SetHeaderBytes(source.GetHeaderBytes());
        OldValue = source.OldValue;
    }
    return *this;
}

int St_CalibrationEditHistoryItem::GetValueTexts(std::vector<std::string> &texts) const
{
    texts.clear();
    char text[48];
    for (const St_Point &p : OldValue) {
        // Sizes are held in tenths: the point (2450, 1390) is shown as "2450, 139.0".
        std::snprintf(text, sizeof text, "%d, %.1f", p.x, p.y * 0.1);
        texts.emplace_back(text);
    }
    return static_cast<int>(texts.size());
}

// One title per point, numbered from 1, so titles and texts have equal counts and pair up by
// index.
int St_CalibrationEditHistoryItem::GetValueTitles(std::vector<std::string> &titles) const
{
    titles.clear();
    for (size_t i = 0; i < OldValue.size(); ++i)
        titles.push_back("Point " + std::to_string(i + 1));
    return static_cast<int>(titles.size());
}

bool St_CalibrationEditHistoryItem::WriteValue(std::ostream &out) const
{
    WritePlain(out, static_cast<int32_t>(OldValue.size()));
    for (const St_Point &p : OldValue) {
        WritePlain(out, p.x);
        WritePlain(out, p.y);
    }
    return static_cast<bool>(out);
}

bool St_CalibrationEditHistoryItem::ReadValue(std::istream &in)
{
    int32_t count = 0;
    // The 8 is the stored size of one point, two int32 values. The count must be accepted before
    // it sizes the vector.
    if (!ReadHistoryCount(in, 8, count))
        return false;
    std::vector<St_Point> points(static_cast<size_t>(count));
    for (St_Point &p : points)
        if (!ReadPlain(in, p.x) || !ReadPlain(in, p.y))
            return false;
    OldValue = std::move(points);
    return true;
}
