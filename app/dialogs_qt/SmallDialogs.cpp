/*
 * Builds a few modal dialogs on the stack and hands their results back through reference
 * arguments. The start point dialog has its own class because it checks its text before it may
 * close; the check list and the help page are put together inside their functions. Both help calls
 * turn their texts into a page body and share ShowHelpPage for the display. Where there is a
 * result, it is written after exec() reports OK, so Cancel leaves the caller's values alone.
 */
#include "app/dialogs_qt/SmallDialogs.h"

#include "app/dialogs/HelpPage.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The caller reads chkAuto and Start after exec() has returned, while the dialog object still
// exists.
class TdlgGetStartEnd : public QDialog {
public:
    TdlgGetStartEnd(bool automatic, int start, QWidget *parent) : QDialog(parent)
    {
        setObjectName("TdlgGetStartEnd");
        setWindowTitle("Get Start");
        auto *layout = new QVBoxLayout(this);
        chkAuto = new QCheckBox("Get Start Point Automatically", this);
        chkAuto->setObjectName("chkAutomatic");
        chkAuto->setChecked(automatic);
        layout->addWidget(chkAuto);
        lblStart = new QLabel("Start Point", this);
        layout->addWidget(lblStart);
        edStart = new QLineEdit(QString::number(start), this);
        edStart->setObjectName("edStart");
        layout->addWidget(edStart);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        connect(chkAuto, &QCheckBox::toggled, this, [this] { Follow(); });
        // Sets the first enabled state, since the check mark was set before the signal was
        // connected.
        Follow();
    }

    // Returning without QDialog::done keeps exec() running, so a text that ParseStartPoint refuses
    // brings the user back to the field. Cancel skips the parsing and can close the dialog with
    // any text.
    void done(int result) override
    {
        if (result == QDialog::Accepted && !ParseStartPoint(edStart->text().toStdString(), Start)) {
            edStart->setFocus();
            return;
        }
        QDialog::done(result);
    }

    QCheckBox *chkAuto;
    QLabel *lblStart;
    QLineEdit *edStart;
    // Holds the parsed number once OK was accepted; before that it does not reflect the initial
    // text.
    int Start = 0;

private:
    // The start point can be typed only while the automatic search is off; the label is greyed
    // together with its field.
    void Follow()
    {
        const bool manual = !chkAuto->isChecked();
        edStart->setEnabled(manual);
        lblStart->setEnabled(manual);
    }
};

void ShowHelpPage(const std::string &caption, const std::string &body, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("TDlgShowHelp");
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.resize(573, 359);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *browser = new QTextBrowser(&dialog);
    browser->setObjectName("WebBrowser1");
    // Without this a click on a link would make the browser load the target in place of the help
    // page.
    browser->setOpenLinks(false);
    // Rendered from memory: no page file is written.
    browser->setHtml(QString::fromStdString(HelpPage(body)));
    layout->addWidget(browser);
    dialog.exec();
}

} // namespace

bool ShowGetStartEndDialog(bool &automatic, int &start, QWidget *parent)
{
    TdlgGetStartEnd dialog(automatic, start, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    automatic = dialog.chkAuto->isChecked();
    start = dialog.Start;
    return true;
}

void ShowHelpText(const std::string &caption, const std::string &title, const std::string &text, QWidget *parent)
{
    ShowHelpPage(caption, HelpTextBody(title, text), parent);
}

void ShowHelpTopics(const std::string &caption, const std::vector<std::string> &titles,
                    const std::vector<std::string> &texts, QWidget *parent)
{
    ShowHelpPage(caption, HelpTopicsBody(titles, texts), parent);
}

bool ShowMultiSelectDialog(const std::vector<std::string> &names, std::vector<bool> &flags, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("TDlgMultiSelect");
    dialog.setWindowTitle("Multiple Selection");
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName("lvItems");
    // The loop reads one entry per name, so the result must be at least as long as names, whatever
    // size flags came in with.
    const std::vector<bool> checks = InitialMultiSelectChecks(names.size(), flags);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Passing the list as parent appends the item, so row i belongs to names[i]. Reading the
        // result relies on this, so the list must not be sorted.
        auto *item = new QListWidgetItem(QString::fromStdString(names[i]), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
    }
    // With this policy a right click shows the actions added to the list below as its menu, with
    // no handler needed.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto setAll = [list](bool checked) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    };
    auto *selectAll = new QAction("&Select All", list);
    selectAll->setObjectName("miSelectAll");
    // The lambda copies setAll, which itself holds just the list pointer; the list is also the
    // context object, so the connection ends with it.
    QObject::connect(selectAll, &QAction::triggered, list, [=] { setAll(true); });
    auto *deselectAll = new QAction("&De-select All", list);
    deselectAll->setObjectName("miDeselectAll");
    QObject::connect(deselectAll, &QAction::triggered, list, [=] { setAll(false); });
    list->addAction(selectAll);
    list->addAction(deselectAll);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Resizes as well as clears: three names with flags of one entry give three flags.
    flags.assign(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i)
        flags[i] = list->item(static_cast<int>(i))->checkState() == Qt::Checked;
    return true;
}
