#pragma once
// Whether texts read whole in their own font: a shown window's captions
// (every visible label, check box, radio button, push button and group title
// at least as wide as its text, no label running into a widget beside it) and
// the headings and cells of a list or grid.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <functional>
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

// The texts of the view that do not show whole in its font: a heading wider
// than its column, a cell narrower than its text, check box and image need,
// and with withinView a cell that reaches past the view's right edge (the
// view neither scrolled nor wider than its pane). Rows hidden in a collapsed
// tree do not count.
inline std::vector<std::string> CutTexts(const QAbstractItemView &view, bool withinView = false)
{
    std::vector<std::string> cut;
    const QHeaderView *header = nullptr;
    if (const auto *table = dynamic_cast<const QTableView *>(&view))
        header = table->horizontalHeader();
    else if (const auto *tree = dynamic_cast<const QTreeView *>(&view))
        header = tree->header();
    const QAbstractItemModel *model = view.model();
    if (header && !header->isHidden())
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                cut.push_back("heading " + model->headerData(c, Qt::Horizontal).toString().toStdString());
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r)
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const QRect rect = view.visualRect(index);
                const QString text = index.data().toString();
                if (rect.isEmpty() || text.isEmpty())
                    continue;
                const int needed = view.sizeHintForIndex(index).width();
                if (rect.width() < needed || (withinView && rect.left() + needed > view.viewport()->width()))
                    cut.push_back(text.toStdString());
                if (c == 0)
                    walk(index);
            }
    };
    walk(view.rootIndex());
    return cut;
}
