#pragma once
// A tool bar too narrow for its tools lists the hidden ones in its overflow
// menu, but not the tools that are widgets.

class QToolBar;

// Lists the hidden widget tools of the tool bar in its overflow menu too, in
// their places: a button by its text, icon and hint, with its menu as a
// submenu or else as a click; a panel with a combo box as a submenu of the
// box's items, captioned by the panel's label. Call once the tools are in.
void ReachWidgetsFromOverflow(QToolBar &toolBar);
