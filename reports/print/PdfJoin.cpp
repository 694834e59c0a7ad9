#include "reports/print/PdfJoin.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

namespace {

bool IsDelimiter(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '/' || c == '[' ||
           c == ']' || c == '<' || c == '>' || c == '(' || c == ')' || c == '{' || c == '}' || c == '%';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<long> NumberAt(std::string_view text, size_t &at)
{
    long value = 0;
    const auto [end, fault] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (fault != std::errc() || end == text.data() + at)
        return std::nullopt;
    at = static_cast<size_t>(end - text.data());
    return value;
}

// The object number of the indirect reference "N G R" starting at text[at], if
// one starts there; next is then the position after it.
std::optional<long> ReferenceAt(std::string_view text, size_t at, size_t &next)
{
    if (at > 0 && !IsDelimiter(text[at - 1]))
        return std::nullopt;
    size_t p = at;
    const std::optional<long> number = NumberAt(text, p);
    if (!number || p >= text.size() || text[p] != ' ')
        return std::nullopt;
    ++p;
    if (p >= text.size() || !IsDigit(text[p]) || !NumberAt(text, p))
        return std::nullopt;
    if (p + 1 >= text.size() || text[p] != ' ' || text[p + 1] != 'R')
        return std::nullopt;
    p += 2;
    if (p < text.size() && !IsDelimiter(text[p]))
        return std::nullopt;
    next = p;
    return number;
}

// The first "/Key N G R" of text, if any.
std::optional<long> ReferenceOfKey(std::string_view text, std::string_view key)
{
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        size_t p = at + key.size();
        if (p < text.size() && !IsDelimiter(text[p]))
            continue;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r'))
            ++p;
        size_t next = 0;
        if (const std::optional<long> number = ReferenceAt(text, p, next))
            return number;
    }
    return std::nullopt;
}

struct St_PdfObject {
    long Number = 0;
    std::string_view Bytes; // from "N G obj" to the next object or the cross-reference table
};

struct St_PdfDocument {
    std::string_view Header; // before the first object
    std::vector<St_PdfObject> Objects; // in file order
    std::map<long, size_t> ByNumber;   // object number -> index in Objects
    long Size = 0;
    long Root = 0;
    long Info = -1;
    long Pages = 0;
    std::vector<long> Kids;

