/*
 * Shows the splash window during start-up and, after it, a small floating guide that leads through
 * the steps of a project. The guide keeps its step in m_state, which decides titles, buttons and
 * the next or previous station, while ShowStep() and ApplyStation() carry that over to the
 * widgets. Work on the project goes through m_host, whose answers decide whether the guide moves
 * on. Closing the guide shrinks it by timer towards the main window's toolbar, and showEvent()
 * restores its size. The splash lives in two file-level pointers, and creating the guide removes
 * it.
 */
#include "app/dialogs_qt/StartGuide.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

// The label has a fixed place instead of a layout; as a child widget it is drawn over what
// paintEvent() paints.
TProgramCover::TProgramCover(QWidget *parent) : QFrame(parent)
{
    setObjectName("TProgramCover");
    lblInfo = new QLabel(this);
    lblInfo->setObjectName("lblInfo");
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    QPalette palette = lblInfo->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    lblInfo->setPalette(palette);
    lblInfo->move(12, 10);
    lblInfo->resize(360, 20);
}

// repaint() draws at once, where update() would wait for the event loop, which may not run while
// the program is still starting.
void TProgramCover::SetInfo(const QString &text)
{
    lblInfo->setText(text);
    lblInfo->repaint();
}

// Sizes follow from the current width and height, so the cover can be painted at any size.
void TProgramCover::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, QColor(16, 42, 92));
    gradient.setColorAt(1, QColor(40, 120, 150));
    painter.fillRect(rect(), gradient);
    // Stylised trace peaks in the dye colours.
    const QColor dyes[4] = {QColor(80, 140, 255), QColor(60, 200, 90), QColor(250, 230, 70), QColor(250, 80, 70)};
    const int base = height() * 3 / 4;
    for (int d = 0; d < 4; ++d) {
        painter.setPen(QPen(dyes[d], 2));
        QPainterPath path(QPointF(0, base));
        for (int x = 0; x <= width(); x += 4) {
            // Each trace repeats every 97 pixels and is shifted by 37 pixels per dye. A peak is
            // half a sine wave over the first 12 percent of the period; elsewhere the line stays
            // flat. With height 300, dye 0 at x = 4 has phase 0.041, so the sine is 0.88 and the
            // point lies about 26 pixels above base. The factor 0.4 + 0.15 * d makes later dyes
            // taller, up to 0.85 of a quarter of the height.
            const double phase = (x + d * 37) % 97 / 97.0;
            const double peak = phase < 0.12 ? std::sin(phase / 0.12 * 3.14159) * (height() / 4.0) * (0.4 + 0.15 * d) : 0;
            path.lineTo(x, base - peak);
        }
        painter.drawPath(path);
    }
    QFont title = font();
    title.setPointSize(std::max(12, height() / 8));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // Raising the lower edge by a third centres the name in the upper two thirds, above the
    // traces, whose base is at three quarters of the height.
    painter.drawText(rect().adjusted(0, 0, 0, -height() / 3), Qt::AlignCenter, "Plexotrace");
}

namespace {

// The splash deletes itself on close, and QPointer then turns null by itself. The cover pointer
// does not, so it may be used only while g_splash is set.
QPointer<QWidget> g_splash;
TProgramCover *g_splashCover = nullptr;

// Returned without a parent; MakeStation() puts it into a layout, which gives it one.
QPushButton *MakeLink(const char *name, const char *caption, const char *hint)
{
    auto *link = new QPushButton(caption);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(hint);
    link->setStyleSheet("QPushButton { color: #0645ad; text-decoration: underline; text-align: left; }"
                        "QPushButton:disabled { color: gray; }");
    return link;
}

// Makes one page of the stack from widgets that have no parent yet; the page's layout adopts them.
QWidget *MakeStation(std::initializer_list<QWidget *> widgets)
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 4, 12, 4);
    // Links keep their own width; a line of labels takes the station's width, so its texts are not cut.
    for (QWidget *w : widgets)
        layout->addWidget(w, 0, w->layout() ? Qt::Alignment() : Qt::AlignLeft);
    layout->addStretch();
    return panel;
}

} // namespace

