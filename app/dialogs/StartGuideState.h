#pragma once
// The start guide's stations and progress, the state of its buttons and the
// steps of its closing animation.

#include <string>

class ClStartGuideState {
public:
    static constexpr int ShownWidth = 306;
    static constexpr int ShownHeight = 162;

    int Station = 1;  // 1 "Start your project", 2 "Run", 3 "Report", 4 "Set option"
    int Progress = 1; // the furthest station the user may step forward to
    bool Busy = false;
    bool PreviousVisible = true, PreviousEnabled = false;
    bool NextVisible = true, NextEnabled = false;
    std::string Title = "Start your project";

    // Applies the progress (when 0 or more) and moves to the station (0 means
    // station 1 with progress 0). True when the guide is to move to the main
    // window's bottom-right corner.
    bool ShowStep(int station, int progress);
    // The station "  Next   " and "Previous" lead to; 0 for none.
    int NextStation() const;
    int PreviousStation() const;

    // Where the guide moves on the main window: its bottom-right corner, 3
    // pixels inside the window's right and bottom edges.
    static void CornerPosition(int mainLeft, int mainTop, int mainWidth, int mainHeight, int width, int height,
                               int &left, int &top);
};

// The closing animation: the guide shrinks into the main window's right toolbar.
struct St_GuideShrink {
    int WidthStep = 76, HeightStep = 40;
    int LeftStep = 0, TopStep = 0;

    // The steps from the guide's place and the toolbar's place on the screen.
    static St_GuideShrink Start(int guideLeft, int guideTop, int toolbarLeft, int toolbarTop);
    // One tick over the geometry; false once the guide is to be hidden.
    bool Tick(int &left, int &top, int &width, int &height) const;
};
