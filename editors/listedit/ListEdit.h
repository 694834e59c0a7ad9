#pragma once
// The rules of the grid list editor: typed columns, one item per owner record,
// an in-cell editor with its own keyboard navigation and commit rules, a
// highlighted current item and apply-to-all. The grid and the edit control are
// reached through two small interfaces, so the rules run without widgets.
//
// Grid coordinates: row 0 is the header row, column 0 the name column; item i
// is shown in row i + 1 and column c (c >= 1) shows its texts[c - 1].

#include "model/base/PointerArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct St_LEColumn {
    std::string caption;
    int16_t width = 12;
    int16_t indent = 5;
    int16_t maxLength = 16;
    bool visible = true;
    bool editable = true;
    bool applyToAll = false;
    uint8_t alignment = 0; // 0 left; 2 centred when narrower than the cell
};

struct St_LEItem {
    std::string name;
    void *data = nullptr;
    std::vector<std::string> texts;
};

struct St_LERect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Colours as 0xRRGGBB.
constexpr uint32_t LEMoneyGreen = 0xC0DCC0;
constexpr uint32_t LESkyBlue = 0xA6CAF0;

// What OnCellStyle may change before a data cell is painted.
struct St_LECellStyle {
    uint32_t brushColor = 0xFFFFFF;
    uint32_t fontColor = 0x000000;
    bool bold = false;
};

enum class LEKey { Enter, Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Other };
enum class LEButton { Left, Right, Other };

// The one-line edit control of the cell editor.
class IListEditControl {
public:
    virtual ~IListEditControl() = default;
    virtual void SetText(const std::string &text) = 0; // also marks the text unchanged
    virtual std::string GetText() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void SetMaxLength(int length) = 0;
    virtual void SelectAll() = 0;
    virtual int CursorPosition() const = 0;
    virtual int SelectionLength() const = 0;
    virtual void SetBounds(const St_LERect &bounds) = 0;
    virtual void SetVisible(bool visible) = 0; // shown: also in front of the grid
    virtual void TakeFocus() = 0;              // when visible and able to
    virtual void SetColor(uint32_t color) = 0;
    virtual void HookEvents(bool hooked) = 0;  // exit and key-down reach the cell editor
};

// The grid the frame shows its list in.
class IListEditGrid {
public:
    virtual ~IListEditGrid() = default;
    virtual void SetGridSize(int rowCount, int columnCount) = 0;
    virtual void SetCurrentCell(int row, int column) = 0; // mirrors the frame's current cell
    virtual void ApplyColumnWidth(int column, int width) = 0;
    virtual St_LERect CellRect(int row, int column) const = 0;
    virtual int VisibleRowCount() const = 0;
    virtual int TopRow() const = 0;
    virtual void SetTopRow(int row) = 0;
    virtual void RedrawRow(int row) = 0; // the visible, non-fixed cells of a visible row
    virtual void Repaint() = 0;
    virtual void TakeFocus() = 0; // when visible and enabled
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
};

class ClListEdit {
public:
    class ClCellEditor {
    public:
        using CommitFunc = std::function<bool(int row, int column, const std::string &initial, std::string &text)>;
        using MoveFunc = std::function<void(int row, int column, int code)>;

        explicit ClCellEditor(std::unique_ptr<IListEditControl> control);

        void Begin(int row, int column, const std::string &text, int maxLength);
        void SetBounds(const St_LERect &cell);
        void Show();
        void Hide();
        std::string GetText() const { return m_control->GetText(); }
        void SetColor(uint32_t color) { m_control->SetColor(color); }
        bool Commit();
        void EditorExit() { Commit(); }
        // True when the key is swallowed (it produced a move code).
        bool KeyDown(LEKey key, bool shift, bool ctrl);

        bool IsShown() const { return m_shown; }
        int Row() const { return m_row; }
        int Column() const { return m_column; }
        IListEditControl &Control() const { return *m_control; }

