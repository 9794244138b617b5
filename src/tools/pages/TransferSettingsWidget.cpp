/*
 * Two tab pages move drive parameters between files and the drive. The read page loads a CDO list,
 * runs the BackupPlan's steps through a SequenceRun, and saves the values as a CDI file. The write
 * page loads a CDI file into a RestorePlan, can compare it with the drive, and writes all rows,
 * only the differing rows, or only the failed ones. On both pages, the run's sigStepDone feeds
 * dealOutcome and sigFinished feeds dealFinished. The plan holds the results, and the table models
 * mirror it. A fail-only box swaps the table between the full model and a model of cloned failed
 * rows.
 */
#include "TransferSettingsWidget.h"

#include "PageFileDialogs.h"
#include "PageMessages.h"
#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"
#include "views/MyProgressBar.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// In showRow, invalid rows get the darker red. Failed or bad-value rows get the lighter red, and
// rows found different but not yet written get yellow, in that order of precedence.
const QColor kFailedBackground = QColor(Qt::red).lighter(180);
const QColor kInvalidBackground = QColor(Qt::red).lighter(150);
const QColor kChangedBackground = QColor(255, 236, 160);

// The result is null when the current protocol is not a PollingProtocol, and that null is passed
// to SequenceRun::start as is.
PollingProtocol *currentLinkProtocol()
{
    return dynamic_cast<PollingProtocol *>(Global::getInstance()->currentProtocol());
}

// Column 1: the object's name in the current language, "NONE" in red when the
// database does not know it.
void setNameItem(QStandardItemModel *model, int row, quint32 od)
{
    // This replaces any item in column 1, so its background is lost; fillNameColumn saves and
    // restores it.
    Global *g = Global::getInstance();
    auto *item = new QStandardItem(g->contains(od) ? g->getODName(od) : QStringLiteral("NONE"));
    if (!g->contains(od))
        item->setForeground(Qt::red);
    model->setItem(row, 1, item);
}

// Cells that were never set get an empty item, so the colour covers the full row width, including
// columns with no data yet.
void paintRow(QStandardItemModel *model, int row, const QColor &color)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!model->item(row, c))
            model->setItem(row, c, new QStandardItem);
        model->item(row, c)->setBackground(color);
    }
}

// Each cell is cloned because a model owns its items, so one item cannot sit in both models. Every
// copied cell gets red text.
void copyRow(QStandardItemModel *from, int row, QStandardItemModel *to)
{
    QList<QStandardItem *> items;
    for (int c = 0; c < from->columnCount(); ++c) {
        auto *item = from->item(row, c) ? from->item(row, c)->clone() : new QStandardItem;
        item->setForeground(Qt::red);
        items << item;
    }
    to->appendRow(items);
}

QTableView *makeTable(QWidget *parent, QStandardItemModel *model)
{
    auto *table = new QTableView(parent);
    table->setObjectName(QStringLiteral("tableView"));
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section {background-color:#f0f0f0;}"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}

// Every page button gets a fixed object name and a minimum height of 44 pixels; several captions
// set in changeLanguage run to two lines.
QPushButton *makeButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumHeight(44);
    return button;
}

// For example, 3 of 8 steps gives 300 / 8 = 37. A total of 0 gives 0 instead of dividing by zero.
int percent(int done, int total)
{
    return total > 0 ? done * 100 / total : 0;
}

// The floor of 1 keeps a rare failure visible: 1 failure in 500 steps computes to 0 and is shown
// as 1. No failures gives 0.
int failedPercent(int failed, int total)
{
    if (failed <= 0 || total <= 0)
        return 0;
    return qMax(1, failed * 100 / total);
}

} // namespace

// ---- ReadSettingsWidget ------------------------------------------------------

