#pragma once
// The OK/Cancel row at the foot of a dialog.

#include <QString>

class QHBoxLayout;
class QPushButton;

struct St_OkCancelRow {
    QHBoxLayout *Layout = nullptr;
    QPushButton *Ok = nullptr;
    QPushButton *Cancel = nullptr;
};

// A row with the OK and Cancel buttons at its right end, OK the default
// button. The caller adds the layout and connects the buttons.
St_OkCancelRow MakeOkCancelRow(const QString &okCaption = QStringLiteral("OK"),
                               const QString &cancelCaption = QStringLiteral("Cancel"));