TFrmMagic::TFrmMagic(IStartGuideHost &host, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_host(host)
{
    // The splash stays on top of other windows as the guide does, so it has to go before the guide
    // appears.
    FreeSplash();
    setObjectName("TFrmMagic");
    setWindowTitle("Start Your Project");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName("pnlTitle");
    auto *t = new QHBoxLayout(titleBar);
    t->setContentsMargins(6, 2, 2, 2);
    lblTitle = new QLabel(titleBar);
    lblTitle->setObjectName("lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    btnClose = new QToolButton(titleBar);
    btnClose->setObjectName("btnClose");
    btnClose->setText("X");
    btnClose->setAutoRaise(true);
    t->addWidget(lblTitle, 1);
    t->addWidget(btnClose);
    layout->addWidget(titleBar);

    m_stations = new QStackedWidget(this);
    lnkOpenProject = MakeLink("lnkOpenProject", "Open Project", "Open an Existing Project ");
    lnkOpenData = MakeLink("lnkOpenData", "Open Data", "Load Data Files Into a New Project");
    btnRecent = new QToolButton;
    btnRecent->setObjectName("btnRecent");
    btnRecent->setText("Recent...");
    btnRecent->setToolTip("Open Recent Project");
    btnRecent->setAutoRaise(true);
    m_recentMenu = new QMenu(this);
    lnkRun = MakeLink("lnkRun", "Run", "Run Project");
    lnkAutoRun = MakeLink("lnkAutoRun", "Auto Run", "Run Project With Current Settings");
    auto *templateLine = new QWidget;
    auto *tl = new QHBoxLayout(templateLine);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new QLabel("Current Template:"));
    lblTemplate = new QLabel;
    lblTemplate->setObjectName("lblTemplate");
    tl->addWidget(lblTemplate);
    tl->addStretch();
    lnkPrintReport = MakeLink("lnkPrintReport", "Print Report", "Print Report");
    lnkSaveProject = MakeLink("lnkSaveProject", "Save Project", "Save Project");
    lnkApplication = MakeLink("lnkApplication", "Application", "Run Application");
    lnkApplication->setVisible(false);
    lnkChangeOption = MakeLink("lnkChangeOption", "Change Option", "Change Option");
    lnkUseCurrentOption = MakeLink("lnkUseCurrentOption", "Use Current Option", "Use Current Option");
    // The order of these four pages is fixed: station n is the page at index n - 1.
    m_stations->addWidget(MakeStation({lnkOpenProject, lnkOpenData, btnRecent}));
    m_stations->addWidget(MakeStation({lnkRun, lnkAutoRun, templateLine}));
    m_stations->addWidget(MakeStation({lnkPrintReport, lnkSaveProject, lnkApplication}));
    m_stations->addWidget(MakeStation({lnkChangeOption, lnkUseCurrentOption}));
    layout->addWidget(m_stations, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName("pnlBottom");
    auto *b = new QHBoxLayout(bottom);
    b->setContentsMargins(4, 2, 4, 2);
    btnPrevious = new QPushButton("Previous", bottom);
    btnPrevious->setObjectName("btnPrevious");
    btnPrevious->setFlat(true);
    btnNext = new QPushButton("  Next   ", bottom);
    btnNext->setObjectName("btnNext");
    btnNext->setFlat(true);
    btnNext->setLayoutDirection(Qt::RightToLeft);
    b->addWidget(btnPrevious);
    b->addStretch();
    b->addWidget(btnNext);
    layout->addWidget(bottom);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);

    // These panels and labels pass their mouse events to eventFilter(), so the frameless window
    // can be dragged by them. Links and buttons are left out and keep their clicks.
    for (QWidget *w : {static_cast<QWidget *>(titleBar), static_cast<QWidget *>(lblTitle), bottom})
        w->installEventFilter(this);
    for (int i = 0; i < m_stations->count(); ++i)
        m_stations->widget(i)->installEventFilter(this);

    lnkSaveProject->setEnabled(false);
    connect(lnkOpenProject, &QPushButton::clicked, this, [this] { m_host.OpenProject(); });
    // Goes on to the run station only if the data was opened and a project exists afterwards.
    connect(lnkOpenData, &QPushButton::clicked, this, [this] {
        if (m_host.OpenData() && m_host.HasProject())
            ShowStep(2, 2);
    });
    // The menu is rebuilt at each click, so it shows the host's present list. clear() deletes the
    // old actions, and their connections go with them.
    connect(btnRecent, &QToolButton::clicked, this, [this] {
        m_recentMenu->clear();
        for (const IStartGuideHost::St_RecentItem &item : m_host.RecentProjects()) {
            QAction *action = m_recentMenu->addAction(QString::fromStdString(item.Caption));
            action->setVisible(item.Visible);
            // Copied so that the lambda can hold it by value; item is gone when the user picks an
            // entry.
            const int tag = item.Tag;
            connect(action, &QAction::triggered, this, [this, tag] { m_host.OpenRecentProject(tag); });
        }
        m_recentMenu->popup(btnRecent->mapToGlobal(QPoint(0, btnRecent->height())));
    });
    connect(lnkRun, &QPushButton::clicked, this, [this] { m_host.Run(); });
    connect(lnkAutoRun, &QPushButton::clicked, this, [this] { m_host.AutoRun(); });
    connect(lnkPrintReport, &QPushButton::clicked, this, [this] { m_host.PrintReport(); });
    connect(lnkSaveProject, &QPushButton::clicked, this, [this] { m_host.SaveProject(); });
    // Calling an empty std::function would throw, hence the check.
    connect(lnkApplication, &QPushButton::clicked, this, [this] {
        if (m_applicationCommand)
            m_applicationCommand();
    });
    // If the options are not confirmed, RunProject() is not called. ApplyStage() follows in either
    // case, so the host is brought up to date after a refusal as well as after a run.
    connect(lnkChangeOption, &QPushButton::clicked, this, [this] {
        if (m_host.ShowClassicOptions() && m_host.RunProject())
            ShowStep(4, -1);
        m_host.ApplyStage();
    });
    connect(lnkUseCurrentOption, &QPushButton::clicked, this, [this] {
        if (m_host.RunProject())
            ShowStep(4, -1);
        m_host.ApplyStage();
    });
    // A station of 0 means there is none to go to, and the guide stays where it is; real stations
    // start at 1.
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (const int next = m_state.NextStation())
            ShowStep(next, -1);
    });
    connect(btnPrevious, &QPushButton::clicked, this, [this] {
        if (const int previous = m_state.PreviousStation())
            ShowStep(previous, -1);
    });
    connect(btnClose, &QToolButton::clicked, this, [this] { CloseIntoToolbar(); });
    connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });

    resize(ClStartGuideState::ShownWidth, ClStartGuideState::ShownHeight);
    // Comes last because it writes to the title, the buttons and the stack, which must exist by
    // now.
    ShowStep(1, 1);
}