ReadSettingsWidget::ReadSettingsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReadSettingsWidget"));
    m_open = makeButton(this, "pushButtonOpenFile");
    m_read = makeButton(this, "pushButtonReadFromDriver");
    m_save = makeButton(this, "pushButtonSave");
    m_stop = makeButton(this, "pushButtonStop");
    // Stop is enabled only by setBusy during a run. The fail-only box stays hidden until a
    // finished read has failures.
    m_stop->setEnabled(false);
    m_failOnly = new QCheckBox(this);
    m_failOnly->setObjectName(QStringLiteral("checkBoxFailOnly"));
    m_failOnly->hide();
    m_progress = new MyProgressBar(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("labelResult"));
    m_label->setWordWrap(true);
    // Both models have the same four columns, so copyRow can move a row between them cell for
    // cell.
    m_model = new QStandardItemModel(0, 4, this);
    m_failedModel = new QStandardItemModel(0, 4, this);
    m_table = makeTable(this, m_model);

    auto *buttons = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_open), static_cast<QWidget *>(m_read), static_cast<QWidget *>(m_save),
                       static_cast<QWidget *>(m_stop), static_cast<QWidget *>(m_failOnly)})
        buttons->addWidget(w);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_label);
    layout->addWidget(m_table);

    connect(m_open, &QPushButton::clicked, this, &ReadSettingsWidget::on_pushButtonOpenFile_clicked);
    connect(m_read, &QPushButton::clicked, this, &ReadSettingsWidget::on_pushButtonReadFromDriver_clicked);
    connect(m_save, &QPushButton::clicked, this, &ReadSettingsWidget::on_pushButtonSave_clicked);
    connect(m_stop, &QPushButton::clicked, this, &ReadSettingsWidget::on_pushButtonStop_clicked);
    connect(m_failOnly, &QCheckBox::clicked, this, &ReadSettingsWidget::on_checkBoxFailOnly_clicked);
    // Outcomes and the end of a run arrive only through these two signals. changeLanguage then
    // sets every caption, since the widgets were created without text.
    connect(&m_run, &SequenceRun::sigStepDone, this, &ReadSettingsWidget::dealOutcome);
    connect(&m_run, &SequenceRun::sigFinished, this, &ReadSettingsWidget::dealFinished);
    changeLanguage();
}

void ReadSettingsWidget::changeLanguage()
{
    m_open->setText(tr("Open File"));
    m_read->setText(tr("Read From\n Driver"));
    m_save->setText(tr("Save to File"));
    m_stop->setText(tr("Stop"));
    m_failOnly->setText(tr("Fail Only"));
    const QStringList headers{tr("Index"), tr("Name"), tr("Driver Value"), tr("Result")};
    // Both models get the same headers because the fail-only box swaps the table between them.
    m_model->setHorizontalHeaderLabels(headers);
    m_failedModel->setHorizontalHeaderLabels(headers);
    fillNames();
}

// Column 1 of both tables (all rows and failed rows) in the current language.
static void fillNameColumn(QStandardItemModel *model)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        const QBrush background = model->item(r, 1) ? model->item(r, 1)->background() : QBrush();
        // The object number is taken from the first six hex characters of the Index text; for
        // example, "123456AB" gives 0x123456. Every row has a column-0 item, because the loaders
        // set it and copyRow copies every column.
        setNameItem(model, r, model->item(r, 0)->text().left(6).toUInt(nullptr, 16));
        model->item(r, 1)->setBackground(background);
    }
}

void ReadSettingsWidget::fillNames()
{
    fillNameColumn(m_model);
    fillNameColumn(m_failedModel);
}

bool ReadSettingsWidget::isReading() const
{
    return m_run.isRunning();
}

QString ReadSettingsWidget::resultText() const
{
    return m_label->text();
}

void ReadSettingsWidget::on_pushButtonOpenFile_clicked()
{
    const QString path = choosePageFileToOpen(this, tr("Select CDO File"), QStringLiteral("cdo(*.cdo)"),
                                              QStringLiteral("/TransferSettings/cdoFilePath"));
    if (!path.isEmpty())
        loadCdoFile(path);
}

