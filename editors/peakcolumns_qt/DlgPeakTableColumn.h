#pragma once
// "Set Peak Table Columns": which columns a peak table shows, in which order.

#include "editors/peakcolumns/PeakColumnLists.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class TDlgPeakTableColumn : public QDialog {
public:
    TDlgPeakTableColumn(const std::vector<std::string> &names, const std::vector<int> &chosen,
                        QWidget *parent = nullptr);

    ClPeakColumnLists Lists;
    QListWidget *AllList() const { return m_all; }
    QListWidget *SelectedList() const { return m_selected; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *RemoveButton() const { return m_remove; }
    QPushButton *AddAllButton() const { return m_addAll; }
    QPushButton *RemoveAllButton() const { return m_removeAll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Show();
    static std::vector<int> SelectedRows(const QListWidget *list);

    QListWidget *m_all;
    QListWidget *m_selected;
    QPushButton *m_add, *m_remove, *m_addAll, *m_removeAll;
};

// On OK chosen becomes the selected columns in their order; true on OK.
bool ShowPeakTableColumnDialog(const std::vector<std::string> &names, std::vector<int> &chosen,
                               QWidget *parent = nullptr);