TFrmMagic::~TFrmMagic() = default;

// m_state decides first and the widgets follow. Station 2 has extra work: it shows the template
// name, asking for it only when there is a project, and brings up the main window. The guide moves
// beside it only if m_state asked for that.
void TFrmMagic::ShowStep(int station, int progress)
{
    const bool move = m_state.ShowStep(station, progress);
    ApplyStation();
    if (m_state.Station == 2) {
        const std::string name = m_host.HasProject() ? m_host.TemplateName() : std::string();
        lblTemplate->setText(name.empty() ? "No Template" : QString::fromStdString(name));
        if (QWidget *main = m_host.MainWindow()) {
            main->show();
            if (move)
                MoveToMainWindowCorner();
        }
    }
}

// Uses the frame with its title bar and the guide's full size rather than its present one, which
// may still be that of a shrunken window. Without a main window the guide stays where it is.
void TFrmMagic::MoveToMainWindowCorner()
{
    const QWidget *main = m_host.MainWindow();
    if (!main)
        return;
    const QRect frame = main->frameGeometry();
    int left = 0, top = 0;
    ClStartGuideState::CornerPosition(frame.x(), frame.y(), frame.width(), frame.height(),
                                      ClStartGuideState::ShownWidth, ClStartGuideState::ShownHeight, left, top);
    move(left, top);
}

