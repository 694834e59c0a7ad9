#pragma once
// The application error handler: an exception no caller caught is shown with
// its class, message and the last program position, the registered window is
// closed and the program goes on. The application object catches the
// exceptions of event handlers (notify) and passes every event through the
// message hub first.

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <exception>
#include <string>

class QLabel;
class QPlainTextEdit;

class TErrorProcessDlg : public QDialog {
public:
    // Becomes the program-wide handler for its lifetime.
    explicit TErrorProcessDlg(QWidget *parent = nullptr);
    ~TErrorProcessDlg() override;

    // The window closed at the next error (the latest call wins).
    void SetFormToClose(QWidget *form) { m_formToClose = form; }
    void AppException(const std::string &className, const std::string &message);

    QPlainTextEdit *memErrorInfo;
    QLabel *lbProgramPosition;

private:
    QPointer<QWidget> m_formToClose;
};

extern TErrorProcessDlg *ErrorProcessDlg;

// The class name shown for an exception.
std::string ExceptionClassName(const std::exception &error);

class ClPlexoApplication : public QApplication {
public:
    ClPlexoApplication(int &argc, char **argv);
    ~ClPlexoApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
