/*
 * Gives tools that are buttons or combo boxes an entry in the tool bar's overflow menu while they
 * do not fit on the bar. MakeEntry builds one action per tool, and Fill puts into the menu those
 * whose widget is not showing. Fill runs when the menu opens and after the tool bar is laid out.
 * The object holding the entries is a child of the tool bar, so repeated calls find it and add
 * only new tools.
 */
#include "platform/widgets_qt/ToolBarOverflow.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <vector>

namespace {

// The stand-in entry of one widget tool.
QAction *MakeEntry(QWidgetAction &tool, QObject *owner)
{
    QWidget *widget = tool.defaultWidget();
    auto *entry = new QAction(owner);
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        entry->setText(button->text());
        entry->setIcon(button->icon());
        entry->setToolTip(button->toolTip());
        if (!button->menu()) {
            // Clicking the real button keeps its own connections and checked state in play.
            QObject::connect(entry, &QAction::triggered, button, &QToolButton::click);
            return entry;
        }
        // The button's menu may change its entries: they are taken when the submenu opens.
        auto *submenu = new QMenu;
        // setMenu does not take ownership, and an action cannot be a menu's parent, so the submenu
        // is tied to the entry's end here.
        QObject::connect(entry, &QObject::destroyed, submenu, &QObject::deleteLater);
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, button = QPointer<QToolButton>(button)] {
            submenu->clear();
            if (button && button->menu())
                submenu->addActions(button->menu()->actions());
        });
        entry->setMenu(submenu);
        return entry;
    }
    auto *combo = widget ? widget->findChild<QComboBox *>() : nullptr;
    if (!combo) {
        // Neither a button nor a combo box: null tells AddTools to leave this tool without an
        // entry.
        delete entry;
        return nullptr;
    }
    const QLabel *label = widget->findChild<QLabel *>();
    QString caption = label ? label->text() : combo->toolTip();
    // A label such as "Zoom:" becomes the menu text "Zoom".
    if (caption.endsWith(':'))
        caption.chop(1);
    entry->setText(caption);
    entry->setToolTip(combo->toolTip());
    auto *submenu = new QMenu;
    QObject::connect(entry, &QObject::destroyed, submenu, &QObject::deleteLater);
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, combo = QPointer<QComboBox>(combo)] {
        // Rebuilt at each opening, so the items show the combo box's present texts, choice and
        // enabled state.
        submenu->clear();
        if (!combo)
            return;
        for (int i = 0; i < combo->count(); ++i) {
            QAction *item = submenu->addAction(combo->itemText(i));
            item->setCheckable(true);
            item->setChecked(i == combo->currentIndex());
            item->setEnabled(combo->isEnabled());
            // With the combo box as context the connection ends when it is destroyed, and setting
            // its index emits its usual change signals.
            QObject::connect(item, &QAction::triggered, combo, [combo, i] { combo->setCurrentIndex(i); });
        }
    });
    entry->setMenu(submenu);
    return entry;
}

// Watches the overflow button and fills its menu each time it opens or the
// tool bar's layout has filled it anew.
class ClOverflowEntries : public QObject {
public:
    ClOverflowEntries(QToolBar &toolBar, QToolButton &extension) : QObject(&toolBar), m_toolBar(toolBar)
    {
        setObjectName(ObjectName);
        extension.installEventFilter(this);
        toolBar.installEventFilter(this);
    }

    static constexpr const char *ObjectName = "plexoOverflowEntries";

    // Entries for the widget tools that have none yet.
    void AddTools()
    {
        for (QAction *action : m_toolBar.actions()) {
            auto *tool = qobject_cast<QWidgetAction *>(action);
            const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                           [tool](const St_Entry &e) { return e.Tool == tool; });
            if (!tool || known)
                continue;
            if (QAction *entry = MakeEntry(*tool, this))
                m_entries.push_back({tool, entry});
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter sees the event before the tool bar does, so Fill is queued to run after the
        // layout has done its work.
        if (watched == &m_toolBar) {
            // The layout clears and refills the menu when the tool bar is laid out.
            if (m_menu && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
                QMetaObject::invokeMethod(this, [this] { Fill(); }, Qt::QueuedConnection);
            return false;
        }
        // The layout makes the menu once the tool bar first runs out of room. Not a
        // tool button any more while it is being destroyed.
        auto *extension = qobject_cast<QToolButton *>(watched);
        // Any event of the button serves to notice its menu; comparing with m_menu avoids
        // connecting the same menu twice.
        if (extension && extension->menu() && extension->menu() != m_menu) {
            m_menu = extension->menu();
            connect(m_menu, &QMenu::aboutToShow, this, [this] { Fill(); });
        }
        return false;
    }

private:
    struct St_Entry {
        QPointer<QWidgetAction> Tool;
        QAction *Entry;
    };

    void Fill()
    {
        if (!m_menu)
            return;
        // Taken out first so that no entry keeps an outdated place or stays after its widget fits
        // again. removeAction does not delete the action.
        for (const St_Entry &e : m_entries)
            m_menu->removeAction(e.Entry);
        const QList<QAction *> order = m_toolBar.actions();
        for (const St_Entry &e : m_entries) {
            // Tool is null once the tool has been deleted; its entry then stays out of the menu.
            if (!e.Tool || !e.Tool->isVisible())
                continue;
            const QWidget *onBar = m_toolBar.widgetForAction(e.Tool);
            if (onBar && onBar->isVisible())
                continue;
            e.Entry->setEnabled(e.Tool->isEnabled());
            // Before the first later tool the menu holds.
            QAction *before = nullptr;
            // Keeps the tool bar's order: of four tools with the third and fourth in the menu, the
            // entry of the second goes before the third. If no later tool is found, before stays
            // null and insertAction appends.
            for (qsizetype i = order.indexOf(e.Tool) + 1; i < order.size() && !before; ++i)
                if (m_menu->actions().contains(order[i]))
                    before = order[i];
            m_menu->insertAction(before, e.Entry);
        }
    }

    QToolBar &m_toolBar;
    QPointer<QMenu> m_menu;
    std::vector<St_Entry> m_entries;
};

} // namespace

void ReachWidgetsFromOverflow(QToolBar &toolBar)
{
    // The class has no Q_OBJECT macro, so findChild cannot search for its type; it is found by
    // name and then cast.
    auto *entries = dynamic_cast<ClOverflowEntries *>(
        toolBar.findChild<QObject *>(ClOverflowEntries::ObjectName, Qt::FindDirectChildrenOnly));
    if (!entries) {
        // This is the name QToolBar gives its own overflow button; without that button nothing is
        // set up.
        auto *extension = toolBar.findChild<QToolButton *>("qt_toolbar_ext_button");
        if (!extension)
            return;
        entries = new ClOverflowEntries(toolBar, *extension);
    }
    entries->AddTools();
}
