/*
 * Lets the user assign a colour and a name to the data channels of 4- and 5-dye runs, on one tab
 * page each. The constructor builds the pages, fills them from the settings through Show and then
 * enables or disables the controls to suit the automatic switch. Read and Show convert between the
 * controls and a St_ChannelSetup, and the reset menu uses both to lay a preset over the present
 * state. Settings are written in done(), after the duplicate check has passed.
 */
#include "editors/sample_qt/AdjustChannelDialog.h"

#include "editors/sample/SampleDialogsModel.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Same order as ChannelColorNames, since one index picks both the swatch and the caption of a list
// entry.
const QColor SwatchColors[5] = {QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 255, 0), QColor(255, 0, 0),
                                QColor(255, 128, 0)};

QIcon Swatch(int dye)
{
    QPixmap picture(14, 14);
    picture.fill(SwatchColors[dye]);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the given width and height,
    // so 13 by 13 frames the full 14 by 14 picture.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(picture);
}

class TDlgAdjustChannel : public QDialog {
public:
    explicit TDlgAdjustChannel(QWidget *parent) : QDialog(parent)
    {
        setObjectName("TDlgAdjustChannel");
        setWindowTitle("Set Channels (*for  Data Importing)");
        auto *layout = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        pages->setObjectName("PageControl1");
        // MakePage fills the control arrays, so both pages must exist before Show, Read or
        // FollowAuto runs. The template size follows from the arrays passed in.
        pages->addTab(MakePage(4, colors4, names4, true), "4 Colors");
        pages->addTab(MakePage(5, colors5, names5, false), "5 Colors");
        layout->addWidget(pages);
        chkAuto = new QCheckBox("Auto Set Channels", this);
        chkAuto->setObjectName("chkAutoAdjustChannel");
        layout->addWidget(chkAuto);
        auto *buttons = new QDialogButtonBox(this);
        QPushButton *ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
        ok->setObjectName("Button1");
        ok->setDefault(true);
        buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("Button2");
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // The stored values are shown before the signal is connected, and toggled is not sent when
        // the state stays the same. The direct call to FollowAuto below therefore sets the first
        // enabled state.
        Show(LoadChannelSetup(FragConfig));
        connect(chkAuto, &QCheckBox::toggled, this, [this] { FollowAuto(); });
        FollowAuto();
        // The size is fixed last, when the layout knows all its widgets.
        setFixedSize(sizeHint());
    }

    void Show(const St_ChannelSetup &s)
    {
        chkAuto->setChecked(s.AutoSetChannels);
        for (int i = 0; i < 4; ++i) {
            // An index of -1 clears the combo box, which is how a channel without a colour is
            // shown.
            colors4[i]->setCurrentIndex(s.Map4[i]);
            names4[i]->setText(QString::fromStdString(s.Names4[i]));
        }
        for (int i = 0; i < 5; ++i) {
            colors5[i]->setCurrentIndex(s.Map5[i]);
            names5[i]->setText(QString::fromStdString(s.Names5[i]));
        }
    }

    // Reads both pages, whichever is in front and whether or not the controls are enabled. A combo
    // box without a selection yields -1, the same code the settings use for no colour.
    St_ChannelSetup Read() const
    {
        St_ChannelSetup s;
        s.AutoSetChannels = chkAuto->isChecked();
        for (int i = 0; i < 4; ++i) {
            s.Map4[i] = colors4[i]->currentIndex();
            s.Names4[i] = names4[i]->text().toStdString();
        }
        for (int i = 0; i < 5; ++i) {
            s.Map5[i] = colors5[i]->currentIndex();
            s.Names5[i] = names5[i]->text().toStdString();
        }
        return s;
    }

    // Accept and reject both end here. On accept, a colour used twice on either page shows the
    // error and returns without calling the base class, so the dialog stays open with the input
    // kept. On cancel nothing is checked or stored.
    void done(int result) override
    {
        if (result == QDialog::Accepted) {
            const St_ChannelSetup setup = Read();
            if (FindDuplicateColorPage(setup) >= 0) {
                ShowError(DuplicateChannelColorMessage);
                return;
            }
            StoreChannelSetup(setup, FragConfig);
        }
        QDialog::done(result);
    }