bool ReadSettingsWidget::loadCdoFile(const QString &path)
{
    // A load resets m_plan, which dealOutcome reads for every outcome, so a load is refused while
    // a run is active.
    if (m_run.isRunning())
        return false;
    QString text, error;
    if (!readTextFile(path, &text, &error)) {
        qDebug() << "Error opening cdo file!" << path << error;
        return false;
    }
    m_cdo = parseCdo(text);
    // m_state returns to 0, so saving is refused until this new list has been read in full.
    m_plan.reset();
    m_state = 0;
    m_model->removeRows(0, m_model->rowCount());
    m_failedModel->removeRows(0, m_failedModel->rowCount());
    m_progress->setValueAndFailed(0, 0);
    m_label->clear();
    m_failOnly->setChecked(false);
    m_failOnly->hide();
    // The table is pointed back at the full model in case the fail-only box had switched it.
    m_table->setModel(m_model);
    for (const CdoEntry &entry : qAsConst(m_cdo.entries)) {
        const int row = m_model->rowCount();
        m_model->setItem(row, 0, new QStandardItem(entry.key));
        setNameItem(m_model, row, entry.od);
    }
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(1);
    if (!m_cdo.problems.isEmpty()) {
        // Lines that do not parse are named and skipped; the rest is usable.
        QStringList reasons;
        for (const FileProblem &p : qAsConst(m_cdo.problems))
            reasons << p.reason;
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reasons.join(QLatin1Char('\n')));
    }
    return true;
}

void ReadSettingsWidget::on_pushButtonReadFromDriver_clicked()
{
    if (m_cdo.entries.isEmpty()) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should load cdo file first!"));
        return;
    }
    // Only a connectState of 1 counts as connected; any other value stops here.
    if (Global::getInstance()->connectState != 1) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should connect to driver first!"));
        return;
    }
    // A fresh plan per read, so outcomes of an earlier run do not carry over. The loop below
    // empties the value and result cells and clears the red left by that run.
    m_plan = std::make_unique<BackupPlan>(m_cdo);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        for (int c : {2, 3})
            m_model->setItem(r, c, new QStandardItem);
        paintRow(m_model, r, QColor(Qt::transparent));
    }
    m_failedModel->removeRows(0, m_failedModel->rowCount());
    m_failOnly->setChecked(false);
    m_failOnly->hide();
    m_table->setModel(m_model);
    m_progress->setValueAndFailed(0, 0);
    m_label->setText(tr("Reading..."));
    QString reason;
    // When the run refuses to start, m_state and the buttons stay as they were, and the reason
    // goes to both the label and a message.
    if (!m_run.start(m_plan->steps(), currentLinkProtocol(), &reason)) {
        m_label->setText(reason);
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
        return;
    }
    // m_state is 1 while reading; dealFinished moves it to 2 or back to 0.
    m_state = 1;
    setBusy(true);
}

void ReadSettingsWidget::on_pushButtonStop_clicked()
{
    m_run.stop();
}

void ReadSettingsWidget::dealOutcome(const StepOutcome &outcome)
{
    // The plan takes the outcome first, so the row read next already reflects it. rowOfStep gives
    // -1 for a step with no table row; then only the progress bar moves.
    m_plan->take(outcome);
    const int row = m_plan->rowOfStep(outcome.index);
    if (row >= 0) {
        const BackupPlan::Row &r = m_plan->rows().at(row);
        m_model->setItem(row, 2, new QStandardItem(r.value));
        m_model->setItem(row, 3, new QStandardItem(r.ok ? QStringLiteral("True") : QStringLiteral("False")));
        if (!r.ok) {
            paintRow(m_model, row, kFailedBackground);
            copyRow(m_model, row, m_failedModel);
        }
        // Scrolling happens on every tenth row only (rows 0, 10, 20, …).
        if (row % 10 == 0)
            m_table->scrollTo(m_model->index(row, 0));
    }
    const int total = m_run.stepCount();
    // For example, step index 4 of 10 steps gives percent(5, 10) = 50.
    m_progress->setValueAndFailed(percent(outcome.index + 1, total), failedPercent(m_plan->failureCount(), total));
}

