/*
 * Puts a stretch before the two buttons to push them right; they get a parent only when the caller
 * installs the layout.
 */
#include "platform/widgets_qt/ButtonRow.h"

#include <QHBoxLayout>
#include <QPushButton>

St_OkCancelRow MakeOkCancelRow(const QString &okCaption, const QString &cancelCaption)
{
    St_OkCancelRow row;
    row.Layout = new QHBoxLayout;
    row.Ok = new QPushButton(okCaption);
    row.Ok->setDefault(true);
    row.Cancel = new QPushButton(cancelCaption);
    row.Layout->addStretch(1);
    row.Layout->addWidget(row.Ok);
    row.Layout->addWidget(row.Cancel);
    return row;
}
