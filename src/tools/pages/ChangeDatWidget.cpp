/*
 * A page that lists the parameter database files kept by a DatFileList in a combo box, lets the
 * user add one through a file dialog, and on OK sets manualDatSelected and emits sigChangeDat with
 * the chosen path. Each combo item stores the absolute path as its data and shows it with native
 * separators. The current database is found by matching m_list.absolutePath against that data. The
 * page follows Global's sigDictionaryLoaded, so the selection tracks whichever database is loaded.
 */
#include "ChangeDatWidget.h"

#include "PageMessages.h"
#include "dictionary/Global.h"
#include "settings/IniSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QStandardPaths>

ChangeDatWidget *ChangeDatWidget::getInstance()
{
    // The mutex makes sure only one page is ever created, even if the first calls overlap.
    static QMutex mutex;
    static ChangeDatWidget *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        // Relative database paths ("./marlo.dat3") are loaded from the working
        // folder, as the settings in "./sys/" are: that is the program's folder here.
        instance = new ChangeDatWidget(sysIniPath(), QDir::currentPath());
    return instance;
}

ChangeDatWidget::ChangeDatWidget(const QString &settingsFile, const QString &appDir, QWidget *parent)
    : QWidget(parent), m_list(settingsFile, appDir)
{
    setObjectName(QStringLiteral("ChangeDatWidget"));
    m_current = new QLabel(this);
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("comboBoxFile"));
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_files->setMinimumWidth(360);
    m_add = new QPushButton(QStringLiteral("+"), this);
    m_add->setObjectName(QStringLiteral("pushButtonAddFile"));
    m_add->setFixedWidth(32);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("pushButtonOK"));
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::RichText);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_current, 0, 0);
    layout->addWidget(m_files, 0, 1);
    layout->addWidget(m_add, 0, 2);
    layout->addWidget(m_ok, 0, 3);
    layout->addWidget(m_note, 1, 0, 1, 4);
    connect(m_add, &QPushButton::clicked, this, &ChangeDatWidget::on_pushButtonAddFile_clicked);
    connect(m_ok, &QPushButton::clicked, this, &ChangeDatWidget::on_pushButtonOK_clicked);
    // Whoever switched the database, the list shows the one in use.
    connect(Global::getInstance(), &Global::sigDictionaryLoaded, this,
            [this] { changeDat(Global::getInstance()->datFilePath()); });
    changeLanguage();
    refresh();
}

void ChangeDatWidget::changeLanguage()
{
    m_current->setText(tr("Current Dat:  "));
    m_ok->setText(tr("OK"));
    m_note->setText(tr("<html><head/><body><p><span style=\" font-weight:700;\">Note:</span></p><p>Click &quot;OK&quot; to "
                       "switch the dat file. After switching, the program</p><p>will not automatically switch the dat file "
                       "based on the software</p><p>version during this session. </p></body></html>\n"));
}

void ChangeDatWidget::refresh()
{
    const QStringList files = m_list.refresh(Global::getInstance()->datFilePath());
    // Blocks the combo box's change signals while the list is rebuilt.
    const QSignalBlocker blocker(m_files);
    m_files->clear();
    for (const QString &file : files)
        m_files->addItem(QDir::toNativeSeparators(file), file);
    // If the database in use is not in the list, findData gives -1 and nothing is selected.
    m_files->setCurrentIndex(m_files->findData(m_list.absolutePath(Global::getInstance()->datFilePath())));
}

void ChangeDatWidget::changeDat(QString strDatFilePath)
{
    // Rebuilds only when the shown file differs, so loading the file already selected leaves the
    // list as it is.
    if (m_files->currentData().toString() != m_list.absolutePath(strDatFilePath))
        refresh();
}

bool ChangeDatWidget::selectFile(const QString &path)
{
    // m_list decides whether the path is accepted; if not, the combo box is not changed.
    if (!m_list.add(path))
        return false;
    const QString absolute = m_list.absolutePath(path);
    // Added only if missing, so a file picked twice appears once.
    if (m_files->findData(absolute) < 0)
        m_files->addItem(QDir::toNativeSeparators(absolute), absolute);
    m_files->setCurrentIndex(m_files->findData(absolute));
    // Remembered so the next dialog opens in this folder.
    m_list.setLastFolder(QFileInfo(absolute).absolutePath());
    return true;
}

void ChangeDatWidget::on_pushButtonAddFile_clicked()
{
    Global *g = Global::getInstance();
    // The connection check is paused while the modal dialog is open and restarted whatever the
    // user picks.
    g->stopConnectCheck();
    QString folder = m_list.lastFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = QFileDialog::getOpenFileName(this, tr("Select File"), folder, QStringLiteral("Dat3 File(*.dat3)"));
    if (!path.isEmpty() && QFileInfo(path).isFile())
        selectFile(path);
    g->startConnectCheck();
}

void ChangeDatWidget::on_pushButtonOK_clicked()
{
    const QString path = m_files->currentData().toString();
    // The file may have gone since it was listed; the refresh shows the list as it is now.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        refresh();
        showPageMessage(this, QMessageBox::Warning, tr("Warning"), tr("The selected file does not exist."));
        return;
    }
    // The flag is set before the signal, so a receiver handling the switch already sees the manual
    // choice.
    Global::getInstance()->manualDatSelected = true;
    emit sigChangeDat(path);
}
