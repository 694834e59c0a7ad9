/*
 * Builds the HTML of the help dialog from plain string pieces, HelpPage wrapping a body made by
 * one of the two body functions, and checks the input of small dialogs.
 */
#include "app/dialogs/HelpPage.h"

#include "analysis/text/TextConvert.h"
#include "platform/messages/Messages.h"

std::string HelpTextBody(const std::string &title, const std::string &text)
{
    return "<b><font face='Arial' size='5'>" + title + ":</font></b><br><br><font size='4'>" + text + "</font>";
}

std::string HelpTopicsBody(const std::vector<std::string> &titles, const std::vector<std::string> &texts)
{
    std::string body;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // A missing text counts as empty, so texts may be shorter than titles. Surplus texts are
        // ignored.
        if (!titles[i].empty())
            body += "<b><font face='Arial' size='4'>" + titles[i] + ":</font></b><br><br>" +
                    (i < texts.size() ? texts[i] : std::string());
        body += "<br><br>";
    }
    return body;
}

std::string HelpPage(const std::string &body)
{
    return "<html>\n<body>\n" + body + "\n</body>\n</html>\n";
}

std::vector<bool> InitialMultiSelectChecks(std::size_t nameCount, const std::vector<bool> &flags)
{
    // Flags of another length are dropped as a whole, never matched up in part.
    if (flags.size() == nameCount)
        return flags;
    return std::vector<bool>(nameCount, false);
}

bool ParseStartPoint(const std::string &text, int &start)
{
    try {
        // TextToInt throws before the assignment, so start keeps its old value when the text is
        // rejected.
        start = TextToInt(text);
        return true;
    } catch (const EConvertError &) {
        ShowError("Invalid integer number!");
        return false;
    }
}
