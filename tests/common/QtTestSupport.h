#pragma once
// Shared by the GUI test programs: one QApplication for the whole program and
// pictures of widgets on request.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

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