    const St_PdfObject *Find(long number) const
    {
        const auto found = ByNumber.find(number);
        return found == ByNumber.end() ? nullptr : &Objects[found->second];
    }
};

// The part of an object that may hold references: all of it, or its
// dictionary when it is a stream.
size_t TextEnd(std::string_view object)
{
    for (size_t at = object.find("stream"); at != std::string_view::npos; at = object.find("stream", at + 1)) {
        const bool before = at > 0 && (object[at - 1] == '>' || object[at - 1] == '\n' || object[at - 1] == '\r' ||
                                       object[at - 1] == ' ');
        const size_t after = at + 6;
        if (before && after < object.size() && (object[after] == '\n' || object[after] == '\r'))
            return at;
    }
    return object.size();
}

bool Parse(std::string_view bytes, St_PdfDocument &doc, std::string &why)
{
    const size_t start = bytes.rfind("startxref");
    if (start == std::string_view::npos) {
        why = "no startxref";
        return false;
    }
    size_t p = start + 9;
    while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\n' || bytes[p] == '\r'))
        ++p;
    const std::optional<long> xref = NumberAt(bytes, p);
    if (!xref || *xref <= 0 || static_cast<size_t>(*xref) >= start ||
        bytes.substr(static_cast<size_t>(*xref), 4) != "xref") {
        why = "no cross-reference table";
        return false;
    }
    const size_t trailer = bytes.find("trailer", static_cast<size_t>(*xref));
    if (trailer == std::string_view::npos || trailer > start) {
        why = "no trailer";
        return false;
    }
    // The table's subsections: "first count", then count entries of 20 bytes.
    std::vector<std::pair<size_t, long>> offsets;
    p = static_cast<size_t>(*xref) + 4;
    for (;;) {
        while (p < trailer && (bytes[p] == ' ' || bytes[p] == '\n' || bytes[p] == '\r'))
            ++p;
        if (p >= trailer)
            break;
        const std::optional<long> first = NumberAt(bytes, p);
        if (p < trailer && bytes[p] == ' ')
            ++p;
        const std::optional<long> count = NumberAt(bytes, p);
        if (!first || !count || *first < 0 || *count < 0) {
            why = "a damaged cross-reference table";
            return false;
        }
        while (p < trailer && bytes[p] != '\n')
            ++p;
        ++p;
        for (long i = 0; i < *count; ++i, p += 20) {
            if (p + 20 > trailer) {
                why = "a cut cross-reference table";
                return false;
            }
            const std::string_view entry = bytes.substr(p, 20);
            size_t q = 0;
            const std::optional<long> offset = NumberAt(entry, q);
            if (!offset || entry[17] != 'n')
                continue;
            if (*offset <= 0 || static_cast<size_t>(*offset) >= static_cast<size_t>(*xref)) {
                why = "an object outside the file";
                return false;
            }
            offsets.emplace_back(static_cast<size_t>(*offset), *first + i);
        }
    }
    if (offsets.empty()) {
        why = "no objects";
        return false;
    }
    std::sort(offsets.begin(), offsets.end());
    doc.Header = bytes.substr(0, offsets.front().first);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const size_t from = offsets[i].first;
        const size_t to = i + 1 < offsets.size() ? offsets[i + 1].first : static_cast<size_t>(*xref);
        St_PdfObject object{offsets[i].second, bytes.substr(from, to - from)};
        size_t q = 0;
        const std::optional<long> number = NumberAt(object.Bytes, q);
        if (!number || *number != object.Number || object.Bytes.find(" obj") == std::string_view::npos) {
            why = "a cross-reference entry that does not point at its object";
            return false;
        }
        if (!doc.ByNumber.emplace(object.Number, doc.Objects.size()).second) {
            why = "an object listed twice";
            return false;
        }
        doc.Objects.push_back(object);
    }
    const std::string_view trailerText = bytes.substr(trailer, start - trailer);
    size_t sizeAt = trailerText.find("/Size");
    std::optional<long> size;
    if (sizeAt != std::string_view::npos) {
        sizeAt += 5;
        while (sizeAt < trailerText.size() && trailerText[sizeAt] == ' ')
            ++sizeAt;
        size = NumberAt(trailerText, sizeAt);
    }
    const std::optional<long> root = ReferenceOfKey(trailerText, "/Root");
    if (!size || !root) {
        why = "a trailer without size or root";
        return false;
    }
    doc.Size = *size;
    doc.Root = *root;
    doc.Info = ReferenceOfKey(trailerText, "/Info").value_or(-1);
    const St_PdfObject *catalog = doc.Find(doc.Root);
    const std::optional<long> pages = catalog ? ReferenceOfKey(catalog->Bytes, "/Pages") : std::nullopt;
    const St_PdfObject *tree = pages ? doc.Find(*pages) : nullptr;
    if (!tree) {
        why = "no page tree";
        return false;
    }
    doc.Pages = *pages;
    const std::string_view text = tree->Bytes;
    const size_t kids = text.find("/Kids");
    const size_t open = kids == std::string_view::npos ? kids : text.find('[', kids);
    const size_t close = open == std::string_view::npos ? open : text.find(']', open);
    if (close == std::string_view::npos) {
        why = "a page tree without pages";
        return false;
    }
    for (size_t at = open + 1; at < close;) {
        size_t next = 0;
        if (const std::optional<long> kid = ReferenceAt(text, at, next)) {
            const St_PdfObject *page = doc.Find(*kid);
            if (!page || page->Bytes.find("/Type /Pages") != std::string_view::npos) {
                why = "a page tree of more than one level";
                return false;
            }
            doc.Kids.push_back(*kid);
            at = next;
        } else {
            ++at;
        }
    }
    return true;
}

// Appends the text with every reference renumbered; false when one names an
// object the mapping lacks.
bool AppendRenumbered(std::string &out, std::string_view text, const std::map<long, long> &mapping)
{
    size_t copied = 0;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '(') {
            // A literal string, with its escapes and nested brackets, is copied as it is.
            int depth = 0;
            for (; at < text.size(); ++at) {
                if (text[at] == '\\') {
                    ++at;
                } else if (text[at] == '(') {
                    ++depth;
                } else if (text[at] == ')' && --depth == 0) {
                    ++at;
                    break;
                }
            }
            continue;
        }
        size_t next = 0;
        if (IsDigit(c)) {
            if (const std::optional<long> number = ReferenceAt(text, at, next)) {
                const auto found = mapping.find(*number);
                if (found == mapping.end())
                    return false;
                size_t numberEnd = at;
                NumberAt(text, numberEnd);
                out.append(text.substr(copied, at - copied));
                out += std::to_string(found->second);
                copied = numberEnd;
                at = next;
                continue;
            }
            while (at < text.size() && (IsDigit(text[at]) || text[at] == '.'))
                ++at;
            continue;
        }
        ++at;
    }
    out.append(text.substr(copied));
    return true;
}

