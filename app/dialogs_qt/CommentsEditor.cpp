/*
 * Runs the modal editors for short comments and for the project's free text. The three short kinds
 * share EditShortComment, which looks up the kind's caption and template section and opens one
 * dialog with a text line above a table of templates. Edits in either control go into the dialog's
 * model, from which the result is taken after OK. The project text bypasses that model and uses a
 * plain memo. In both paths the caller's string is written only after the dialog was accepted.
 */
#include "app/dialogs_qt/CommentsEditor.h"

#include "app/dialogs/CommentsEditorModel.h"
#include "model/sample/ProjectHooks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Keeps "[", "]", "<" and ">" out of the typed text.
class ClCommentValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Characters from 128 upwards pass unchecked, because the rule takes a plain char and the cast
    // would cut them down to a different character. One forbidden character makes the whole input
    // Invalid, so the line edit refuses that keystroke or paste.
    State validate(QString &input, int &) const override
    {
        for (const QChar c : input)
            if (c.unicode() < 128 && !IsCommentCharAllowed(static_cast<char>(c.unicode())))
                return Invalid;
        return Acceptable;
    }
};

class TDlgCommentsEditor : public QDialog {
public:
    TDlgCommentsEditor(const std::string &comment, const std::string &section, QWidget *parent)
        : QDialog(parent), m_model(comment, section)
    {
        setObjectName("TDlgCommentsEditor");
        setWindowTitle("Comments Editor");
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Comments:"));
        edtComments = new QLineEdit(QString::fromStdString(m_model.Text), this);
        edtComments->setObjectName("edtComments");
        edtComments->setValidator(new ClCommentValidator(edtComments));
        layout->addWidget(edtComments);
        stgComments = new QTableWidget(static_cast<int>(m_model.Rows.size()), 1, this);
        stgComments->setObjectName("stgComments");
        stgComments->setHorizontalHeaderLabels({m_model.HasTemplates ? "Comment Templates" : ""});
        stgComments->verticalHeader()->hide();
        stgComments->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        stgComments->setColumnWidth(0, 260);
        stgComments->horizontalHeader()->setStretchLastSection(true);
        for (std::size_t i = 0; i < m_model.Rows.size(); ++i)
            stgComments->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::fromStdString(m_model.Rows[i])));
        stgComments->setCurrentCell(m_model.CurrentRow, 0);
        layout->addWidget(stgComments);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(300, 360);

        // The handlers are connected after the table is filled and its current cell set, so
        // building the dialog does not reach SelectRow or EditRow. textEdited fires for typing
        // only, not for setText, so the table handlers below can update the line without coming
        // back here.
        connect(edtComments, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_model.Text = text.toStdString();
        });
        connect(stgComments, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
            m_model.SelectRow(row);
            edtComments->setText(QString::fromStdString(m_model.Text));
        });
        // A table cell has no validator here, so forbidden characters are removed after the edit.
        // Writing the cleaned text back emits itemChanged again: "a<b" is set to "ab" and this
        // call returns, then the nested call finds nothing to remove and stores "ab" in the model
        // and the line.
        connect(stgComments, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            QString text = item->text();
            QString cleaned;
            for (const QChar c : text)
                if (c.unicode() >= 128 || IsCommentCharAllowed(static_cast<char>(c.unicode())))
                    cleaned += c;
            if (cleaned != text) {
                item->setText(cleaned);
                return;
            }
            m_model.EditRow(item->row(), cleaned.toStdString());
            edtComments->setText(cleaned);
        });
    }

    // Both accept and reject end here, so the line's text reaches the model before the dialog
    // closes. Template changes are saved only on OK; after Cancel they go away with the dialog.
    void done(int result) override
    {
        m_model.Text = edtComments->text().toStdString();
        if (result == QDialog::Accepted)
            m_model.SaveTemplates();
        QDialog::done(result);
    }

    std::string Result() const { return m_model.Result(); }

    QLineEdit *edtComments;
    QTableWidget *stgComments;

private:
    ClCommentEditorModel m_model;
};

// An empty comment starts from the last one entered for kinds that remember it, so OK without
// typing can hand that text back. The caption set here replaces the general title from the
// constructor.
bool EditShortComment(En_CommentKind kind, std::string &comment, QWidget *parent)
{
    const St_CommentKindInfo &info = CommentKindInfo(kind);
    const std::string start = comment.empty() && info.RemembersLast ? LastComment(kind) : comment;
    TDlgCommentsEditor dialog(start, info.Section, parent);
    dialog.setWindowTitle(info.Caption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    comment = dialog.Result();
    // An emptied comment is returned to the caller but does not replace the remembered one, which
    // is offered again next time.
    if (info.RemembersLast && !comment.empty())
        LastComment(kind) = comment;
    return true;
}

} // namespace

bool EditAlleleComments(std::string &comment, QWidget *parent)
{
    return EditShortComment(En_CommentKind::Allele, comment, parent);
}

bool EditSampleComments(std::string &comment, QWidget *parent)
{
    return EditShortComment(En_CommentKind::Sample, comment, parent);
}

bool EditDisableReason(std::string &comment, QWidget *parent)
{
    return EditShortComment(En_CommentKind::DisableReason, comment, parent);
}

// Takes text of several lines and applies no character filter. OK marks the project modified even
// when the text is the same as before.
bool EditProjectComments(std::string &comment, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("TProjectCommentsDlg");
    dialog.setWindowTitle("Project Comments");
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Comments:"));
    auto *memo = new QPlainTextEdit(QString::fromStdString(comment), &dialog);
    memo->setObjectName("memComments");
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton("&Ok", QDialogButtonBox::AcceptRole)->setObjectName("btnOk");
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 300);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    comment = memo->toPlainText().toStdString();
    MarkProjectModified();
    return true;
}
