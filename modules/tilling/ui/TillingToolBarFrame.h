#pragma once
// The TILLING window's toolbar: the raw-data toolbar without the browser and
// the trace commands, whose axis ranges are kept in section "Tilling".

#include "views/ui/SampleToolBarFrame.h"

#include <functional>
#include <set>
#include <utility>

// The set-axis step of the toolbar: the kept ranges (80 to 940 and -100 to
// 1000 until stored) go through the dialog and are kept again on OK; the Y
// check box keeps the state it was proposed with.
TSetAxisAsker TillingAxisAsker(TSetAxisAsker dialog);

class TTillingToolBarFrame : public TSampleToolBarFrame {
public:
    TTillingToolBarFrame(QWidget *owner, ClSampleArray *samples, ClChartController *controller);

    void RefreshFromData() override;

    // The dialog behind "Set Axis Ranges" (tests put their own).
    void SetAxisDialog(TSetAxisAsker dialog);
    // The ranges last confirmed in the Set Axis dialog.
    const St_AxisRanges &AxisRanges() const { return m_ranges; }
    // Whether the dialog was confirmed since the last call.
    bool TakeAxisChange() { return std::exchange(m_axisChanged, false); }
    // After any command of the toolbar or its menus, so that charts outside
    // the controller follow it.
    std::function<void()> OnViewChanged;
    // "Zoom In" (true) and "Zoom Out" for charts outside the controller.
    std::function<void(bool in)> OnZoom;

private:
    void Follow();
    void Changed();

    std::set<QAction *> m_followed;
    St_AxisRanges m_ranges;
    bool m_axisChanged = false;
};
