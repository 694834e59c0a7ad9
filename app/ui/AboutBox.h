#pragma once
// The About box: product name, version, the date of the executable, the cover
// picture and the maker's links.

#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
public:
    // The cover is placed over the picture frame.
    explicit TAboutBox(QWidget *cover, QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *lbVersion;
    QLabel *Label8;
    QLabel *Label4;
    QLabel *Label9;
};

// "Version " and the four-character version text.
QString AboutVersionLine();
// "Time:" and the executable's modification date in the short date format.
QString AboutFileDateLine(const QString &executable);

void ShowAboutBox(QWidget *cover, QWidget *parent = nullptr);
