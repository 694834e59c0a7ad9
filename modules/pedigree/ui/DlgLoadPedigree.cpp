/*
 * One dialog serves both opening and saving, told apart by the mode given to the constructor. The
 * pedigree name leads: each change of its text derives the names of the other two files from it.
 * The check boxes write straight to two static flags, and the getters consult those flags, so a
 * file that is switched off comes back as an empty name. The two functions at the end run the
 * dialog and copy the names out only after Ok.
 */
#include "modules/pedigree/ui/DlgLoadPedigree.h"

#include "modules/pedigree/ui/PedigreeDialogs.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

// Shared by all dialogs and changed at the click itself, so a box switched before Cancel keeps its
// new state the next time.
bool TLoadPedigreeDlg::UseSampleMap = true;
bool TLoadPedigreeDlg::UseParameterFile = true;

namespace {

// "Text (*.a)|*.a|..." as Qt's name filters.
QStringList NameFilters(const std::string &filter)
{
    // "A|*.a;*.b|C|*.c" splits into four parts and gives "A (*.a *.b)" and "C (*.c)". A last
    // caption without a pattern is dropped by the loop's bound.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by blanks. A closing semicolon, as in "*.ped;", turns into a
        // trailing blank, which trimmed() removes.
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns.trimmed() + ")";
    }
    return filters;
}

std::string ReplaceExtension(const std::string &name, const char *extension)
{
    // Both fam.ped and plain fam become fam.smp for ".smp".
    return std::filesystem::path(name).replace_extension(extension).string();
}

void SetFieldColour(QLineEdit *edit, bool window)
{
    // An empty style sheet brings back the normal background; otherwise the field takes the button
    // colour and looks inactive.
    edit->setStyleSheet(window ? QString() : QStringLiteral("QLineEdit { background: palette(button); }"));
}

} // namespace

std::function<bool(TLoadPedigreeDlg::St_FileQuestion &, QWidget *)> &TLoadPedigreeDlg::AskFile()
{
    // The static is built at the first call and returned by reference, so assigning to AskFile()
    // replaces the question for every later caller.
    static std::function<bool(St_FileQuestion &, QWidget *)> ask = [](St_FileQuestion &question, QWidget *parent) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        const QStringList filters = NameFilters(question.filter);
        dialog.setNameFilters(filters);
        // The index counts from 1 and the list from 0. An index outside the list leaves the
        // dialog's own first selection.
        if (question.filterIndex >= 1 && question.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[question.filterIndex - 1]);
        QString suffix = QString::fromStdString(question.defaultExtension);
        if (suffix.startsWith('.'))
            suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
        if (!question.path.empty())
            dialog.selectFile(QString::fromStdString(question.path));
        // Cancelling returns before path and filterIndex are written, so the question keeps what
        // the caller put in.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        question.path = dialog.selectedFiles().front().toStdString();
        // indexOf gives -1 for a filter it does not find; adding 1 makes that 0, and max raises it
        // to 1, so the result is a valid 1-based index whenever there are filters.
        question.filterIndex = std::max(static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1, 1);
        return true;
    };
    return ask;
}

