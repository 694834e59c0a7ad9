#pragma once
// The start guide, a small floating window that walks a user through the
// stations of the core road, and the splash window shown while the program
// starts. Both show the program's cover frame.

#include "app/dialogs/StartGuideState.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

// What the guide asks of the main window.
class IStartGuideHost {
public:
    virtual ~IStartGuideHost() = default;

    struct St_RecentItem {
        std::string Caption;
        bool Visible = false;
        int Tag = 0;
    };

    virtual QWidget *MainWindow() = 0;
    // The right toolbar's top-left corner, in main-window coordinates.
    virtual QPoint RightToolbarPos() = 0;

    virtual void OpenProject() = 0;
    // The new-project-from-import command; true when it succeeded.
    virtual bool OpenData() = 0;
    virtual std::vector<St_RecentItem> RecentProjects() = 0;
    virtual void OpenRecentProject(int tag) = 0;
    virtual void Run() = 0;
    virtual void AutoRun() = 0;
    virtual void PrintReport() = 0;
    virtual void SaveProject() = 0;
    // The classic options dialog; true when confirmed.
    virtual bool ShowClassicOptions() = 0;
    // The run with the current options; true on success.
    virtual bool RunProject() = 0;
    // Re-applies the project's stage to the main window (and so to the guide).
    virtual void ApplyStage() = 0;
    virtual bool HasProject() = 0;
    // The open project's template name; empty without one.
    virtual std::string TemplateName() = 0;
    // The "Magic Wizard" action.
    virtual bool IsMagicWizardChecked() = 0;
    virtual void SetMagicWizardChecked(bool checked) = 0;
    // Keys the guide receives go to the main window.
    virtual void ForwardKey(QKeyEvent *event) = 0;
    // The report grids' drawing around long actions.
    virtual void SuspendReportDrawing(bool suspend) = 0;
    // The main window's controls, disabled while busy.
    virtual void EnableMainWindow(bool enabled) = 0;
};

// The cover picture with an information line near its top-left corner.
class TProgramCover : public QFrame {
public:
    explicit TProgramCover(QWidget *parent = nullptr);
    void SetInfo(const QString &text);
    QLabel *lblInfo;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TFrmMagic : public QWidget {
public:
    // Frees the splash window.
    explicit TFrmMagic(IStartGuideHost &host, QWidget *parent = nullptr);
    ~TFrmMagic() override;

    void ShowStep(int station, int progress);
    void SetBusy(bool busy);
    // The "Application" link: shown with the caption while a command is given.
    void SetApplicationLink(const std::string &caption, std::function<void()> command);
    // The guide's visibility from the busy state and the "Magic Wizard" action.
    void UpdateVisibility();

    const ClStartGuideState &State() const { return m_state; }

    QLabel *lblTitle, *lblTemplate;
    QPushButton *btnPrevious, *btnNext;
    QToolButton *btnClose;
    QPushButton *lnkOpenProject, *lnkOpenData, *lnkRun, *lnkAutoRun, *lnkPrintReport, *lnkSaveProject,
        *lnkApplication, *lnkChangeOption, *lnkUseCurrentOption;
    QToolButton *btnRecent;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ApplyStation();
    void CloseIntoToolbar();
    void Tick();
    // Moves to the main window's bottom-right corner.
    void MoveToMainWindowCorner();
    // Goes with the modal window that blocks the guide, so its drag and close button keep working.
    void FollowModalWindow();

    IStartGuideHost &m_host;
    ClStartGuideState m_state;
    QStackedWidget *m_stations;
    QMenu *m_recentMenu;
    QTimer *m_timer;
    std::function<void()> m_applicationCommand;
    QPoint m_dragPoint;
    QPoint m_rememberedPos;
    St_GuideShrink m_shrink;
    QRect m_shrinkRect;
};

// The splash window: created, shown and painted at once.
void ShowSplash();
// Writes the text into the splash's information line; nothing without a splash.
void SetSplashInfo(const std::string &text);
void FreeSplash();
