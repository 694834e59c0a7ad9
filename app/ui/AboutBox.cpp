/*
 * Builds the About box with fixed coordinates: the cover over a framed square, the version lines,
 * two clickable labels and the notices. The labels are plain QLabels that carry their target in a
 * "url" property; one shared event filter reads it from whichever label was clicked and opens it
 * through the desktop. ShowAboutBox runs the box modally and destroys it on return, along with the
 * cover it has taken over.
 */
#include "app/ui/AboutBox.h"

#include "settings/ProgramVersion.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr const char *SupportMail = "support@brindlecorex.example";
constexpr const char *WebPage = "https://www.brindlecorex.example/plexotrace";
constexpr const char *WebPageText = "www.brindlecorex.example";

QLabel *MakeLink(const QString &text, const QString &url, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    // ClLinkOpener finds the target under this property name, so the two must stay the same.
    label->setProperty("url", url);
    return label;
}

class ClLinkOpener : public QObject {
public:
    using QObject::QObject;

protected:
    // Reacts to the release of any mouse button and still passes the event on, so the label's
    // normal handling is kept.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            QDesktopServices::openUrl(QUrl(watched->property("url").toString()));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString AboutVersionLine() { return QString("Version ") + ProgramVersion; }

// If the file does not exist, its date is invalid and formats as empty text, leaving just "Time:".
QString AboutFileDateLine(const QString &executable)
{
    const QFileInfo info(executable);
    return "Time:" + QLocale().toString(info.lastModified().date(), QLocale::ShortFormat);
}

TAboutBox::TAboutBox(QWidget *cover, QWidget *parent) : QDialog(parent)
{
    setWindowTitle("About Plexotrace");
    setFixedSize(387, 295);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setGeometry(8, 8, 150, 150);
    if (cover) {
        // Reparenting hands the cover to the box, which deletes it, so the caller must pass a heap
        // widget and not delete it. As a later child than the bevel it is stacked above it.
        cover->setParent(this);
        cover->setGeometry(bevel->geometry());
    }
    Label1 = new QLabel("Brindlecorex Plexotrace", this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(168, 16, 212, 24);
    lbVersion = new QLabel(AboutVersionLine(), this);
    lbVersion->setGeometry(168, 48, 212, 20);
    Label8 = new QLabel(AboutFileDateLine(QCoreApplication::applicationFilePath()), this);
    Label8->setGeometry(168, 72, 212, 20);
    Label4 = MakeLink(SupportMail, QString("mailto:") + SupportMail, this);
    Label4->setGeometry(168, 104, 212, 20);
    Label9 = MakeLink(WebPageText, WebPage, this);
    Label9->setGeometry(168, 128, 212, 20);
    // One filter serves both labels because it reads the property of the watched object; the box
    // owns it.
    auto *opener = new ClLinkOpener(this);
    Label4->installEventFilter(opener);
    Label9->installEventFilter(opener);

    auto *notices = new QFrame(this);
    notices->setFrameShape(QFrame::StyledPanel);
    notices->setGeometry(8, 168, 371, 80);
    auto *notice1 = new QLabel("Plexotrace sizes and genotypes DNA fragments from capillary-electrophoresis runs.",
                               notices);
    notice1->setWordWrap(true);
    notice1->setGeometry(8, 6, 355, 34);
    auto *notice2 = new QLabel("Results are to be reviewed by a qualified analyst before they are reported.", notices);
    notice2->setWordWrap(true);
    notice2->setGeometry(8, 42, 355, 34);

    auto *ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(156, 258, 75, 27);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowAboutBox(QWidget *cover, QWidget *parent)
{
    // The box lives on the stack, so a cover passed in is gone once this returns; each call needs
    // a new one.
    TAboutBox box(cover, parent);
    box.exec();
}