void ReadSettingsWidget::dealFinished(bool complete, const QString &reason)
{
    setBusy(false);
    // Only a complete run sets 2, which saving requires. A stopped or failed run sets 0, so
    // partial values cannot be saved.
    m_state = complete ? 2 : 0;
    const int failures = m_plan ? m_plan->failureCount() : 0;
    QString text = tr("Finished! Fail num: %1").arg(failures);
    if (!complete)
        text = reason;
    m_label->setText(text);
    // The fail-only box is offered only when there is something to filter.
    m_failOnly->setVisible(failures > 0);
    if (!complete)
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
}

void ReadSettingsWidget::setBusy(bool busy)
{
    // Open, Read and Save are locked during a run so the plan and models are not replaced under
    // it. Stop is usable only then.
    m_open->setEnabled(!busy);
    m_read->setEnabled(!busy);
    m_save->setEnabled(!busy);
    m_stop->setEnabled(busy);
}

void ReadSettingsWidget::on_pushButtonSave_clicked()
{
    if (m_state != 2) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("Please read data first!"));
        return;
    }
    const QString path = choosePageFileToSave(this, tr("Save cdi File"), QStringLiteral("cdi Files (*.cdi)"),
                                              QStringLiteral("/TransferSettings/cdiFolderDir"), QStringLiteral("cdi"));
    if (!path.isEmpty())
        saveCdiFile(path);
}

bool ReadSettingsWidget::saveCdiFile(const QString &path)
{
    // This check repeats the button's check because saveCdiFile is also public and can be called
    // without the dialog.
    if (m_state != 2 || !m_plan) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("Please read data first!"));
        return false;
    }
    // The file records the drive's ID and the current UTC time in ISO form as its origin.
    const BackupOrigin origin = m_plan->origin(Global::getInstance()->driverID,
                                               QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    QString error;
    // On failure, the message carries the writer's error text and the label keeps its previous
    // text.
    if (!writeFileAtomically(path, cdiText(m_plan->cdiLines(), origin).toUtf8(), &error)) {
        showPageMessage(this, QMessageBox::Critical, tr("Error"), tr("Failed to open the file for writing.") + QLatin1Char('\n') + error);
        return false;
    }
    m_label->setText(tr("Saved to %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ReadSettingsWidget::on_checkBoxFailOnly_clicked(bool checked)
{
    // The failed model holds clones made when each failure came in; toggling only changes which
    // model the table shows.
    m_table->setModel(checked ? m_failedModel : m_model);
}

// ---- WriteSettingsWidget -----------------------------------------------------

WriteSettingsWidget::WriteSettingsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WriteSettingsWidget"));
    m_open = makeButton(this, "pushButtonOpenFile");
    m_compare = makeButton(this, "pushButtonCompare");
    m_write = makeButton(this, "pushButtonWrite2Driver");
    m_retry = makeButton(this, "pushButtonRetry");
    m_eeprom = makeButton(this, "pushButtonSaveEEPROM");
    m_reboot = makeButton(this, "pushButtonReboot");
    m_stop = makeButton(this, "pushButtonStop");
    // Stop waits for a run and Retry for failures. "Write only what differs" stays disabled until
    // a comparison has finished.
    m_stop->setEnabled(false);
    m_retry->setEnabled(false);
    m_onlyChanged = new QCheckBox(this);
    m_onlyChanged->setObjectName(QStringLiteral("checkBoxOnlyChanged"));
    m_onlyChanged->setEnabled(false);
    m_failOnly = new QCheckBox(this);
    m_failOnly->setObjectName(QStringLiteral("checkBoxFailOnly"));
    m_failOnly->hide();
    m_progress = new MyProgressBar(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("labelResult"));
    m_label->setWordWrap(true);
    // Both models share ColumnCount columns, which copyRow relies on.
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_failedModel = new QStandardItemModel(0, ColumnCount, this);
    m_table = makeTable(this, m_model);

    auto *buttons = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_open), static_cast<QWidget *>(m_compare), static_cast<QWidget *>(m_write),
                       static_cast<QWidget *>(m_retry), static_cast<QWidget *>(m_stop), static_cast<QWidget *>(m_eeprom),
                       static_cast<QWidget *>(m_reboot)})
        buttons->addWidget(w);
    buttons->addStretch();
    auto *options = new QHBoxLayout;
    options->addWidget(m_onlyChanged);
    options->addWidget(m_failOnly);
    options->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(options);
    layout->addWidget(m_progress);
    layout->addWidget(m_label);
    layout->addWidget(m_table);

    connect(m_open, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonOpenFile_clicked);
    connect(m_compare, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonCompare_clicked);
    connect(m_write, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonWrite2Driver_clicked);
    connect(m_retry, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonRetry_clicked);
    connect(m_eeprom, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonSaveEEPROM_clicked);
    connect(m_reboot, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonReboot_clicked);
    connect(m_stop, &QPushButton::clicked, this, &WriteSettingsWidget::on_pushButtonStop_clicked);
    connect(m_failOnly, &QCheckBox::clicked, this, &WriteSettingsWidget::on_checkBoxFailOnly_clicked);
    connect(&m_run, &SequenceRun::sigStepDone, this, &WriteSettingsWidget::dealOutcome);
    connect(&m_run, &SequenceRun::sigFinished, this, &WriteSettingsWidget::dealFinished);
    changeLanguage();
}

