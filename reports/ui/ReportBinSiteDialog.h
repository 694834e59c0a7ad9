#pragma once
// "Report Bin Columns": which bin columns the Bin Table shows, filtered by
// dye, and merging of neighbouring bins of one dye, on a copy of the sites.

#include "reports/allele/AlleleReportDialogs.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QMenu;
class QAction;
class QToolButton;
class QTreeWidget;

class TReportBinSiteDialog : public QDialog {
public:
    TReportBinSiteDialog(QWidget *parent, bool &customize, const ClPointerArray<St_BinSite> &sites, int dyeCount);

    void FillList();
    std::vector<int> SelectedRows() const;
    void MergeBinsClick();
    void done(int result) override;

    ClBinColumnEditor Editor;
    QTreeWidget *lstBinCols;
    std::array<QToolButton *, 5> dyeButtons{};
    QCheckBox *chkCustomize;
    QMenu *PopupMenu1;
    QAction *miCheck, *miUncheck, *miCheckAll, *miUncheckAll, *miMergeBins;

private:
    void CustomizeClick();
    bool &m_customize;
    bool m_filling = false;
};
