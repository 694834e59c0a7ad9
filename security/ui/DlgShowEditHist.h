#pragma once
// The edit-history viewer: an item's history, newest first, with its
// current and an old value side by side; the user may choose one record to
// recover. Putting the value back is the caller's work.

#include "security/core/EditHistoryLogic.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

class TDlgShowEditHist : public QDialog {
public:
    TDlgShowEditHist(QWidget *owner, bool recoveryEnabled, std::vector<St_OperationHistoryItem *> records);

    ClEditHistoryLogic &GetLogic() { return m_logic; }
    void SetCurrentItem(const St_ABT_RecoverableOperationHistoryItem *current) { m_logic.SetCurrentItem(current); }
    void FillHistory();
    St_ABT_RecoverableOperationHistoryItem *GetChosenItem() const { return m_logic.GetChosenItem(); }

    // OK with a chosen record asks first; Cancel always closes.
    void done(int result) override;

    QWidget *Panel1;
    QLabel *Panel2;
    QTableWidget *grdValues;
    QWidget *Panel3;
    QLabel *Panel4;
    QPushButton *btnRecover;
    QTableWidget *lvHistory;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QMenu *PopupMenu1;
    QAction *miRecoverOldValue;

private:
    void lvHistorySelectItem();
    void ShowValues();
    void ShowRows();
    void PopupMenu1Popup(const QPoint &at);
    void miRecoverOldValueClick();

    ClEditHistoryLogic m_logic;
    bool m_suppress = false;
};

// Shows the history of one item with its current value; the chosen record,
// or null when nothing was chosen or the dialog was cancelled. The records
// stay the caller's.
St_ABT_RecoverableOperationHistoryItem *ShowEditHistory(
    const std::vector<St_ABT_RecoverableOperationHistoryItem *> &records,
    const St_ABT_RecoverableOperationHistoryItem *current);
