/*
 * A dialog loads text traces into a list, shows one row for each and exports them as BX1 or SCF
 * files. The Click methods hold the control logic, and ExportType links them: picking a format in
 * the menu sets it, renames the export button and starts the export, while the button itself
 * reuses the last choice. File and folder prompts go through two callable members set in the
 * constructor. The rows are not filled on construction, so RefreshTextFileList has to run before
 * the dialog is shown.
 */
#include "model/ui/Dlg_Text2SCF.h"

#include "model/io/TextTrace.h"
#include "moduleseam/Module.h"
#include "platform/messages/Messages.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TDlgText2SCF::TDlgText2SCF(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Convert Text to Binary File");
    resize(637, 453);

    lvTextFile = new QTreeWidget(this);
    lvTextFile->setRootIsDecorated(false);
    lvTextFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTextFile->setAlternatingRowColors(false);
    lvTextFile->setStyleSheet("QTreeView::item { border: 1px solid #d0d0d0; }"); // grid lines
    lvTextFile->setHeaderLabels({"No.", "Text File", "# Dye", "# Frame", "Max Intensity", "Recommended Ratio"});
    // One width for each header label; the labels, this array and the loop bound of 6 must change
    // together.
    const int widths[] = {45, 170, 60, 85, 100, 115};
    for (int i = 0; i < 6; ++i)
        lvTextFile->setColumnWidth(i, widths[i]);

    chkIntensityAdjust = new QCheckBox("Adjust Intensity", this);
    chkIntensityAdjust->setChecked(true);
    GroupBox1 = new QGroupBox(this);
    chkAdjust = new QCheckBox("Use Global Ratio:", GroupBox1);
    edIntensityRatio = new QLineEdit("1", GroupBox1);
    auto *ratioLayout = new QHBoxLayout(GroupBox1);
    ratioLayout->addWidget(chkAdjust);
    ratioLayout->addWidget(edIntensityRatio);

    GroupBox2 = new QGroupBox("Condense Frame", this);
    Label1 = new QLabel("Condense Frames:", GroupBox2);
    udCondenseFrame = new QSpinBox(GroupBox2);
    udCondenseFrame->setRange(1, 100);
    udCondenseFrame->setValue(1);
    udCondenseFrame->setWrapping(false);
    auto *condenseLayout = new QHBoxLayout(GroupBox2);
    condenseLayout->addWidget(Label1);
    condenseLayout->addWidget(udCondenseFrame);

    btnLoad = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), " &Load Text File", this);
    btnSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), " &Export to BX1", this);
    btnExportType = new QToolButton(this);
    btnExportType->setArrowType(Qt::DownArrow);
    btnExportType->setAutoRaise(true);
    pmExportType = new QMenu(this);
    BrindlecorexFiles1 = pmExportType->addAction("Brindlecorex BX1 Files");
    miSCFFiles = pmExportType->addAction("SCF Files");
    // An action group is exclusive by default, so checking one format unchecks the other.
    auto *exportTypes = new QActionGroup(this);
    for (QAction *a : {BrindlecorexFiles1, miSCFFiles}) {
        a->setCheckable(true);
        exportTypes->addAction(a);
    }
    BrindlecorexFiles1->setChecked(true);

    // The inner layouts are created without a parent; addLayout below hands them to the main
    // layout, which then owns them.
    auto *options = new QHBoxLayout;
    options->addWidget(chkIntensityAdjust);
    options->addWidget(GroupBox1);
    options->addWidget(GroupBox2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLoad);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExportType);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvTextFile);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // clicked reports user clicks but not setChecked, so the initial setChecked calls do not run
    // these handlers.
    connect(chkIntensityAdjust, &QCheckBox::clicked, this, [this] { chkIntensityAdjustClick(); });
    connect(chkAdjust, &QCheckBox::clicked, this, [this] { chkAdjustClick(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExportType, &QToolButton::clicked, this, [this] { btnExportTypeClick(); });
    // triggered is likewise not emitted by setChecked, which lets the handlers check their own
    // action without calling themselves again.
    connect(BrindlecorexFiles1, &QAction::triggered, this, [this] { BrindlecorexFiles1Click(); });
    connect(miSCFFiles, &QAction::triggered, this, [this] { miSCFFilesClick(); });

    // Cancelling the file prompt gives an empty list of paths, not an error.
    OpenTextFiles = [this] {
        std::vector<std::string> paths;
        for (const QString &file : QFileDialog::getOpenFileNames(this, QString(), QString(), "Text File (*.txt *.TXT)"))
            paths.push_back(file.toStdString());
        return paths;
    };
    BrowseForFolder = [this](const std::string &title, std::string &folder) {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QString::fromStdString(title), QString::fromStdString(folder));
        // An empty result means the prompt was cancelled; folder then keeps the caller's value.
        if (chosen.isEmpty())
            return false;
        folder = chosen.toStdString();
        return true;
    };

    // Brings the enabled states and the field colour in line with the initial check marks, since
    // no click has happened yet.
    chkIntensityAdjustClick();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDlgText2SCF::RefreshTextFileList()
{
    // Painting is held back while the rows are rebuilt, so the view is not redrawn for each one.
    // It must be switched on again at the end, or the list would stay frozen.
    lvTextFile->setUpdatesEnabled(false);
    lvTextFile->clear();
    for (int i = 0; i < TextTraceList.GetCount(); ++i) {
        QStringList texts;
        for (const std::string &text : TextTraceRowTexts(i, *TextTraceList.GetItem(i)))
            texts << QString::fromStdString(text);
        lvTextFile->addTopLevelItem(new QTreeWidgetItem(texts));
    }
    lvTextFile->setUpdatesEnabled(true);
}

void TDlgText2SCF::UpdateExportButton()
{
    btnSave->setText(QString::fromStdString(TextExportButtonCaption(ExportType)));
}

void TDlgText2SCF::chkAdjustClick()
{
    const bool enabled = chkAdjust->isChecked();
    edIntensityRatio->setEnabled(enabled);
    QPalette palette = edIntensityRatio->palette();
    // The local palette hides the inherited method of that name, hence the qualified call. It
    // takes the dialog's colours, so the field's earlier grey is never the source: Button colour
    // when disabled, Base when enabled.
    palette.setColor(QPalette::Base, QWidget::palette().color(enabled ? QPalette::Base : QPalette::Button));
    edIntensityRatio->setPalette(palette);
}

void TDlgText2SCF::chkIntensityAdjustClick()
{
    chkAdjust->setEnabled(chkIntensityAdjust->isChecked());
    // Called directly because setEnabled emits no clicked signal.
    chkAdjustClick();
}

void TDlgText2SCF::btnLoadClick()
{
    // The rows are built from the list, so loading has to finish before the refresh.
    LoadTextTraces(TextTraceList, OpenTextFiles());
    RefreshTextFileList();
}

void TDlgText2SCF::btnSaveClick()
{
    // The options are checked before the folder prompt, so a mistyped ratio is reported without
    // making the user pick a folder first.
    if (!ReadTextExportOptions(chkIntensityAdjust->isChecked(), chkAdjust->isChecked(),
                               edIntensityRatio->text().toStdString(), udCondenseFrame->value(),
                               TextExportOptions)) {
        ShowError("Invalid float number!");
        edIntensityRatio->setFocus();
        return;
    }
    // Goes in as the folder the prompt starts from and comes back as the chosen one.
    std::string folder = InitialExportFolder(TextTraceList);
    if (!BrowseForFolder(TextExportFolderTitle(ExportType), folder))
        return;
    const int written = ExportTextTraces(TextTraceList, folder, ExportType, TextExportOptions);
    ShowMessage(TextExportReport(written, ExportType), "Brindlecorex Plexotrace");
}

void TDlgText2SCF::btnExportTypeClick()
{
    // Places the menu's corner near the right edge at half height: a button of 20 by 24 gives
    // 18,12. popup expects screen coordinates, hence mapToGlobal, and returns at once; the choice
    // arrives later through triggered.
    const QPoint corner(btnExportType->width() - 2, btnExportType->height() / 2);
    pmExportType->popup(btnExportType->mapToGlobal(corner));
}

void TDlgText2SCF::BrindlecorexFiles1Click()
{
    // Set first, because both the caption and the export read ExportType. Cancelling the export
    // does not restore the earlier format.
    ExportType = TextExport_BX1;
    BrindlecorexFiles1->setChecked(true);
    UpdateExportButton();
    btnSaveClick();
}

void TDlgText2SCF::miSCFFilesClick()
{
    ExportType = TextExport_SCF;
    miSCFFiles->setChecked(true);
    UpdateExportButton();
    btnSaveClick();
}

void ShowTextConversionDialog()
{
    TDlgText2SCF dialog;
    // Fills the rows before exec, which blocks until the dialog is closed.
    dialog.RefreshTextFileList();
    dialog.exec();
}

// Only describes the menu entry; a new dialog is built each time the action runs.
void RegisterTextConversionModule(St_Module &module)
{
    module.Name = "Text Conversion";
    module.Views.Actions.push_back({{"actConvertText2SCF", "Convert Text to Binary Files", "", En_ActionRule::Always},
                                    "&Tools",
                                    [](const St_ActionContext &) { ShowTextConversionDialog(); }});
}
