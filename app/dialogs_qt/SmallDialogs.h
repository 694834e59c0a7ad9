#pragma once
// Small shared dialogs: the data start point, help topics and a check list.

#include <string>
#include <vector>

class QWidget;

// "Get Start": the automatic flag and the start scan, in and out. True on OK.
bool ShowGetStartEndDialog(bool &automatic, int &start, QWidget *parent = nullptr);

// "Help": one topic, or several (titles and texts of the same count; an empty
// title leaves its topic out), shown as a page rendered from memory.
void ShowHelpText(const std::string &caption, const std::string &title, const std::string &text,
                  QWidget *parent = nullptr);
void ShowHelpTopics(const std::string &caption, const std::vector<std::string> &titles,
                    const std::vector<std::string> &texts, QWidget *parent = nullptr);

// "Multiple Selection": one check box per name. On OK flags get one value per
// name and true is returned; Cancel leaves them unchanged.
bool ShowMultiSelectDialog(const std::vector<std::string> &names, std::vector<bool> &flags,
                           QWidget *parent = nullptr);
