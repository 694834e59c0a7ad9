#pragma once
// The comment editor: a comment's tag part stays as it is while its free text
// is edited, with reusable templates per kind in "CommentsTemplate.ini".

#include <string>
#include <vector>

enum class En_CommentKind { Allele, Sample, DisableReason };

struct St_CommentKindInfo {
    const char *Section; // of "CommentsTemplate.ini"
    const char *Caption;
    bool RemembersLast;  // an empty comment starts with the last one confirmed
};
const St_CommentKindInfo &CommentKindInfo(En_CommentKind kind);

// The last comment of the kind confirmed in this run (empty for kinds that
// do not remember one).
std::string &LastComment(En_CommentKind kind);

// "CommentsTemplate.ini" in the program folder.
std::string CommentTemplatesFilePath();

// Characters that cannot be typed into a comment.
bool IsCommentCharAllowed(char c);

class ClCommentEditorModel {
public:
    static constexpr int TemplateRows = 10;   // rows under the header when the file exists
    static constexpr int DesignedRows = 14;   // rows under the header without a file

    ClCommentEditorModel(const std::string &comment, const std::string &section);

    std::string TagPart; // "[" + tags + "]" or empty
    std::string Text;    // the free text being edited
    // The grid's template rows (the header row excluded).
    std::vector<std::string> Rows;
    bool HasTemplates = false; // the header "Comment Templates" is shown
    int CurrentRow = 0;        // index into Rows

    // The tag part followed by the edited text.
    std::string Result() const;
    // Selecting or editing a row copies its text into the edit.
    void SelectRow(int row);
    void EditRow(int row, const std::string &text);
    // Writes the non-empty rows and, when the free text is new and a row is
    // free, the free text as the next template. False (with the message shown)
    // when the file cannot be written.
    bool SaveTemplates() const;

private:
    std::string m_section;
};
