/*
 * A page that loads a CDO object list, reads each object from the connected drive through a
 * SequenceRun, shows name, value and result per object in a four-column table, and saves the
 * collected values as a DCF file. The parsed list and the values read live in a DcfModel, and the
 * table rows come from its tableRows. m_stepRows maps each read step to its table row, because
 * unknown keys get a row but no step. Outcomes arrive through sigStepDone in dealOutcome, and the
 * end of the run through sigFinished in dealFinished, which turns the buttons back on after a read
 * turned them off.
 */
#include "DCF_ConverterWidget.h"

#include "PageFileDialogs.h"
#include "PageMessages.h"
#include "TransferPlans.h"
#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

DCF_ConverterWidget::DCF_ConverterWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DCF_ConverterWidget"));
    m_open = new QPushButton(this);
    m_open->setObjectName(QStringLiteral("pushButtonOpenFile"));
    m_read = new QPushButton(this);
    m_read->setObjectName(QStringLiteral("pushButtonReadFromDriver"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("pushButtonSave"));
    for (QPushButton *b : {m_open, m_read, m_save})
        b->setMinimumHeight(44);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk {background-color: rgb(44,195,12);}"));
    m_progress->setValue(0);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    // Columns 0 to 3 are Index, Name, Driver Value and Result; the code below refers to them by
    // these numbers.
    m_model = new QStandardItemModel(0, 4, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section {background-color:#f0f0f0;}"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(22);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_read);
    buttons->addWidget(m_save);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_label);
    layout->addWidget(m_table);

    connect(m_open, &QPushButton::clicked, this, &DCF_ConverterWidget::on_pushButtonOpenFile_clicked);
    connect(m_read, &QPushButton::clicked, this, &DCF_ConverterWidget::on_pushButtonReadFromDriver_clicked);
    connect(m_save, &QPushButton::clicked, this, &DCF_ConverterWidget::on_pushButtonSave_clicked);
    // Step outcomes and the end of a run come back through these two connections.
    connect(&m_run, &SequenceRun::sigStepDone, this, &DCF_ConverterWidget::dealOutcome);
    connect(&m_run, &SequenceRun::sigFinished, this, &DCF_ConverterWidget::dealFinished);
    changeLanguage();
}

void DCF_ConverterWidget::changeLanguage()
{
    m_open->setText(tr("Open File"));
    m_read->setText(tr("Read From\n Driver"));
    m_save->setText(tr("Save to File"));
    m_model->setHorizontalHeaderLabels({tr("Index"), tr("Name"), tr("Driver Value"), tr("Result")});
}

void DCF_ConverterWidget::showEvent(QShowEvent *event)
{
    qDebug() << "DCF_ConverterWidget::showEvent";
    QWidget::showEvent(event);
}

void DCF_ConverterWidget::hideEvent(QHideEvent *event)
{
    qDebug() << "DCF_ConverterWidget::hideEvent";
    QWidget::hideEvent(event);
}

void DCF_ConverterWidget::on_pushButtonOpenFile_clicked()
{
    const QString path = choosePageFileToOpen(this, tr("Select CDO File"), QStringLiteral("cdo(*.cdo)"),
                                              QStringLiteral("/DCF/cdoFilePath"));
    if (!path.isEmpty())
        loadCdoFile(path);
}

bool DCF_ConverterWidget::loadCdoFile(const QString &path)
{
    // Loading is refused during a read, because outcomes still arriving use m_dcf and m_stepRows.
    if (m_run.isRunning())
        return false;
    QString text, error;
    if (!readTextFile(path, &text, &error)) {
        qDebug() << "Error opening cdo file!" << path << error;
        return false;
    }
    // Replacing the model throws away any values read before.
    m_dcf = std::make_unique<DcfModel>(parseCdo(text));
    m_readComplete = false;
    m_progress->setValue(0);
    m_model->removeRows(0, m_model->rowCount());
    Global *g = Global::getInstance();
    for (const QString &key : m_dcf->tableRows()) {
        const int row = m_model->rowCount();
        const quint32 od = DcfModel::odOfKey(key);
        m_model->setItem(row, 0, new QStandardItem(key));
        // Objects missing from the database are shown as "NONE" in red.
        auto *name = new QStandardItem(g->contains(od) ? g->getODName(od) : QStringLiteral("NONE"));
        if (!g->contains(od))
            name->setForeground(Qt::red);
        m_model->setItem(row, 1, name);
    }
    m_label->setText(tr("%1 objects to read.").arg(m_model->rowCount()));
    // The lines that were taken stay loaded; the problems replace the count text and are also
    // shown in a warning.
    if (!m_dcf->problems().isEmpty()) {
        QStringList reasons;
        for (const FileProblem &p : m_dcf->problems())
            reasons << p.reason;
        m_label->setText(reasons.join(QLatin1Char('\n')));
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reasons.join(QLatin1Char('\n')));
    }
    return true;
}