// The object with its own number replaced and its references renumbered.
bool AppendObject(std::string &out, const St_PdfObject &object, long number, const std::map<long, long> &mapping)
{
    const std::string_view bytes = object.Bytes;
    size_t head = 0;
    NumberAt(bytes, head);
    out += std::to_string(number);
    const size_t textEnd = TextEnd(bytes);
    if (!AppendRenumbered(out, bytes.substr(head, textEnd - head), mapping))
        return false;
    out.append(bytes.substr(textEnd));
    return true;
}

} // namespace

bool JoinPdfDocuments(const std::vector<std::string_view> &documents, std::string &joined, std::string *error)
{
    const auto fail = [error](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (documents.empty())
        return fail("no documents to join");
    std::vector<St_PdfDocument> docs(documents.size());
    for (size_t d = 0; d < documents.size(); ++d) {
        std::string why;
        if (!Parse(documents[d], docs[d], why))
            return fail("document " + std::to_string(d + 1) + ": " + why);
    }
    const St_PdfDocument &first = docs.front();
    // Each later document's objects follow, numbered on; its catalogue and
    // information go, its page tree becomes the first one's.
    long next = first.Size;
    std::vector<std::map<long, long>> mappings(docs.size());
    for (const St_PdfObject &object : first.Objects)
        mappings[0][object.Number] = object.Number;
    std::vector<long> kids = first.Kids;
    for (size_t d = 1; d < docs.size(); ++d) {
        const St_PdfDocument &doc = docs[d];
        for (const St_PdfObject &object : doc.Objects) {
            if (object.Number == doc.Root || object.Number == doc.Info)
                continue;
            mappings[d][object.Number] = object.Number == doc.Pages ? first.Pages : next++;
        }
        for (long kid : doc.Kids)
            kids.push_back(mappings[d].at(kid));
    }

    std::string out;
    std::size_t total = 0;
    for (std::string_view document : documents)
        total += document.size();
    out.reserve(total + 1024);
    out.append(first.Header);
    std::vector<size_t> offsets(static_cast<size_t>(next), 0);
    for (size_t d = 0; d < docs.size(); ++d) {
        for (const St_PdfObject &object : docs[d].Objects) {
            const auto mapped = mappings[d].find(object.Number);
            if (mapped == mappings[d].end() || (d > 0 && object.Number == docs[d].Pages))
                continue;
            const long number = mapped->second;
            if (number < 0 || number >= next)
                return fail("an object numbered outside the table");
            offsets[static_cast<size_t>(number)] = out.size();
            if (d == 0 && object.Number == first.Pages) {
                // The page tree of the whole: every page, and their count.
                const std::string_view text = object.Bytes;
                const size_t open = text.find('[', text.find("/Kids"));
                const size_t close = text.find(']', open);
                std::string tree(text.substr(0, open + 1));
                for (long kid : kids)
                    tree += "\n" + std::to_string(kid) + " 0 R";
                tree += "\n";
                std::string rest(text.substr(close));
                const size_t count = rest.find("/Count");
                if (count != std::string::npos) {
                    size_t p = count + 6;
                    while (p < rest.size() && rest[p] == ' ')
                        ++p;
                    size_t end = p;
                    while (end < rest.size() && IsDigit(rest[end]))
                        ++end;
                    rest.replace(p, end - p, std::to_string(kids.size()));
                }
                out += tree + rest;
                continue;
            }
            if (d == 0) {
                out.append(object.Bytes);
            } else if (!AppendObject(out, object, number, mappings[d])) {
                return fail("document " + std::to_string(d + 1) + ": a reference to an object it lacks");
            }
        }
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(next) + "\n";
    char entry[32];
    for (long number = 0; number < next; ++number) {
        const size_t offset = offsets[static_cast<size_t>(number)];
        if (offset == 0)
            std::snprintf(entry, sizeof entry, "%010d %05d f \n", 0, number == 0 ? 65535 : 0);
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<<\n/Size " + std::to_string(next) + "\n";
    if (first.Info >= 0)
        out += "/Info " + std::to_string(first.Info) + " 0 R\n";
    out += "/Root " + std::to_string(first.Root) + " 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    joined = std::move(out);
    return true;
}
