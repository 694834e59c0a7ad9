#pragma once
// The folder picker and the one-line edit that keeps arrow keys and Tab.

#include <QLineEdit>
#include <QString>

#include <string>

class QWidget;

// Where a file or folder dialog starts: the folder when it exists here, else
// the user's home (a stored default such as "c:\\" names no folder here).
QString StartFolderHere(const std::string &folder);

// Shows a folder browser starting at path (see StartFolderHere). True with
// the chosen folder in path; false, path unchanged, when cancelled.
bool BrowseForFolder(QWidget *owner, const std::string &title, std::string &path);

// A line edit for grid cells: the arrow keys and Tab (with Backtab) stay with
// the edit (its event filters see them) instead of moving the focus or
// triggering shortcuts.
class TMSGEdit : public QLineEdit {
public:
    explicit TMSGEdit(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
};
