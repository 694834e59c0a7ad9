#pragma once
// Shared by the GUI test programs: one QApplication for the whole program and
// pictures of widgets on request.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMetaObject>
#include <QTableView>
#include <QTreeView>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Creates the program's QApplication before the first test and deletes it
// after the last. Register it once per program with
// ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("name")).
class ClQtTestEnvironment : public ::testing::Environment {
public:
    explicit ClQtTestEnvironment(const char *programName) : m_programName(programName) {}

    void SetUp() override
    {
        m_argv[0] = m_programName.data();
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override { delete m_app; }

private:
    std::string m_programName;
    int m_argc = 1;
    char *m_argv[2] = {nullptr, nullptr};
    QApplication *m_app = nullptr;
};

// Saves a picture of the widget when PLEXO_SCREENSHOT_DIR names a folder.
inline void SaveScreenshot(QWidget &widget, const char *name)
{
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        widget.grab().save(QString(dir) + "/" + name + ".png");
}

// The same for a picture drawn without a widget.
inline void SaveScreenshot(const QImage &image, const char *name)
{
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        image.save(QString(dir) + "/" + name + ".png");
}

// Runs the action on the modal dialog once it is shown; a dialog the action
// leaves open (a failed assertion returns early) is a failure and is rejected.
inline void WhenShown(std::function<void(QWidget &)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            QMetaObject::invokeMethod(dialog, "reject");
        }
    });
}

// A picture painted as a widget paints it, or, throughPainter, with every
// drawing left to the painter: a clip of two rectangles (all but the last
// pixel) keeps the charts' direct pixel writing out.
inline QImage PaintedPicture(const QSize &size, bool throughPainter,
                             const std::function<void(QPainter &painter, const QRect &area)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (throughPainter)
        painter.setClipRegion(QRegion(image.rect()) - QRegion(size.width() - 1, size.height() - 1, 1, 1));
    paint(painter, image.rect());
    painter.end();
    return image;
}

// The pixels of two such pictures that differ, but for the last one; the
// first ten are reported.
inline int DifferentPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && (x + 1 < a.width() || y + 1 < a.height())) {
                if (n < 10)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << a.pixel(x, y) << " against "
                                  << b.pixel(x, y);
                ++n;
            }
    return n;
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