void WriteSettingsWidget::changeLanguage()
{
    m_open->setText(tr("Open File"));
    m_compare->setText(tr("Compare with\nDriver"));
    m_write->setText(tr("Write to\nDriver"));
    m_retry->setText(tr("Retry\nFailed"));
    m_eeprom->setText(tr("Save in\n EEPROM"));
    m_reboot->setText(tr("Reboot"));
    m_stop->setText(tr("Stop"));
    m_onlyChanged->setText(tr("Write only what differs"));
    m_failOnly->setText(tr("Fail Only"));
    const QStringList headers{tr("Index"),  tr("Name"),       tr("Source Value"), tr("Check Value"),
                              tr("Result"), tr("Unit"), tr("File Value"), tr("Drive Value")};
    m_model->setHorizontalHeaderLabels(headers);
    m_failedModel->setHorizontalHeaderLabels(headers);
    fillNames();
    // Rows are redrawn from the plan so their result text is rebuilt in the new language, and
    // rebuildFailed copies the refreshed rows into the failed model.
    if (m_plan)
        for (int r = 0; r < m_plan->rowCount(); ++r)
            showRow(r);
    rebuildFailed();
}

void WriteSettingsWidget::fillNames()
{
    fillNameColumn(m_model);
    fillNameColumn(m_failedModel);
}

bool WriteSettingsWidget::isWriting() const
{
    return m_run.isRunning();
}

QString WriteSettingsWidget::resultText() const
{
    return m_label->text();
}

void WriteSettingsWidget::on_pushButtonOpenFile_clicked()
{
    const QString path = choosePageFileToOpen(this, tr("Select CDI File"), QStringLiteral("cdi(*.cdi)"),
                                              QStringLiteral("/TransferSettings/cdiFilePath"));
    if (!path.isEmpty())
        loadCdiFile(path);
}

bool WriteSettingsWidget::loadCdiFile(const QString &path)
{
    // The plan is replaced below and dealOutcome reads it for every outcome, so loading is refused
    // during a run.
    if (m_run.isRunning())
        return false;
    QString text, error;
    if (!readTextFile(path, &text, &error)) {
        qDebug() << "Error opening cdi file!" << path << error;
        return false;
    }
    const CdiFile file = parseCdi(text);
    // The new plan drops any earlier comparison and write results. That is why the changed-only
    // option, Retry and the fail-only view are reset here.
    m_plan = std::make_unique<RestorePlan>(file);
    m_model->removeRows(0, m_model->rowCount());
    m_failedModel->removeRows(0, m_failedModel->rowCount());
    m_failOnly->setChecked(false);
    m_failOnly->hide();
    m_onlyChanged->setChecked(false);
    m_onlyChanged->setEnabled(false);
    m_retry->setEnabled(false);
    m_table->setModel(m_model);
    m_progress->setValueAndFailed(0, 0);
    for (int r = 0; r < m_plan->rowCount(); ++r) {
        const RestorePlan::Row &row = m_plan->row(r);
        m_model->setItem(r, ColIndex, new QStandardItem(row.entry.key));
        setNameItem(m_model, r, row.entry.od);
        // Each row gets its key, name and file value here; showRow fills the remaining columns
        // from the plan.
        m_model->setItem(r, ColSource, new QStandardItem(row.entry.value));
        showRow(r);
    }
    m_table->resizeColumnToContents(ColIndex);
    m_table->resizeColumnToContents(ColName);
    QStringList notes;
    // The label lists the file's origin when present and one note per skipped line. A message box
    // appears only when lines were skipped.
    if (!file.origin.isEmpty())
        notes << tr("Saved from %1 (software %2, node %3) at %4.")
                     .arg(file.origin.model, file.origin.software)
                     .arg(file.origin.node)
                     .arg(file.origin.time);
    for (const FileProblem &p : file.problems)
        notes << tr("Line %1 skipped: %2").arg(p.line).arg(p.reason);
    m_label->setText(notes.join(QLatin1Char('\n')));
    if (!file.problems.isEmpty())
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), notes.join(QLatin1Char('\n')));
    return true;
}

