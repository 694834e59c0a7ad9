#pragma once
// Small helpers the panel editor's forms share.

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

#include <initializer_list>
#include <string>

namespace panelcmd_qt {

template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

inline QString Q(const std::string &text) { return QString::fromStdString(text); }

// The buttons right-aligned in one row.
inline QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace panelcmd_qt
