/*
 * Shows the Markdown change logs of one folder in a dialog, with a combo box to pick the version.
 * The folder is made absolute once; versionsIn lists the file base names newest first, and
 * showVersion loads the chosen file, rewrites its picture paths and hands it to a text browser.
 * Window texts follow the application's language through changeLanguage.
 */
#include "ChangeLogDialog.h"

#include "update/UpdateVersion.h"
#include "settings/MyLinguist.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

ChangeLogDialog::ChangeLogDialog(QWidget *parent, const QString &folder)
    : QDialog(parent), m_folder(QDir(folder.isEmpty() ? defaultFolder() : folder).absolutePath())
{
    setObjectName(QStringLiteral("ChangeLogDialog"));
    m_labelVersion = new QLabel(this);
    m_comboBoxVersion = new QComboBox(this);
    m_comboBoxVersion->setObjectName(QStringLiteral("comboBoxVersion"));
    m_comboBoxVersion->setMinimumContentsLength(12);
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_textBrowser->setOpenExternalLinks(true);

    auto *row = new QHBoxLayout;
    row->addWidget(m_labelVersion);
    row->addWidget(m_comboBoxVersion);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_textBrowser, 1);
    resize(640, 520);

    // Items are added before the signal is connected, so filling the box does not load a file; the
    // first one is shown explicitly below.
    m_comboBoxVersion->addItems(versionsIn(m_folder));
    connect(m_comboBoxVersion, &QComboBox::currentTextChanged, this, &ChangeLogDialog::showVersion);
    connect(MyLinguist::getInstance(), &MyLinguist::sigLanguageChanged, this, &ChangeLogDialog::changeLanguage);
    changeLanguage();
    if (m_comboBoxVersion->count() > 0)
        showVersion(m_comboBoxVersion->currentText());
    else
        m_textBrowser->setPlainText(tr("No change log was found in %1.").arg(m_folder));
}

QString ChangeLogDialog::defaultFolder()
{
    return QStringLiteral("./changelog");
}

void ChangeLogDialog::changeLanguage()
{
    setWindowTitle(tr("Change Log"));
    m_labelVersion->setText(tr("Version:"));
}

QStringList ChangeLogDialog::versionsIn(const QString &folder)
{
    QStringList versions;
    // completeBaseName drops only the last suffix, so "1.0.0.md" becomes "1.0.0".
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.md")}, QDir::Files))
        versions.append(file.completeBaseName());
    // When isNewerVersion orders the two names one way only, the newer goes first; otherwise the
    // names compare as strings in descending order, so the sort still gets a strict order.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        if (isNewerVersion(a, b) != isNewerVersion(b, a))
            return isNewerVersion(a, b);
        return a > b;
    });
    return versions;
}

void ChangeLogDialog::showVersion(const QString &version)
{
    // Only versions listed in the combo box are shown; any other name leaves the dialog unchanged.
    const int index = m_comboBoxVersion->findText(version);
    if (index < 0)
        return;
    // Keeps the combo box in step when the version is chosen from outside, for example by the
    // about page.
    m_comboBoxVersion->setCurrentIndex(index);
    QFile file(m_folder + QLatin1Char('/') + version + QStringLiteral(".md"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_textBrowser->setPlainText(tr("Cannot read %1.").arg(file.fileName()));
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    // Pictures are referred to as "./photo/..." beside the change logs.
    text.replace(QLatin1String("./photo/"), m_folder + QStringLiteral("/photo/"));
    // The trailing slash makes the folder itself, not its parent, the base for relative links.
    m_textBrowser->document()->setBaseUrl(QUrl::fromLocalFile(m_folder + QLatin1Char('/')));
    m_textBrowser->setMarkdown(text);
}
