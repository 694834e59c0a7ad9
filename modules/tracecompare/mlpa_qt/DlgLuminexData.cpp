/*
 * Lets the user load a Luminex export, inspect it in two tables and mark control genes and a
 * background sample. The dialog holds only a reference to the caller's data, so a load or a mark
 * changes that data at once, and ShowData then redraws the tables from it. Menu commands act on
 * the cell recorded by the last click, and closing passes through done, which can refuse.
 */
#include "modules/tracecompare/mlpa_qt/DlgLuminexData.h"

#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"
#include "platform/messages/Messages.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

std::function<std::string(QWidget *parent)> &LuminexFileChooser()
{
    // Returned by reference, so an assigned replacement stays in force for later calls; the
    // default yields an empty path on Cancel.
    static std::function<std::string(QWidget *)> chooser = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, "Open Luminex Data", QString(), "CSV Data (*.csv)").toStdString();
    };
    return chooser;
}

// Builds the widgets as children of the dialog, which Qt deletes with it, and fills the tables at
// once when the data already has samples.
TDlgLuminexData::TDlgLuminexData(QWidget *owner, ClLuminex &luminex)
    : QDialog(owner), m_luminex(luminex), m_head(new QTableWidget(this)), m_table(new QTableWidget(this)),
      m_count(new QLineEdit("100", this)), m_menu(new QMenu(this))
{
    setObjectName("DlgLuminexData");
    setWindowTitle("Luminex MLPA Data");
    resize(900, 640);
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel("Head Info", this));
    m_head->setObjectName("lvHead");
    m_head->setColumnCount(2);
    m_head->setHorizontalHeaderLabels({"Property", "Value"});
    m_head->setColumnWidth(0, 177);
    m_head->setColumnWidth(1, 488);
    m_head->verticalHeader()->hide();
    m_head->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_head->setMaximumHeight(180);
    column->addWidget(m_head);
    column->addWidget(new QLabel("Sample Data", this));
    m_table->setObjectName("LuminxSampleTable");
    m_table->verticalHeader()->setDefaultSectionSize(18);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_table, 1);
    QAction *control = m_menu->addAction("Set As &Control Gene");
    control->setObjectName("miSetAsControlGene");
    QAction *normal = m_menu->addAction("Set As &Normal Gene");
    normal->setObjectName("miSetAsNormalGene");
    m_menu->addSeparator();
    QAction *background = m_menu->addAction("Set As &Background Sample");
    background->setObjectName("miSetAsBackground");
    QAction *normalSample = m_menu->addAction("Set As Normal &Sample");
    normalSample->setObjectName("miSetAsNormalSample");
    connect(control, &QAction::triggered, this, [this] { SetAsControlGene(true); });
    connect(normal, &QAction::triggered, this, [this] { SetAsControlGene(false); });
    connect(background, &QAction::triggered, this, [this] { SetAsBackground(true); });
    connect(normalSample, &QAction::triggered, this, [this] { SetAsBackground(false); });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_table->indexAt(at);
        // The cell is recorded before the menu opens, because popup returns at once and the
        // commands read it later. A click on empty space gives -1 for both, which the commands'
        // range tests turn away.
        SetClickedCell(index.column(), index.row());
        m_menu->popup(m_table->viewport()->mapToGlobal(at));
    });
    // The signal passes the row first, SetClickedCell takes the column first.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int col) { SetClickedCell(col, row); });

    auto *row = new QHBoxLayout;
    auto *open = new QPushButton("Open &Luminex File", this);
    open->setObjectName("BitBtn1");
    row->addWidget(open);
    row->addStretch();
    row->addWidget(new QLabel("Suspect Count <", this));
    m_count->setObjectName("edCount");
    m_count->setFixedWidth(80);
    row->addWidget(m_count);
    row->addStretch();
    auto *ok = new QPushButton("&Ok", this);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    auto *cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("Button2");
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);
    connect(open, &QPushButton::clicked, this, [this] { OpenFile(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Shown again after an analysis, the dialog keeps what was loaded.
    m_loaded = luminex.Samples.GetCount() > 0;
    if (m_loaded)
        ShowData();
}

void TDlgLuminexData::OpenFile()
{
    const std::string path = LuminexFileChooser()(this);
    if (!path.empty())
        LoadFile(path);
}

bool TDlgLuminexData::LoadFile(const std::string &path)
{
    if (!m_luminex.LoadFile(path)) {
        // The failed load emptied the data.
        m_loaded = false;
        // Redrawn before the message, so the previous file's rows are not left standing behind it.
        ShowData();
        ShowMessage(m_luminex.GetLoadError(), "Error", En_MsgIcon::Warning);
        return false;
    }
    m_loaded = true;
    ShowData();
    return true;
}

// Replaces the contents of both tables; setItem takes ownership of each new item and deletes the
// one it replaces.
void TDlgLuminexData::ShowData()
{
    const auto head = LuminexHeadRows(m_luminex);
    m_head->setRowCount(int(head.size()));
    for (size_t i = 0; i < head.size(); ++i) {
        m_head->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(head[i].first)));
        m_head->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(head[i].second)));
    }
    const auto table = LuminexSampleTable(m_luminex);
    m_table->setRowCount(int(table.size()));
    m_table->setColumnCount(table.empty() ? 0 : int(table[0].size()));
    for (size_t r = 0; r < table.size(); ++r)
        for (size_t c = 0; c < table[r].size(); ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(table[r][c]));
            // The real headers are hidden, so the heading row and the three leading columns are
            // shaded to stand in for them.
            if (r == 0 || c < 3)
                item->setBackground(palette().button());
            m_table->setItem(int(r), int(c), item);
        }
    m_table->setColumnWidth(0, 40);
    // Puts the stored threshold in the field, or 0 when the data has no counter attached.
    m_count->setText(QString::number(m_luminex.SuspectCount ? *m_luminex.SuspectCount : 0));
}

