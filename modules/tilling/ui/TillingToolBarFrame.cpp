/*
 * Adapts the sample toolbar to this window: the processing buttons are hidden, and triggered
 * commands are passed on through OnViewChanged and, for the zoom actions, OnZoom. The axis dialog
 * is wrapped so that it starts from the stored limits, and confirmed ones go to the settings, the
 * caller and the toolbar's own ranges.
 */
#include "modules/tilling/ui/TillingToolBarFrame.h"

#include "modules/tilling/core/TillingForms.h"
#include "views/ui/DlgSetAxis.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

TSetAxisAsker TillingAxisAsker(TSetAxisAsker dialog)
{
    return [dialog = std::move(dialog)](St_AxisRanges &ranges) {
        St_TillingSettings &kept = TillingSettings();
        // Only SetY is taken from the caller; the four limits come from the settings. The dialog
        // edits this copy, so a cancel leaves both the settings and the caller's ranges untouched.
        St_AxisRanges asked{kept.AxisMinX, kept.AxisMaxX, kept.AxisMinY, kept.AxisMaxY, ranges.SetY};
        if (!dialog || !dialog(asked))
            return false;
        kept.AxisMinX = asked.XFrom;
        kept.AxisMaxX = asked.XTo;
        kept.AxisMinY = asked.YFrom;
        kept.AxisMaxY = asked.YTo;
        kept.AxisStored = true;
        ranges = asked;
        return true;
    };
}

TTillingToolBarFrame::TTillingToolBarFrame(QWidget *owner, ClSampleArray *samples, ClChartController *controller)
    : TSampleToolBarFrame(owner, 2, samples, controller)
{
    HideProcessingButtons();
    SetAxisDialog([](St_AxisRanges &r) { return ShowSetAxisDialog(r.XFrom, r.XTo, r.YFrom, r.YTo, r.SetY); });
    Follow();
    // Follow() covers actions only, so this button's click is connected separately, once.
    connect(ShowColorButton(), &QToolButton::clicked, this, [this] { Changed(); });
    // The zoom actions are found by their text, which must match exactly. Follow() connected them
    // earlier, so OnViewChanged is called before OnZoom.
    for (QAction *action : m_toolBar->actions())
        if (action->text() == "Zoom In" || action->text() == "Zoom Out")
            connect(action, &QAction::triggered, this, [this, in = action->text() == "Zoom In"] {
                if (OnZoom)
                    OnZoom(in);
            });
}

void TTillingToolBarFrame::RefreshFromData()
{
    TSampleToolBarFrame::RefreshFromData();
    Follow();
}

void TTillingToolBarFrame::Follow()
{
    // Each command runs first: these connections come after the toolbar's own.
    QList<QAction *> actions = m_toolBar->actions();
    for (QMenu *menu : findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            actions.push_back(action);
    for (QAction *action : actions)
        if (m_followed.insert(action).second)
            connect(action, &QAction::triggered, this, [this] { Changed(); });
}

void TTillingToolBarFrame::Changed()
{
    if (OnViewChanged)
        OnViewChanged();
}

void TTillingToolBarFrame::SetAxisDialog(TSetAxisAsker dialog)
{
    AskAxis = [this, asker = TillingAxisAsker(std::move(dialog))](St_AxisRanges &ranges) {
        if (!asker(ranges))
            return false;
        m_ranges = ranges;
        m_axisChanged = true;
        return true;
    };
}
