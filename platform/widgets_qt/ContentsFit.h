#pragma once
// Columns and panes as wide as their headings and texts need in the widgets'
// own font, never narrower than the width the form gives them.

class QAbstractItemView;
class QSplitter;
class QTableView;
class QTreeView;

// Sets the column to the width of its heading and of the texts of all its
// rows, at least leastWidth, and returns that width (a stretched last column
// may show wider).
int FitColumnToContents(QTreeView &view, int column, int leastWidth);
int FitColumnToContents(QTableView &view, int column, int leastWidth);

// The width of the view that shows contents pixels of columns whole: they,
// the frame and a vertical scroll bar.
int WidthForContents(const QAbstractItemView &view, int contents);
// The width of the view that shows the widest row of its first column whole
// (with its indentation, check box and image).
int WidthForRows(const QAbstractItemView &view);

// Widens a pane of a shown splitter to the width its views need, at the cost
// of the pane beside it: at most to half the splitter, never narrower than it
// is. Only a new width widens it again, so a pane the user narrowed stays so
// until its texts change.
class ClPaneFit {
public:
    void Fit(QSplitter &splitter, int pane, int width);

private:
    int m_width = -1;
};