// Copies m_state to the widgets and decides nothing itself. Stations count from 1 and pages from
// 0, so station 3 shows page 2, the one with the print and save links.
void TFrmMagic::ApplyStation()
{
    lblTitle->setText(QString::fromStdString(m_state.Title));
    btnPrevious->setVisible(m_state.PreviousVisible);
    btnPrevious->setEnabled(m_state.PreviousEnabled);
    btnNext->setVisible(m_state.NextVisible);
    btnNext->setEnabled(m_state.NextEnabled);
    m_stations->setCurrentIndex(m_state.Station - 1);
}

// Busy is a flag, not a count: after two calls with true, one call with false ends it. Report
// drawing is switched only on a real change, so those two calls suspend it once.
void TFrmMagic::SetBusy(bool busy)
{
    const bool was = m_state.Busy;
    m_state.Busy = busy;
    m_host.EnableMainWindow(!busy);
    if (busy != was)
        m_host.SuspendReportDrawing(busy);
    UpdateVisibility();
}

// Both conditions must hold, so the end of a busy phase does not bring back a guide the user has
// closed.
void TFrmMagic::UpdateVisibility()
{
    setVisible(!m_state.Busy && m_host.IsMagicWizardChecked());
}

void TFrmMagic::SetApplicationLink(const std::string &caption, std::function<void()> command)
{
    m_applicationCommand = std::move(command);
    lnkApplication->setText(QString::fromStdString(caption));
    // Tests the member, since the parameter has been moved from. An empty command hides the link.
    lnkApplication->setVisible(static_cast<bool>(m_applicationCommand));
}

// With no visible main window there is no toolbar to shrink towards, so the guide just hides.
// Otherwise the timer makes the window smaller step by step, and Tick() hides it at the end.
void TFrmMagic::CloseIntoToolbar()
{
    QWidget *main = m_host.MainWindow();
    if (!main || !main->isVisible()) {
        hide();
        return;
    }
    const QPoint toolbar = main->mapToGlobal(m_host.RightToolbarPos());
    m_shrink = St_GuideShrink::Start(x(), y(), toolbar.x(), toolbar.y());
    // Taken before the first step moves the window, so that showEvent() can put the guide back
    // where the user had it.
    m_rememberedPos = pos();
    // The geometry is tracked here: the layout's minimum size would stop the shrinking.
    m_shrinkRect = geometry();
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    m_host.SetMagicWizardChecked(false);
    m_timer->start();
}

// m_shrink changes the four numbers in place and returns false when the shrinking is over. The
// result is kept in m_shrinkRect as the start of the next step, 100 ms later.
void TFrmMagic::Tick()
{
    int left = m_shrinkRect.x(), top = m_shrinkRect.y(), w = m_shrinkRect.width(), h = m_shrinkRect.height();
    if (!m_shrink.Tick(left, top, w, h)) {
        m_timer->stop();
        hide();
        return;
    }
    m_shrinkRect = QRect(left, top, w, h);
    setGeometry(m_shrinkRect);
}

// Undoes what CloseIntoToolbar() changed: it stops a shrink still under way, gives the layout its
// size limits back and restores the full size. Otherwise the guide could reappear tiny or go on
// shrinking.
void TFrmMagic::showEvent(QShowEvent *event)
{
    m_timer->stop();
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    resize(ClStartGuideState::ShownWidth, ClStartGuideState::ShownHeight);
    // A default QPoint is (0, 0), which here stands for no remembered position.
    if (m_rememberedPos.x() != 0 && m_rememberedPos.y() != 0)
        move(m_rememberedPos);
    else if (!testAttribute(Qt::WA_Moved))
        // A window never placed would open at the screen's corner, over the main window's menus.
        MoveToMainWindowCorner();
    QWidget::showEvent(event);
}

