#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brindlecorex Plexotrace");
    QMainWindow window;
    window.setWindowTitle("Brindlecorex Plexotrace");
    auto *label = new QLabel("The main window is being built: the analysis core runs headless for now.");
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
