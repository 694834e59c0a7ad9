/*
 * Backs the comment editor: the constructor splits a comment into tag part and free text and loads
 * the template rows of one section, the row methods copy templates into the text, and Result joins
 * both parts again. SaveTemplates writes the rows back to the same section. Last comments live in
 * static storage shared by the whole program, apart from the model.
 */
#include "app/dialogs/CommentsEditorModel.h"

#include "analysis/text/CommentTags.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

const St_CommentKindInfo &CommentKindInfo(En_CommentKind kind)
{
    // Indexed by the enum's value, so the entries must stay in the order of En_CommentKind.
    static const St_CommentKindInfo infos[3] = {
        {"AlleleComments", "Edit Allele Comments", true},
        {"EditSampleComments", "Edit Sample Comments:", false},
        {"DisableSampleComments", "Input Disable Reason", true},
    };
    return infos[static_cast<int>(kind)];
}

std::string &LastComment(En_CommentKind kind)
{
    // Callers get a reference to the stored string itself, so assigning through it is how a new
    // last comment is recorded.
    static std::string last[3];
    return last[static_cast<int>(kind)];
}

std::string CommentTemplatesFilePath()
{
    return ProgramFile("CommentsTemplate.ini");
}

bool IsCommentCharAllowed(char c)
{
    return c != '[' && c != ']' && c != '<' && c != '>';
}

ClCommentEditorModel::ClCommentEditorModel(const std::string &comment, const std::string &section)
    : m_section(section)
{
    const std::string tags = GetCommentTags(comment.c_str());
    // Brackets count as tags only when the first '[' stands before the last ']'; a comment like
    // "see [A" gets an empty TagPart.
    const bool hasTags = comment.find('[') != std::string::npos && comment.rfind(']') != std::string::npos &&
                         comment.find('[') < comment.rfind(']');
    TagPart = hasTags ? "[" + tags + "]" : std::string();
    Text = GetCommentText(comment.c_str());

    std::error_code error;
    // With the error_code overload a failed check does not throw but returns false, and so is
    // handled like a missing file.
    if (!std::filesystem::exists(CommentTemplatesFilePath(), error)) {
        Rows.assign(DesignedRows, std::string());
        return;
    }
    // Sized before reading, so each early return below still leaves ten empty rows to edit.
    Rows.assign(TemplateRows, std::string());
    const ClIniFile ini(CommentTemplatesFilePath());
    std::vector<std::string> templates;
    if (ini.HasReadError() || !ReadIniStringList(&ini, m_section, templates) || templates.empty())
        return;
    HasTemplates = true;
    for (std::size_t i = 0; i < templates.size() && i < Rows.size(); ++i)
        Rows[i] = templates[i];
    // The whole comment is compared, tags included; without an equal row the first one becomes
    // current.
    const auto equal = std::find(Rows.begin(), Rows.end(), comment);
    CurrentRow = equal == Rows.end() ? 0 : static_cast<int>(equal - Rows.begin());
    // An empty comment starts with the first template as its text.
    if (comment.empty())
        Text = Rows[0];
}

std::string ClCommentEditorModel::Result() const
{
    return TagPart + Text;
}

void ClCommentEditorModel::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return;
    CurrentRow = row;
    // An empty row leaves Text alone, so moving onto a free row does not wipe what was typed.
    // EditRow differs: clearing a row there clears Text too.
    if (!Rows[static_cast<std::size_t>(row)].empty())
        Text = Rows[static_cast<std::size_t>(row)];
}

void ClCommentEditorModel::EditRow(int row, const std::string &text)
{
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return;
    CurrentRow = row;
    Rows[static_cast<std::size_t>(row)] = text;
    Text = text;
}

bool ClCommentEditorModel::SaveTemplates() const
{
    ClIniFile ini(CommentTemplatesFilePath());
    if (ini.HasReadError()) {
        // A file that cannot be read is never rewritten.
        ShowError("Cannot write to file " + CommentTemplatesFilePath() + "!");
        return false;
    }
    std::vector<std::string> list;
    bool hasFreeRow = false;
    for (const std::string &row : Rows) {
        if (row.empty())
            hasFreeRow = true;
        else
            list.push_back(row);
    }
    // The free text is added only if a row was empty, so the list never outgrows Rows: 3 filled
    // rows of 10 and a new text give 4 entries.
    if (!Text.empty() && hasFreeRow && std::find(list.begin(), list.end(), Text) == list.end())
        list.push_back(Text);
    // The file is updated only after the list was stored in the ini object; either failure shows
    // the same message.
    if (!WriteIniStringList(&ini, m_section, list) || !ini.UpdateFile()) {
        ShowError("Cannot write to file " + CommentTemplatesFilePath() + "!");
        return false;
    }
    return true;
}
