/*
 * Runs the comment tag functions over tables of cases, each giving a comment, the argument and the
 * expected result. A comment is one fixed char field that holds a bracketed tag list and free
 * text. The editing functions rewrite that field in place, so the tests fill a buffer, call the
 * function and compare the whole string. The length tests use buffers of several sizes to pin down
 * that a change which does not fit leaves the field as it was.
 */
#include "analysis/text/CommentTags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The buffer starts zeroed and strncpy copies at most 255 characters, so the last byte stays zero
// and longer input is cut, not left unterminated.
struct St_Comment {
    char text[256] = {};
    explicit St_Comment(const std::string &s) { std::strncpy(text, s.c_str(), sizeof text - 1); }
};

TEST(CommentTagsTest, ReadingTagsAndText)
{
    struct Case {
        std::string comment, tags, text;
    };
    // The tag list reaches to the last ']', so "[<A>]mid]end" has the tags "<A>]mid" and the text
    // "end". In "x]y[z" the ']' comes before the '[', so there is no list and all of it is text.
    const Case cases[] = {
        {"[<Confirmed><Deleted>]seen twice", "<Confirmed><Deleted>", "seen twice"},
        {"note[<Confirmed>]", "<Confirmed>", "note"},
        {"a[<X>]b", "<X>", "ab"},
        {"plain", "", "plain"},
        {"", "", ""},
        {"open [ only", "", "open [ only"},
        {"close ] only", "", "close ] only"},
        {"x]y[z", "", "x]y[z"},
        {"[<A>]mid]end", "<A>]mid", "end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(GetCommentTags(c.comment.c_str()), c.tags);
        EXPECT_EQ(GetCommentText(c.comment.c_str()), c.text);
    }
    EXPECT_EQ(GetCommentTags(nullptr), "");
    EXPECT_EQ(GetCommentText(nullptr), "");
}

TEST(CommentTagsTest, AddCommentTag)
{
    struct Case {
        std::string comment;
        const char *tag;
        bool added;
        std::string result;
    };
    // Adding a tag also moves the list to the front, as "note[<Confirmed>]" shows. "Confirmed by
    // hand" is refused although it has no tag list: the word in the free text already counts.
    const Case cases[] = {
        {"", "Confirmed", true, "[<Confirmed>]"},
        {"[<Confirmed>]", "Deleted", true, "[<Confirmed><Deleted>]"},
        {"note[<Confirmed>]", "Deleted", true, "[<Confirmed><Deleted>]note"},
        {"Confirmed by hand", "Confirmed", false, "Confirmed by hand"},
        {"[<Deleted>]", "Deleted", false, "[<Deleted>]"},
        {"x", nullptr, false, "x"},
        {"x", "", false, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comment);
        St_Comment comment(c.comment);
        EXPECT_EQ(AddCommentTag(comment.text, c.tag), c.added);
        EXPECT_EQ(std::string(comment.text), c.result);
    }
}

TEST(CommentTagsTest, LengthLimits)
{
    // "[<T>]" is 5 characters; the free text fills the rest.
    for (size_t total : {254u, 255u, 256u, 300u}) {
        SCOPED_TRACE(total);
        // For 256 the text is 251 characters and stays so, as 251 + 5 exceeds 255. For 300 the
        // helper has already cut the 295 characters to 255.
        St_Comment comment(std::string(total - 5, 'x'));
        const bool fits = total <= 255;
        EXPECT_EQ(AddCommentTag(comment.text, "T"), fits);
        EXPECT_EQ(std::strlen(comment.text), fits ? total : std::min<size_t>(total - 5, 255));
    }
    // Never more than the field holds: a 67-byte peak comment takes 66 characters.
    for (size_t freeLength : {61u, 62u}) {
        SCOPED_TRACE(freeLength);
        // No size is passed to the calls, so the limit comes from the array's type. 61 + 5 = 66
        // fills the 67 bytes with the terminator, while 62 + 5 = 67 is refused.
        char field[67] = {};
        std::memset(field, 'y', freeLength);
        const bool fits = freeLength + 5 <= 66;
        EXPECT_EQ(AddCommentTag(field, "T"), fits);
        EXPECT_EQ(std::strlen(field), fits ? freeLength + 5 : freeLength);
        EXPECT_EQ(SetCommentText(field, std::string(70, 'z').c_str()), false);
    }
    // One byte holds just the terminator, so an empty text is the one write that succeeds.
    char tiny[1] = {};
    EXPECT_FALSE(AddCommentTag(tiny, "T"));
    EXPECT_FALSE(SetCommentText(tiny, "a"));
    EXPECT_TRUE(SetCommentText(tiny, ""));
}

TEST(CommentTagsTest, SetCommentText)
{
    struct Case {
        std::string comment;
        const char *text;
        bool written;
        std::string result;
    };
    // The new text replaces what stood on both sides of the list, so "pre" and "post" both go. An
    // empty text clears, but a null one is refused and changes nothing.
    const Case cases[] = {
        {"[<Deleted>]old", "abc", true, "[<Deleted>]abc"},
        {"old", "abc", true, "abc"},
        {"pre[<A>]post", "", true, "[<A>]"},
        {"old", nullptr, false, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comment);
        St_Comment comment(c.comment);
        EXPECT_EQ(SetCommentText(comment.text, c.text), c.written);
        EXPECT_EQ(std::string(comment.text), c.result);
    }
}

TEST(CommentTagsTest, RemoveCommentTag)
{
    struct Case {
        std::string comment;
        const char *tag;
        std::string result;
    };
    // Tags match without regard to case, and the brackets go with the last tag. A tag that is not
    // found still has the list moved to the front, as "note[<A><B>]" shows.
    const Case cases[] = {
        {"[<Confirmed><Deleted>]x", "confirmed", "[<Deleted>]x"},
        {"[<Confirmed><Deleted>]x", "Deleted", "[<Confirmed>]x"},
        {"[<Deleted>]", "Deleted", ""},
        {"note[<A><B>]", "Other", "[<A><B>]note"},
        {"no tags", "A", "no tags"},
        {"[<A><B><C>]t", "B", "[<A><C>]t"},
        {"[<1><2><3><4><5><6><7><8><9><10><11>]", "1", "[<2><3><4><5><6><7><8><9><1011>]"},
        {"[<A>]x", nullptr, "[<A>]x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comment);
        St_Comment comment(c.comment);
        RemoveCommentTag(comment.text, c.tag);
        EXPECT_EQ(std::string(comment.text), c.result);
    }
}

// A tag list not in the normal form grows when rewritten; when that no longer
// fits the field, the comment stays as it was instead of losing its text.
TEST(CommentTagsTest, RemoveKeepsCommentThatWouldNotFit)
{
    // The text has 18 characters. Its normal form "[<a><b><c>]free text" has 20 and needs 21 bytes
    // with the terminator, one more than the field has.
    char field[20] = {};
    std::strcpy(field, "[a><b><c]free text");
    RemoveCommentTag(field, "x");
    EXPECT_STREQ(field, "[a><b><c]free text");

    char roomy[64] = {};
    std::strcpy(roomy, "[a><b><c]free text");
    RemoveCommentTag(roomy, "b");
    EXPECT_STREQ(roomy, "[<a><c>]free text");
}

} // namespace
