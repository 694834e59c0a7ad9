#pragma once
// Comment tag lists. A comment buffer holds a list of tags at its head,
// "[<Tag1><Tag2>]", followed by free text. Results never exceed 255
// characters, nor what the buffer holds.

#include <cstddef>
#include <string>

constexpr std::size_t MaxCommentLength = 255;

// What lies between the first "[" and the last "]"; empty without both.
std::string GetCommentTags(const char *comment);
// What lies before the first "[" and after the last "]"; the whole text when
// there is no tag list.
std::string GetCommentText(const char *comment);

// Appends the tag to the list and moves the list to the head. Fails, leaving
// the buffer unchanged, for a null tag, a tag text found anywhere in the
// comment, or a result that does not fit.
bool AddCommentTag(char *buffer, std::size_t bufferSize, const char *tag);
// Replaces the free text, keeping the tags; fails like AddCommentTag.
bool SetCommentText(char *buffer, std::size_t bufferSize, const char *text);
// Removes the tag (compared without regard to ASCII case) and rewrites the
// comment with the list at its head.
void RemoveCommentTag(char *buffer, std::size_t bufferSize, const char *tag);

template <std::size_t N>
bool AddCommentTag(char (&buffer)[N], const char *tag)
{
    return AddCommentTag(buffer, N, tag);
}
template <std::size_t N>
bool SetCommentText(char (&buffer)[N], const char *text)
{
    return SetCommentText(buffer, N, text);
}
template <std::size_t N>
void RemoveCommentTag(char (&buffer)[N], const char *tag)
{
    RemoveCommentTag(buffer, N, tag);
}