void TDlgLuminexData::SetClickedCell(int column, int row)
{
    m_clickedColumn = column;
    m_clickedRow = row;
}

void TDlgLuminexData::SetAsControlGene(bool control)
{
    // Three leading columns precede the probes: column 5 is probe 2. A click in columns 0 to 2
    // gives a negative number and changes nothing.
    const int probe = m_clickedColumn - 3;
    if (probe >= 0 && probe < int(m_luminex.Probes.size()))
        m_luminex.Probes[size_t(probe)].IsControl = control;
    ShowData();
}

void TDlgLuminexData::SetAsBackground(bool background)
{
    // Row 0 holds headings, so row 1 is sample 0.
    const int sample = m_clickedRow - 1;
    if (sample >= 0 && sample < m_luminex.Samples.GetCount())
        m_luminex.SetBackground(background ? m_luminex.Samples.GetItem(sample) : nullptr);
    ShowData();
}

void TDlgLuminexData::done(int result)
{
    int dummy = 0;
    // The close check needs an int to refer to, so a local takes its place when the data has none.
    int &suspect = m_luminex.SuspectCount ? *m_luminex.SuspectCount : dummy;
    if (!LuminexDialogCloseQuery(result == QDialog::Accepted, m_count->text().toStdString(), m_luminex, m_loaded,
                                 suspect)) {
        // Without the call to QDialog::done the dialog stays open, with the cursor in the field to
        // correct.
        m_count->setFocus();
        return;
    }
    QDialog::done(result);
}

bool ShowLuminexDataDialog(ClLuminex &luminex, QWidget *parent)
{
    TDlgLuminexData dialog(parent, luminex);
    // The zero timer fires only once exec runs its event loop, so the file chooser opens over a
    // dialog that is already up.
    if (!dialog.IsLoaded())
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.OpenFile(); });
    return dialog.exec() == QDialog::Accepted;
}