void WriteSettingsWidget::showRow(int r)
{
    const RestorePlan::Row &row = m_plan->row(r);
    const QString result = m_plan->resultText(r);
    auto *resultItem = new QStandardItem(result);
    m_model->setItem(r, ColResult, resultItem);
    m_model->setItem(r, ColCheck, new QStandardItem(row.checkValue));
    // Unit, file and drive columns are filled only for writable or compared rows. The drive value
    // is formatted only when its read succeeded; otherwise driveValue is shown as it stands.
    if (row.kind == RestorePlan::Entry::Writable || row.compared) {
        m_model->setItem(r, ColUnit, new QStandardItem(RestorePlan::displayUnit(row.entry.od)));
        m_model->setItem(r, ColFileShown, new QStandardItem(RestorePlan::displayValue(row.entry.od, row.entry.value.trimmed())));
        m_model->setItem(r, ColDriveShown, new QStandardItem(row.compared ? (row.driveOk ? RestorePlan::displayValue(row.entry.od, row.driveValue)
                                                                                         : row.driveValue)
                                                                          : QString()));
    }
    // Precedence: Invalid first, then BadValue or Failed, then compared-and-changed rows not yet
    // written. Any other row is transparent, which also clears an earlier colour.
    QColor background(Qt::transparent);
    if (row.kind == RestorePlan::Entry::Invalid)
        background = kInvalidBackground;
    else if (row.kind == RestorePlan::Entry::BadValue || row.result == RestorePlan::Result::Failed)
        background = kFailedBackground;
    else if (row.compared && row.changed && row.result == RestorePlan::Result::NotDone)
        background = kChangedBackground;
    // Painting comes last so the items just created also get the colour.
    paintRow(m_model, r, background);
}

bool WriteSettingsWidget::checkReady()
{
    if (!m_plan) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should load cdi file first!"));
        return false;
    }
    if (Global::getInstance()->connectState != 1) {
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("You should connect to driver first!"));
        return false;
    }
    return true;
}

void WriteSettingsWidget::on_pushButtonCompare_clicked()
{
    if (!checkReady())
        return;
    QString reason;
    // The phase is set before the run starts so dealOutcome routes each outcome correctly, and it
    // goes back to Idle if start refuses. A refused comparison only updates the label, without a
    // message box.
    m_phase = Phase::Comparing;
    if (!m_run.start(m_plan->compareSteps(), currentLinkProtocol(), &reason)) {
        m_phase = Phase::Idle;
        m_label->setText(reason);
        return;
    }
    m_progress->setValueAndFailed(0, 0);
    m_label->setText(tr("Comparing..."));
    setBusy(true);
}

void WriteSettingsWidget::on_pushButtonWrite2Driver_clicked()
{
    if (!checkReady())
        return;
    // The changed-only choice counts only when the box is enabled. A finished comparison enables
    // it, and loading a file disables it.
    startWrite(m_plan->writeSteps(m_onlyChanged->isEnabled() && m_onlyChanged->isChecked()));
}

