/*
 * Edits a tagged comment by taking it apart into tag list and free text, joining the new parts in
 * a separate string and copying that back through Store, where the size is checked.
 * RemoveCommentTag instead rebuilds the comment in a scratch buffer, first the remaining tags
 * through AddCommentTag, then the free text through SetCommentText. That order matters:
 * AddCommentTag refuses a tag whose text already occurs in the buffer, so free text present
 * earlier could block a tag.
 */
#include "analysis/text/CommentTags.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Positions of the first "[" and of the last "]" after it; false without a list.
bool FindTagList(std::string_view s, std::size_t &open, std::size_t &close)
{
    open = s.find('[');
    close = s.rfind(']');
    return open != std::string_view::npos && close != std::string_view::npos && close > open;
}

std::string_view ViewOf(const char *text) { return text ? std::string_view(text) : std::string_view(); }

// Copies the result when it fits the buffer and the comment limit.
bool Store(char *buffer, std::size_t bufferSize, const std::string &result)
{
    // The zero test must come first, since bufferSize - 1 would wrap around to a huge limit.
    if (!buffer || bufferSize == 0 || result.size() > std::min(MaxCommentLength, bufferSize - 1))
        return false;
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return true;
}

} // namespace

std::string GetCommentTags(const char *comment)
{
    const std::string_view s = ViewOf(comment);
    std::size_t open, close;
    if (!FindTagList(s, open, close))
        return std::string();
    return std::string(s.substr(open + 1, close - open - 1));
}

std::string GetCommentText(const char *comment)
{
    const std::string_view s = ViewOf(comment);
    std::size_t open, close;
    if (!FindTagList(s, open, close))
        return std::string(s);
    return std::string(s.substr(0, open)) + std::string(s.substr(close + 1));
}

bool AddCommentTag(char *buffer, std::size_t bufferSize, const char *tag)
{
    if (!buffer || !tag || std::strstr(buffer, tag))
        return false;
    std::string result(1, '[');
    // With tag B, "x[<A>]y" becomes "[<A><B>]xy".
    result.append(GetCommentTags(buffer)).append(1, '<').append(tag).append(">]").append(GetCommentText(buffer));
    return Store(buffer, bufferSize, result);
}

bool SetCommentText(char *buffer, std::size_t bufferSize, const char *text)
{
    if (!buffer || !text)
        return false;
    const std::string tags = GetCommentTags(buffer);
    std::string result;
    if (!tags.empty())
        result.append(1, '[').append(tags).append(1, ']');
    result.append(text);
    return Store(buffer, bufferSize, result);
}

void RemoveCommentTag(char *buffer, std::size_t bufferSize, const char *tag)
{
    if (!buffer || bufferSize == 0)
        return;
    const std::string freeText = GetCommentText(buffer);
    const std::string tags = GetCommentTags(buffer);
    // Rebuilt aside, so that a comment that no longer fits stays as it was.
    std::string rebuilt(bufferSize, '\0');
    std::string parts[10];
    // Splitting "<A><B>" at "><" leaves "<A" and "B>", so the outer brackets still have to be
    // stripped from the parts. Without tags there is one empty part, which AddCommentTag refuses
    // because strstr finds an empty text in any buffer.
    const int last = SplitAtSeparator(tags, "><", parts);
    const std::string removed = AsciiUpper(tag ? tag : "");
    for (int k = 0; k <= last; ++k) {
        std::string &part = parts[k];
        RemoveChars(part, "<>");
        if (AsciiUpper(part) != removed)
            AddCommentTag(rebuilt.data(), bufferSize, part.c_str());
    }
    if (SetCommentText(rebuilt.data(), bufferSize, freeText.c_str()))
        std::memcpy(buffer, rebuilt.c_str(), std::strlen(rebuilt.c_str()) + 1);
}
