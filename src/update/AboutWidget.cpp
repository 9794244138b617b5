#include "AboutWidget.h"

#include "ChangeLogDialog.h"
#include "update/UpdateSettings.h"
#include "settings/IniSettings.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

AboutWidget::AboutWidget(QWidget *parent, const QString &settingsFile, const QString &changeLogFolder)
    : QWidget(parent),
      m_version(UpdateSettings(settingsFile.isEmpty() ? sysIniPath() : settingsFile).moduleVersion()),
      m_changeLogFolder(changeLogFolder.isEmpty() ? ChangeLogDialog::defaultFolder() : changeLogFolder)
{
    setObjectName(QStringLiteral("AboutWidget"));
    m_labelName = new QLabel(QStringLiteral("<h2>Marlo Servo 3</h2>"), this);
    m_labelVersion = new QLabel(this);
    m_labelChangeLog = new QLabel(this);
    m_labelChangeLog->setObjectName(QStringLiteral("labelChangeLog"));
    m_labelRights = new QLabel(this);
    m_labelQt = new QLabel(this);
    m_labelQt->setWordWrap(true);
    m_labelQt->setOpenExternalLinks(true);
    // Both labels carry an href of '#', so the link target is ignored and any click just opens the
    // change log.
    for (QLabel *label : {m_labelVersion, m_labelChangeLog})
        connect(label, &QLabel::linkActivated, this, &AboutWidget::showChangeLog);

    const QStringList versions = ChangeLogDialog::versionsIn(m_changeLogFolder);
    // versionsIn sorts newest first, so index 0 is the latest; value(0) yields an empty string
    // when the folder has no change logs.
    m_latestChangeLog = versions.value(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_labelName);
    layout->addWidget(m_labelVersion);
    layout->addWidget(m_labelChangeLog);
    layout->addSpacing(12);
    layout->addWidget(m_labelRights);
    layout->addWidget(m_labelQt);
    layout->addStretch();
    setMinimumSize(420, 260);
    // Called last because it writes into every label created above.
    changeLanguage();
}

void AboutWidget::changeLanguage()
{
    setWindowTitle(tr("About"));
    // The version is escaped because the label renders rich text.
    m_labelVersion->setText(tr("Version") + QStringLiteral(" <a href='#'>%1</a>").arg(m_version.toHtmlEscaped()));
    if (m_latestChangeLog.isEmpty()) {
        m_labelChangeLog->setText(tr("No change log is installed."));
    } else {
        m_labelChangeLog->setText(tr("Latest change log:") + QStringLiteral(" <a href='#'>%1</a>").arg(m_latestChangeLog.toHtmlEscaped()));
    }
    // The year comes from today's date each time the language changes.
    m_labelRights->setText(tr("Copyright %1 Marlo. All rights reserved.").arg(QDate::currentDate().year()));
    m_labelQt->setText(tr("This program uses the Qt framework under the <a href='https://www.gnu.org/licenses/lgpl-3.0.html'>GNU "
                          "Lesser General Public License version 3</a>; see <a href='https://www.qt.io/'>qt.io</a>."));
}

void AboutWidget::showChangeLog()
{
    // The QPointer becomes null once the dialog closes and deletes itself, so a fresh dialog is
    // built on the next click.
    if (!m_changeLog) {
        m_changeLog = new ChangeLogDialog(this, m_changeLogFolder);
        m_changeLog->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!m_latestChangeLog.isEmpty())
        m_changeLog->showVersion(m_latestChangeLog);
    m_changeLog->show();
    // raise brings an already open dialog to the front.
    m_changeLog->raise();
}