// Keeps the distance from the window's corner to the cursor. With the window at (100, 100) and a
// press at (130, 110) it is (30, 10); dragging to (180, 150) then moves the window to (150, 140).
// Global positions make this work whichever panel the event came from.
void TFrmMagic::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragPoint = event->globalPosition().toPoint() - pos();
    QWidget::mousePressEvent(event);
}

void TFrmMagic::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no single button, so the held ones are taken from buttons().
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragPoint);
    QWidget::mouseMoveEvent(event);
}

// Keys that reach the guide go to the host, so the main window's shortcuts can work while the
// guide has the focus.
void TFrmMagic::keyPressEvent(QKeyEvent *event)
{
    m_host.ForwardKey(event);
}

bool TFrmMagic::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(mouse);
        else
            mouseMoveEvent(mouse);
        // False lets the panel handle the event as usual too; the filter only listens in.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// Qt sends WindowBlocked when a modal window shuts this one off. The reaction is queued, so it
// runs from the event loop and not in the midst of that window being opened. The event itself
// still goes to the base class.
bool TFrmMagic::event(QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked)
        QMetaObject::invokeMethod(this, [this] { FollowModalWindow(); }, Qt::QueuedConnection);
    return QWidget::event(event);
}

void TFrmMagic::FollowModalWindow()
{
    // A window whose transient parent is the modal one is not blocked by it;
    // the dialogs opened over that one block the guide again and it follows them.
    QWindow *own = windowHandle();
    QWindow *modal = QGuiApplication::modalWindow();
    // Nothing to do without a native window or a modal one. The last test also prevents a second
    // connection when the guide already follows this window.
    if (!own || !modal || modal == own || own->transientParent() == modal)
        return;
    own->setTransientParent(modal);
    // Once it closes, back to the dialog under it or the main window.
    connect(modal, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            return;
        // Queued because the closing window may still count as modal while it signals the change;
        // by the next turn of the event loop modalWindow() names what is left.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWindow *next = QGuiApplication::modalWindow();
                if (!next && parentWidget())
                    next = parentWidget()->window()->windowHandle();
                // The main window may have no native handle yet, and a window must not become its
                // own parent.
                if (windowHandle() && next && next != windowHandle())
                    windowHandle()->setTransientParent(next);
            },
            Qt::QueuedConnection);
    });
}

// Calling it again while the splash is up does nothing. The window has no parent, so it lives
// until it is closed or FreeSplash() deletes it.
void ShowSplash()
{
    if (g_splash)
        return;
    auto *splash = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash->setObjectName("TFrmSplash");
    splash->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(splash);
    layout->setContentsMargins(0, 0, 0, 0);
    g_splashCover = new TProgramCover(splash);
    layout->addWidget(g_splashCover);
    splash->resize(480, 300);
    // Needs the size set just above. On a 1920 x 1080 screen the centre (959, 539) less the
    // splash's own centre (239, 149) puts its corner at (720, 390).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    splash->show();
    g_splash = splash;
    // Start-up goes on without an event loop, so these rounds give the window the chance to appear
    // and paint first. g_splash is set before them, so a close in between clears it.
    for (int i = 0; i < 100; ++i)
        QApplication::processEvents();
}

// Does nothing without a splash, so start-up code can report its progress unconditionally.
void SetSplashInfo(const std::string &text)
{
    if (g_splash && g_splashCover)
        g_splashCover->SetInfo(QString::fromStdString(text));
}

// May be called repeatedly, as deleting null is allowed. The cover goes with its parent, so its
// pointer has to be cleared too.
void FreeSplash()
{
    delete g_splash.data();
    g_splash = nullptr;
    g_splashCover = nullptr;
}