void WriteSettingsWidget::on_pushButtonRetry_clicked()
{
    if (!checkReady())
        return;
    // Only failed rows that are Writable are retried; other kinds can appear among failedRows but
    // are not written.
    QList<int> rows;
    for (int r : m_plan->failedRows())
        if (m_plan->row(r).kind == RestorePlan::Entry::Writable)
            rows << r;
    startWrite(m_plan->writeStepsFor(rows));
}

void WriteSettingsWidget::startWrite(const QList<SequenceStep> &steps)
{
    QString reason;
    m_phase = Phase::Writing;
    if (!m_run.start(steps, currentLinkProtocol(), &reason)) {
        m_phase = Phase::Idle;
        m_label->setText(reason);
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
        return;
    }
    // Rows are redrawn only after the run has started, so a refused start leaves the table
    // untouched.
    for (int r = 0; r < m_plan->rowCount(); ++r)
        showRow(r);
    m_failOnly->setChecked(false);
    m_failOnly->hide();
    m_table->setModel(m_model);
    m_progress->setValueAndFailed(0, 0);
    // For example, 12 steps shows "Writing 12 objects...".
    m_label->setText(tr("Writing %1 objects...").arg(steps.size()));
    setBusy(true);
}

void WriteSettingsWidget::on_pushButtonStop_clicked()
{
    m_run.stop();
}

void WriteSettingsWidget::dealOutcome(const StepOutcome &outcome)
{
    // The phase decides whether the outcome updates the comparison or the write result of its row.
    if (m_phase == Phase::Comparing)
        m_plan->takeCompare(outcome);
    else
        m_plan->takeWrite(outcome);
    const int row = m_plan->rowOfStep(outcome.index);
    if (row >= 0) {
        showRow(row);
        // Only writing follows each row; a comparison leaves the scroll position alone.
        if (m_phase == Phase::Writing)
            m_table->scrollTo(m_model->index(row, 0));
    }
    // Only Writable rows count as failures, and the red part appears only while writing; for
    // example, 2 such failures in 40 steps gives 5.
    int failed = 0;
    for (int r : m_plan->failedRows())
        failed += m_plan->row(r).kind == RestorePlan::Entry::Writable ? 1 : 0;
    const int total = m_run.stepCount();
    m_progress->setValueAndFailed(percent(outcome.index + 1, total),
                                  m_phase == Phase::Writing ? failedPercent(failed, total) : 0);
}

void WriteSettingsWidget::dealFinished(bool complete, const QString &reason)
{
    // The phase is copied before being reset, because the branches below depend on what just
    // ended.
    const Phase phase = m_phase;
    m_phase = Phase::Idle;
    setBusy(false);
    // The bar is filled to 100 even after a stop, keeping its failed part.
    m_progress->setValueAndFailed(100, m_progress->failedCount());
    if (phase == Phase::Comparing) {
        m_table->resizeColumnToContents(ColUnit);
        const int changed = m_plan->changedRows().size();
        // After a comparison, the changed-only box is offered and ticked when the plan reports
        // itself compared. The label gives differing rows out of writable rows, and the table
        // scrolls to the first difference.
        m_onlyChanged->setEnabled(m_plan->isCompared());
        m_onlyChanged->setChecked(m_plan->isCompared());
        m_label->setText(complete ? tr("%1 of %2 objects differ from the drive.").arg(changed).arg(m_plan->writableCount())
                                  : reason);
        if (!complete)
            showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
        else if (changed > 0)
            m_table->scrollTo(m_model->index(m_plan->changedRows().first(), 0), QAbstractItemView::PositionAtTop);
        // Returning here skips the failed-table rebuild and the restart of the connection check;
        // both happen only after writing.
        return;
    }
    rebuildFailed();
    const QList<int> failedRows = m_plan->failedRows();
    int written = 0;
    for (int r = 0; r < m_plan->rowCount(); ++r)
        written += m_plan->row(r).result == RestorePlan::Result::Written ? 1 : 0;
    // An incomplete run puts its reason above the counts.
    QString text = tr("Finished! Fail num: %1").arg(failedRows.size());
    text += QLatin1Char(' ') + tr("(%1 written)").arg(written);
    if (!complete)
        text = reason + QLatin1Char('\n') + text;
    m_label->setText(text);
    m_failOnly->setVisible(!failedRows.isEmpty());
    m_retry->setEnabled(!failedRows.isEmpty());
    m_table->scrollToBottom();
    QStringList motor;
    // Failed rows whose keys match either of the two literals add a name to a warning. That
    // warning appears only for a complete run, since an incomplete one shows its reason instead.
    for (int r : failedRows) {
        if (m_plan->row(r).entry.key == QLatin1String("64100C10"))
            motor << QStringLiteral("L_Motor");
        if (m_plan->row(r).entry.key == QLatin1String("64100D08"))
            motor << QStringLiteral("R_Motor");
    }
    if (!complete)
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), reason);
    else if (!motor.isEmpty())
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("Writing to %1 failed!").arg(motor.join(QStringLiteral(" and "))));
    // The connection check is restarted only at the end of a write.
    Global::getInstance()->startConnectCheck();
}