TLoadPedigreeDlg::TLoadPedigreeDlg(int mode, const std::string &pedigreeFile, const std::string &sampleMapFile,
                                   QWidget *parent)
    : QDialog(parent), m_mode(mode)
{
    auto *layout = new QVBoxLayout(this);
    auto *pnlPedigree = new QWidget(this);
    auto *grid = new QGridLayout(pnlPedigree);
    grid->setContentsMargins(0, 0, 0, 0);
    const QIcon glyph = style()->standardIcon(mode == 1 ? QStyle::SP_DialogOpenButton : QStyle::SP_DialogSaveButton);
    const char *hint = mode == 1 ? "Open..." : "Save...";
    auto button = [&](QWidget *owner) {
        auto *b = new QToolButton(owner);
        b->setIcon(glyph);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    grid->addWidget(new QLabel("Pedigree File (*.Pre, *.Ped)", pnlPedigree), 0, 0, 1, 2);
    edPedFile = new QLineEdit(pnlPedigree);
    btnPedFile = button(pnlPedigree);
    grid->addWidget(edPedFile, 1, 0);
    grid->addWidget(btnPedFile, 1, 1);
    chkSmpFile = new QCheckBox("Individual-Sample Accordance File (*.SMP)", pnlPedigree);
    chkAutoSetSmp = new QCheckBox("Auto Load", pnlPedigree);
    grid->addWidget(chkSmpFile, 2, 0);
    grid->addWidget(chkAutoSetSmp, 2, 1);
    edSmpFile = new QLineEdit(pnlPedigree);
    btnSmpFile = button(pnlPedigree);
    grid->addWidget(edSmpFile, 3, 0);
    grid->addWidget(btnSmpFile, 3, 1);
    layout->addWidget(pnlPedigree);

    pnlLociDescript = new QWidget(this);
    auto *loci = new QGridLayout(pnlLociDescript);
    loci->setContentsMargins(0, 0, 0, 0);
    chkDatFile = new QCheckBox("Loci Description File (*.dat)", pnlLociDescript);
    edLociDescript = new QLineEdit(pnlLociDescript);
    btnLociDescript = button(pnlLociDescript);
    loci->addWidget(chkDatFile, 0, 0, 1, 2);
    loci->addWidget(edLociDescript, 1, 0);
    loci->addWidget(btnLociDescript, 1, 1);
    layout->addWidget(pnlLociDescript);
    // When opening, this panel is hidden but its widgets still exist, because the handlers and
    // GetParameterFile use them in both modes.
    pnlLociDescript->setVisible(mode == 0);
    setWindowTitle(mode == 1 ? "Load Pedigree File" : "Save Pedigree File");

    layout->addSpacing(12);
    const St_OkCancelRow row = MakeOkCancelRow("&Ok", "&Cancel");
    layout->addLayout(row.Layout);
    connect(row.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(row.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);

    // textChanged, unlike textEdited, also fires for setText, so a name chosen with the button
    // updates the other fields too.
    connect(edPedFile, &QLineEdit::textChanged, this, [this] { edPedFileChange(); });
    connect(chkAutoSetSmp, &QCheckBox::clicked, this, [this] { chkAutoSetSmpClick(); });
    connect(chkSmpFile, &QCheckBox::clicked, this, [this] { chkSmpFileClick(); });
    connect(chkDatFile, &QCheckBox::clicked, this, [this] { chkDatFileClick(); });
    connect(btnPedFile, &QToolButton::clicked, this, [this] { btnPedFileClick(); });
    connect(btnSmpFile, &QToolButton::clicked, this, [this] { btnSmpFileClick(); });
    connect(btnLociDescript, &QToolButton::clicked, this, [this] { btnLociDescriptClick(); });

    // Setting an empty text into the empty field sends no signal, so the handler is also called
    // directly.
    edPedFile->setText(QString::fromStdString(pedigreeFile));
    edPedFileChange();
    // This must follow the pedigree name, whose handler has just filled the field with a derived
    // name. The caller's name replaces that one, even when it is empty.
    edSmpFile->setText(QString::fromStdString(sampleMapFile));
    chkAutoSetSmp->setChecked(true);
    chkSmpFile->setChecked(UseSampleMap);
    chkDatFile->setChecked(UseParameterFile);
    // setChecked does not send clicked, so the handlers are run by hand to bring the fields in
    // line with the boxes. The sample map handler comes after the automatic one and so settles the
    // field's final colour.
    chkAutoSetSmpClick();
    chkSmpFileClick();
    chkDatFileClick();
}

void TLoadPedigreeDlg::edPedFileChange()
{
    const std::string name = edPedFile->text().toStdString();
    // An empty name is passed on as it is, since replacing the extension of an empty path would
    // give a bare ".smp".
    edSmpFile->setText(QString::fromStdString(name.empty() ? name : ReplaceExtension(name, ".smp")));
    edLociDescript->setText(QString::fromStdString(name.empty() ? name : ReplaceExtension(name, ".dat")));
}

void TLoadPedigreeDlg::chkAutoSetSmpClick()
{
    const bool automatic = chkAutoSetSmp->isChecked();
    edSmpFile->setReadOnly(automatic);
    // The field looks editable only if it is enabled as well, as it may be switched off by the
    // sample map box.
    SetFieldColour(edSmpFile, !automatic && edSmpFile->isEnabled());
    if (!automatic)
        edSmpFile->setFocus();
}

void TLoadPedigreeDlg::chkSmpFileClick()
{
    UseSampleMap = chkSmpFile->isChecked();
    chkAutoSetSmp->setEnabled(UseSampleMap);
    edSmpFile->setEnabled(UseSampleMap);
    SetFieldColour(edSmpFile, UseSampleMap);
}

void TLoadPedigreeDlg::chkDatFileClick()
{
    UseParameterFile = chkDatFile->isChecked();
    edLociDescript->setEnabled(UseParameterFile);
    SetFieldColour(edLociDescript, UseParameterFile);
}

void TLoadPedigreeDlg::btnPedFileClick()
{
    St_FileQuestion question;
    question.path = edPedFile->text().toStdString();
    if (m_mode == 1) {
        question.filter = "Pedigree files (*.ped; *.ped)|*.pre;*.ped|All files(*.*)|*.*";
    } else {
        question.save = true;
        question.filter = "Pedigree files (*.ped)|*.ped;|Pedigree files (*.pre)|*.pre;|Other files (*.*)|*.*;";
        std::string extension = std::filesystem::path(question.path).extension().string();
        // Lower case lets FAM.PED match as well. The unsigned char parameter matters because
        // tolower is undefined for negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (question.path.empty())
            extension = "ped";
        else if (!extension.empty())
            extension.erase(0, 1);
        // fam.PRE gives pre and filter 2, fam.ped gives filter 1, and fam.xyz keeps xyz as suffix
        // with filter 3. An empty name gets the suffix ped, but the path test sends it to filter
        // 3.
        question.filterIndex = extension == "ped" && !question.path.empty() ? 1 : extension == "pre" ? 2 : 3;
        question.defaultExtension = extension;
    }
    if (!AskFile()(question, this))
        return;
    // A new text runs edPedFileChange and so replaces the other two names; choosing the same file
    // again leaves them untouched.
    if (QString::fromStdString(question.path) != edPedFile->text())
        edPedFile->setText(QString::fromStdString(question.path));
}

void TLoadPedigreeDlg::btnSmpFileClick()
{
    St_FileQuestion question;
    question.save = m_mode == 0;
    question.filter = "SMP files (*.smp)|*.smp";
    question.defaultExtension = question.save ? ".smp" : "";
    question.path = edSmpFile->text().toStdString();
    if (!AskFile()(question, this))
        return;
    edSmpFile->setText(QString::fromStdString(question.path));
    // A hand-picked map ends the automatic mode. The handler is called directly because setChecked
    // sends no clicked signal; it makes the field editable and moves the focus there.
    chkAutoSetSmp->setChecked(false);
    chkAutoSetSmpClick();
}

void TLoadPedigreeDlg::btnLociDescriptClick()
{
    if (m_mode != 0)
        return;
    St_FileQuestion question;
    question.save = true;
    question.filter = "Loci Description Files (*.dat)|*.dat";
    question.defaultExtension = ".dat";
    question.path = edLociDescript->text().toStdString();
    if (AskFile()(question, this))
        edLociDescript->setText(QString::fromStdString(question.path));
}

std::string TLoadPedigreeDlg::GetPedigreeFile() const
{
    return edPedFile->text().toStdString();
}

std::string TLoadPedigreeDlg::GetSampleMapFile() const
{
    // The text stays in the field while the box is off, so switching it on again brings the name
    // back.
    return UseSampleMap ? edSmpFile->text().toStdString() : std::string();
}

std::string TLoadPedigreeDlg::GetParameterFile() const
{
    return UseParameterFile ? edLociDescript->text().toStdString() : std::string();
}

bool ShowLoadPedigreeDialog(std::string &pedigreeFile, std::string &sampleMapFile, QWidget *parent)
{
    TLoadPedigreeDlg dialog(1, pedigreeFile, sampleMapFile, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    pedigreeFile = dialog.GetPedigreeFile();
    sampleMapFile = dialog.GetSampleMapFile();
    return true;
}

bool ShowSavePedigreeDialog(St_PedFileNames &names, QWidget *parent)
{
    // The caller's parameterFile is not passed in: the dialog derives that name from the pedigree
    // file, and Ok overwrites the member.
    TLoadPedigreeDlg dialog(0, names.pedigreeFile, names.sampleMapFile, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    names.pedigreeFile = dialog.GetPedigreeFile();
    names.sampleMapFile = dialog.GetSampleMapFile();
    names.parameterFile = dialog.GetParameterFile();
    return true;
}
