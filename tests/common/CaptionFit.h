#pragma once
// Whether a shown window's captions read whole: every visible label, check
// box, radio button, push button and group title is at least as wide as its
// text in its own font, and no label runs into a widget beside it.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

// The text as drawn: without the mnemonic marks.
inline QString DrawnCaption(QString text)
{
    text.replace("&&", QChar(0x1));
    text.remove('&');
    text.replace(QChar(0x1), "&");
    return text;
}

// The width a caption needs inside its widget beside its text.
inline int CaptionExtra(const QWidget &widget)
{
    const QStyle &style = *widget.style();
    if (qobject_cast<const QCheckBox *>(&widget))
        return style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget) +
               style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &widget);
    if (qobject_cast<const QRadioButton *>(&widget))
        return style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &widget) +
               style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &widget);
    return 0;
}

// Each visible caption of the window that is cut, with what cuts it.
inline std::vector<std::string> CutCaptions(const QWidget &window)
{
    std::vector<std::string> cut;
    const auto shown = [&](const QWidget *w) { return w->isVisibleTo(&window) && w->width() > 0; };
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (!shown(widget))
            continue;
        QString text;
        int room = widget->width();
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->wordWrap()) {
            text = label->text();
            room = label->contentsRect().width();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            text = DrawnCaption(button->text());
            room -= CaptionExtra(*button);
        } else if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
            text = group->title();
        }
        if (text.trimmed().isEmpty())
            continue;
        const int needed = QFontMetrics(widget->font()).horizontalAdvance(text);
        if (room < needed)
            cut.push_back("\"" + text.toStdString() + "\": " + std::to_string(room) + " of " +
                          std::to_string(needed) + " pixels");
        if (!qobject_cast<const QLabel *>(widget) || !widget->parentWidget())
            continue;
        for (const QWidget *sibling : widget->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (sibling != widget && shown(sibling) && !qobject_cast<const QLabel *>(sibling) &&
                sibling->geometry().intersects(widget->geometry()))
                cut.push_back("\"" + text.toStdString() + "\" runs into " + sibling->objectName().toStdString());
    }
    return cut;
}