void DCF_ConverterWidget::on_pushButtonReadFromDriver_clicked()
{
    if (!m_dcf) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should load cdo file first!"));
        return;
    }
    // Reading goes ahead only when connectState is 1.
    if (Global::getInstance()->connectState != 1) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should connect to driver first!"));
        return;
    }
    QList<SequenceStep> steps;
    m_stepRows.clear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Empty items in columns 2 and 3 clear the last read and make sure all four items exist
        // for setBackground below.
        m_model->setItem(row, 2, new QStandardItem);
        m_model->setItem(row, 3, new QStandardItem);
        for (int c = 0; c < 4; ++c)
            m_model->item(row, c)->setBackground(QColor(Qt::transparent));
        const QString key = m_model->item(row, 0)->text();
        // A row is made a step only if isKnown accepts its key.
        if (!DcfModel::isKnown(key))
            continue; // "NONE": nothing to ask the drive
        SequenceStep step;
        step.od = DcfModel::odOfKey(key);
        steps << step;
        m_stepRows << row;
    }
    QString reason;
    // The cast gives null for any protocol that is not a PollingProtocol; if start fails, its
    // reason is shown and the buttons stay on.
    auto *protocol = dynamic_cast<PollingProtocol *>(Global::getInstance()->currentProtocol());
    if (!m_run.start(steps, protocol, &reason)) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
        return;
    }
    // The buttons are turned off only after the run has started.
    m_readComplete = false;
    m_progress->setValue(0);
    for (QPushButton *b : {m_open, m_read, m_save})
        b->setEnabled(false);
}

void DCF_ConverterWidget::dealOutcome(const StepOutcome &outcome)
{
    // Steps with no mapped row are ignored.
    const int row = m_stepRows.value(outcome.index, -1);
    if (row < 0)
        return;
    // The model keeps the value with its ok flag, so the saved file has what the drive gave.
    m_dcf->setValue(outcome.od, outcome.value, outcome.ok);
    m_model->setItem(row, 2, new QStandardItem(outcome.ok ? outcome.value : RestorePlan::abortText(outcome)));
    auto *result = new QStandardItem(outcome.ok ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    result->setForeground(outcome.ok ? Qt::darkGreen : Qt::red);
    m_model->setItem(row, 3, result);
    if (!outcome.ok)
        for (int c = 0; c < 4; ++c)
            m_model->item(row, c)->setBackground(QColor(Qt::red).lighter(150));
    // Progress follows the table row, not the step count. Example: with 50 rows, an outcome for
    // row 24 gives 25 * 100 / 50 = 50. qMax keeps an empty table from dividing by zero.
    m_progress->setValue((row + 1) * 100 / qMax(1, m_model->rowCount()));
    // The table scrolls only every tenth row and at the last step.
    if (row % 10 == 0 || outcome.index + 1 == m_stepRows.size())
        m_table->scrollTo(m_model->index(row, 0));
}

void DCF_ConverterWidget::dealFinished(bool complete, const QString &reason)
{
    for (QPushButton *b : {m_open, m_read, m_save})
        b->setEnabled(true);
    // Records whether every step ran.
    m_readComplete = complete;
    if (complete) {
        m_progress->setValue(100);
        m_label->setText(tr("Read complete."));
    } else {
        m_label->setText(reason);
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
    }
}

void DCF_ConverterWidget::on_pushButtonSave_clicked()
{
    if (!m_dcf) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should load cdo file first!"));
        return;
    }
    const QString path = choosePageFileToSave(this, tr("Save DCF File"), QStringLiteral("DCF Files (*.DCF)"),
                                              QStringLiteral("/DCF/dcfFolderDir"));
    // The success message appears only when saveDcfFile returns a path; an empty path means it
    // failed or nothing was loaded.
    if (!path.isEmpty() && !saveDcfFile(path).isEmpty())
        showPageMessage(this, QMessageBox::Information, tr("Success"), tr("File saved successfully!"));
}

QString DCF_ConverterWidget::saveDcfFile(const QString &path)
{
    if (!m_dcf)
        return QString();
    QString target = path;
    // The check ignores case: "backup" becomes "backup.DCF", "a.dcf" is kept and "a.txt" becomes
    // "a.txt.DCF".
    if (QFileInfo(target).suffix().compare(QLatin1String("DCF"), Qt::CaseInsensitive) != 0)
        target += QStringLiteral(".DCF");
    // The file name, the current time and driverID are passed to dcfText along with the values.
    const QString text = m_dcf->dcfText(QFileInfo(target).fileName(), QDateTime::currentDateTime(), Global::getInstance()->driverID);
    QString error;
    // The write goes through a temporary file, so if it fails an existing file is kept whole.
    if (!writeFileAtomically(target, text.toUtf8(), &error)) {
        showPageMessage(this, QMessageBox::Critical, tr("Error"), tr("Failed to clear the existing file.") + QLatin1Char('\n') + error);
        return QString();
    }
    m_label->setText(tr("Saved to %1").arg(QDir::toNativeSeparators(target)));
    return target;
}

// ---- DcfAboutWidget ----------------------------------------------------------

DcfAboutWidget::DcfAboutWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DcfAboutWidget"));
    auto *text = new QLabel(tr("This is Version 1.0.0"), this);
    auto *link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr("Version 1.0.0")), this);
    link->setTextFormat(Qt::RichText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(link);
    layout->addStretch();
}
