/*
 * Wraps Qt's directory chooser and writes the caller's path only after a folder was picked.
 */
#include "app/dialogs_qt/BrowseForFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString StartFolderHere(const std::string &folder)
{
    const QString start = QString::fromStdString(folder);
    return !start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath();
}

bool BrowseForFolder(QWidget *owner, const std::string &title, std::string &path)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, QString::fromStdString(title), StartFolderHere(path));
    // Qt reports a cancelled dialog as an empty string.
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}