    QTabWidget *pages;
    QCheckBox *chkAuto;
    QComboBox *colors4[4], *colors5[5];
    QLineEdit *names4[4], *names5[5];
    // Set by the MakePage call that has withReset true. FollowAuto uses it without a test, so one
    // page has to be built that way.
    QPushButton *btnReset = nullptr;

private:
    // N is taken from the arrays and drives the loops; count goes into the object names and must
    // equal N. The page gets its parent when addTab takes it over.
    template <int N>
    QWidget *MakePage(int count, QComboBox *(&colors)[N], QLineEdit *(&names)[N], bool withReset)
    {
        auto *page = new QWidget;
        page->setObjectName(count == 4 ? "TabSheet1" : "TabSheet2");
        auto *grid = new QGridLayout(page);
        grid->addWidget(new QLabel("Channels"), 0, 0);
        grid->addWidget(new QLabel("Color"), 0, 1);
        grid->addWidget(new QLabel("Name"), 0, 2);
        for (int i = 0; i < N; ++i) {
            grid->addWidget(new QLabel(QString("Channel %1:").arg(i + 1)), i + 1, 0);
            colors[i] = new QComboBox(page);
            colors[i]->setObjectName(QString("cbCh%1Color%2").arg(count).arg(i + 1));
            // Entries are added in colour order, so the combo index is the colour position itself.
            // The 4-dye page offers the first four colours and no Orange.
            for (int dye = 0; dye < N; ++dye)
                colors[i]->addItem(Swatch(dye), ChannelColorNames[dye]);
            grid->addWidget(colors[i], i + 1, 1);
            names[i] = new QLineEdit(page);
            names[i]->setObjectName(QString("edCh%1Color%2").arg(count).arg(i + 1));
            grid->addWidget(names[i], i + 1, 2);
        }
        if (withReset) {
            btnReset = new QPushButton(" &Reset", page);
            btnReset->setObjectName("btnReset");
            btnReset->setFlat(true);
            auto *menu = new QMenu(btnReset);
            menu->setObjectName("pmReset");
            const char *actionNames[3] = {"miABIOrder", "miMBChannelOrder", "miBeckmanChannels"};
            // The loop number is the preset number that ApplyChannelPreset expects, so the action
            // names must keep the order of ChannelPresetCaptions.
            for (int preset = 0; preset < 3; ++preset) {
                QAction *action = menu->addAction(ChannelPresetCaptions[preset]);
                action->setObjectName(actionNames[preset]);
                // preset is captured by value because the loop variable is gone when the action
                // fires. Reading the controls first keeps the automatic switch and the rows that
                // the preset does not touch.
                connect(action, &QAction::triggered, this, [this, preset] {
                    St_ChannelSetup setup = Read();
                    ApplyChannelPreset(setup, preset);
                    Show(setup);
                });
            }
            connect(btnReset, &QPushButton::clicked, this, [this, menu] {
                // Opens the menu near the right edge at half height: a button of 80 by 24 pixels
                // gives the point (78, 12), mapped to screen coordinates.
                menu->popup(btnReset->mapToGlobal(QPoint(btnReset->width() - 2, btnReset->height() / 2)));
            });
            // Row 0 holds the headings and rows 1 to N the channels, so N + 1 is the first free
            // row.
            grid->addWidget(btnReset, N + 1, 2, Qt::AlignRight);
        }
        return page;
    }

    // With the automatic switch on, colours, names and the reset button are locked, and so is the
    // second tab. The first tab stays open, so its values can still be seen.
    void FollowAuto()
    {
        const bool manual = !chkAuto->isChecked();
        pages->setTabEnabled(1, manual);
        for (QComboBox *box : colors4)
            box->setEnabled(manual);
        for (QComboBox *box : colors5)
            box->setEnabled(manual);
        for (QLineEdit *edit : names4)
            edit->setEnabled(manual);
        for (QLineEdit *edit : names5)
            edit->setEnabled(manual);
        btnReset->setEnabled(manual);
    }
};

} // namespace

bool ShowAdjustChannelDialog(QWidget *parent)
{
    TDlgAdjustChannel dialog(parent);
    // An OK refused for duplicate colours does not end exec, so true also means that the set-up
    // was stored.
    return dialog.exec() == QDialog::Accepted;
}
