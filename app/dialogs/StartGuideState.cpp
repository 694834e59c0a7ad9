/*
 * Holds the guide's station, progress and button states as plain values and works out where its
 * window goes. ShowStep stores the progress before it looks at the station, because the "Next"
 * rules compare against it. The closing animation gets its offsets from Start, and each Tick then
 * applies them to the geometry.
 */
#include "app/dialogs/StartGuideState.h"

bool ClStartGuideState::ShowStep(int station, int progress)
{
    if (progress >= 0)
        Progress = progress;
    if (station == 0) {
        station = 1;
        Progress = 0;
    }
    bool move = false;
    switch (station) {
    case 1:
        PreviousEnabled = false;
        NextVisible = true;
        NextEnabled = 1 < Progress;
        Title = "Start your project";
        break;
    case 2:
        PreviousVisible = NextVisible = true;
        PreviousEnabled = true;
        NextEnabled = 2 < Progress;
        Title = "Run";
        move = Progress < 2;
        break;
    case 3:
        PreviousVisible = PreviousEnabled = true;
        NextEnabled = false;
        Title = "Report";
        break;
    case 4:
        Title = "Set option";
        break;
    default:
        // An unknown station keeps Station, title and buttons, but a progress of 0 or more has
        // already been stored.
        return false;
    }
    Station = station;
    return move;
}

int ClStartGuideState::NextStation() const
{
    return Station >= 1 && Station <= 3 ? Station + 1 : 0;
}

int ClStartGuideState::PreviousStation() const
{
    return Station >= 2 && Station <= 4 ? Station - 1 : 0;
}

void ClStartGuideState::CornerPosition(int mainLeft, int mainTop, int mainWidth, int mainHeight, int width,
                                       int height, int &left, int &top)
{
    left = mainLeft + mainWidth - width - 3;
    top = mainTop + mainHeight - height - 3;
}

St_GuideShrink St_GuideShrink::Start(int guideLeft, int guideTop, int toolbarLeft, int toolbarTop)
{
    St_GuideShrink s;
    // Integer division truncates toward zero.
    s.LeftStep = (toolbarLeft - guideLeft + 50) / 4;
    s.TopStep = (toolbarTop - guideTop + 10) / 4;
    return s;
}

bool St_GuideShrink::Tick(int &left, int &top, int &width, int &height) const
{
    // From 306 x 162 the default steps leave 230, 154, 78, 2 by 122, 82, 42, 2, so four ticks
    // succeed, matching the division by 4 in Start.
    if (WidthStep >= width || HeightStep >= height)
        return false;
    width -= WidthStep;
    left += LeftStep;
    height -= HeightStep;
    top += TopStep;
    return true;
}