        CommitFunc m_OnCommit;
        MoveFunc m_OnMove;

    private:
        std::unique_ptr<IListEditControl> m_control;
        int32_t m_row = -1;
        int32_t m_column = -1;
        std::string m_initial;
        bool m_shown = false;
    };

    std::function<void(St_LEItem *item)> OnItemSelected;
    std::function<void(St_LEItem *item, int column, St_LECellStyle &style)> OnCellStyle;
    std::function<bool(St_LEItem *item, int column, const std::string &oldText, std::string &newText)> OnCellEdited;
    std::function<void(int column)> OnHeaderRightClick;

    ClListEdit(const ClListEdit &) = delete;
    ClListEdit &operator=(const ClListEdit &) = delete;
    virtual ~ClListEdit() = default;

    void Clear();
    St_LEColumn *AddColumn(const std::string &caption, int width, int maxLength);
    St_LEItem *AddItem(const std::string &name, void *data);

    int GetItemCount() const { return m_items.GetCount(); }
    St_LEItem *ItemAt(int index) const;
    int IndexOfItem(const St_LEItem *item) const { return item ? m_items.IndexOf(item) : -1; }
    St_LEItem *FindItemByData(const void *data) const;
    int GetColumnCount() const { return m_columns.GetCount(); }
    St_LEColumn *ColumnAt(int column) const;
    St_LEItem *GetCurrentItem() const { return m_current; }
    int GetCurrentColumnIndex() const { return m_col; }
    St_LEColumn *GetCurrentColumn() const { return ColumnAt(m_col); }
    int GetCurrentRow() const { return m_row; }
    int GetRowCount() const { return m_rowCount; }
    int GetGridColumnCount() const { return m_colCount; }
    std::string GetCellText(int row, int column) const;

    void SelectItemByData(const void *data);
    bool CanApplyToAll() const;
    bool ApplyToAll();
    void SetHighlightColor(uint32_t color);
    void SetEditorColor(uint32_t color);
    uint32_t GetHighlightColor() const { return m_highlight; }
    void RepaintGrid();
    void ApplyColumnWidth(int column);

    // The style of a data cell of a non-fixed column: grid colour and black,
    // then OnCellStyle, then the highlight for the current item.
    St_LECellStyle DataCellStyle(St_LEItem *item, int column, uint32_t gridColor) const;

    bool StoreCellText(St_LEItem *item, int column, const std::string &oldText, std::string &newText);
    bool EditorCommitted(int row, int column, const std::string &oldText, std::string &newText);
    void MoveToCell(int row, int column, int code);

    // Grid events.
    void m_StringGridSelectCell(int column, int row);
    // True when the press was handled here (not left to the grid).
    bool m_StringGridMouseDown(LEButton button, int row, int column);
    void m_StringGridTopLeftChanged();
    // False when the wheel must not scroll (the cell editor refused its text).
    bool m_StringGridMouseWheel();
    // The grid moved its current cell itself (keys or clicks on the grid).
    void GridCellChanged(int row, int column);

    // Makes a column, then a row current as the grid does, each change running the cell selection.
    void SetCurrentColumn(int column);
    void SetCurrentRow(int row);

    ClCellEditor &CellEditor() { return *m_editor; }

protected:
    ClListEdit() = default;
    // Called once by the frame that owns the grid and the edit control.
    void Attach(IListEditGrid &grid, std::unique_ptr<IListEditControl> control);

private:
    void RefreshGridSize();

    IListEditGrid *m_grid = nullptr;
    std::unique_ptr<ClCellEditor> m_editor;
    ClPointerArray<St_LEColumn> m_columns;
    ClPointerArray<St_LEItem> m_items;
    St_LEItem *m_current = nullptr;
    int m_row = 1;
    int m_col = 1;
    int m_rowCount = 2;
    int m_colCount = 2;
    uint32_t m_highlight = LEMoneyGreen;
    uint32_t m_editorColor = LESkyBlue;
};