void WriteSettingsWidget::rebuildFailed()
{
    // The failed model is cleared even without a plan, so a language change never leaves stale
    // rows in it.
    m_failedModel->removeRows(0, m_failedModel->rowCount());
    if (!m_plan)
        return;
    for (int r : m_plan->failedRows())
        copyRow(m_model, r, m_failedModel);
}

void WriteSettingsWidget::setBusy(bool busy)
{
    for (QPushButton *b : {m_open, m_compare, m_write, m_eeprom, m_reboot})
        b->setEnabled(!busy);
    // Retry needs an idle page, a plan, and at least one failed row.
    m_retry->setEnabled(!busy && m_plan && !m_plan->failedRows().isEmpty());
    m_stop->setEnabled(busy);
}

void WriteSettingsWidget::on_pushButtonSaveEEPROM_clicked()
{
    // This question blocks, unlike showPageMessage. Only on Yes is one fixed hex write queued
    // through insertWriteOD; its outcome is not checked here.
    if (QMessageBox::question(this, tr("Warning"), tr("Are you sure about saving parameters to EEPROM?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        Global::getInstance()->insertWriteOD(0x101001, QStringLiteral("65766173"), QStringLiteral("HEX"));
}

void WriteSettingsWidget::on_pushButtonReboot_clicked()
{
    // Same pattern as the EEPROM button: confirm, then queue one fixed hex write.
    if (QMessageBox::question(this, tr("Warning"), tr("Are you sure about rebooting?"), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        Global::getInstance()->insertWriteOD(0x2FFF00, QStringLiteral("AA55"), QStringLiteral("HEX"));
}

void WriteSettingsWidget::on_checkBoxFailOnly_clicked(bool checked)
{
    m_table->setModel(checked ? m_failedModel : m_model);
}

// ---- TransferSettingsWidget --------------------------------------------------

TransferSettingsWidget *TransferSettingsWidget::getInstance()
{
    // The widget is created on the first call, with no parent, under the mutex; every later call
    // returns that same object.
    static QMutex mutex;
    static TransferSettingsWidget *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new TransferSettingsWidget;
    return instance;
}

TransferSettingsWidget::TransferSettingsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransferSettingsWidget"));
    m_tabs = new QTabWidget(this);
    // The write page is tab 0 and the read page is tab 1. changeLanguage sets the titles by these
    // indices.
    m_write = new WriteSettingsWidget(m_tabs);
    m_read = new ReadSettingsWidget(m_tabs);
    m_tabs->addTab(m_write, QString());
    m_tabs->addTab(m_read, QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    changeLanguage();
}

int TransferSettingsWidget::currentTabIndex() const
{
    return m_tabs->currentIndex();
}

void TransferSettingsWidget::setCurrentTabIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

void TransferSettingsWidget::changeLanguage()
{
    m_tabs->setTabText(0, tr("Write Settings to Driver"));
    m_tabs->setTabText(1, tr("Read Settings from Driver"));
    m_write->changeLanguage();
    m_read->changeLanguage();
}
