#pragma once

#include <QPointer>
#include <QWidget>

class ChangeLogDialog;
class QLabel;

// The about page: the program's name and version, the latest change log
// (opening the change-log dialog) and the notice on the Qt libraries.
class AboutWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWidget(QWidget *parent = nullptr, const QString &settingsFile = QString(),
                         const QString &changeLogFolder = QString());

    QLabel *changeLogLabel() const { return m_labelChangeLog; }
    QString latestChangeLog() const { return m_latestChangeLog; }
    ChangeLogDialog *changeLogDialog() const { return m_changeLog; }

public slots:
    void changeLanguage();
    void showChangeLog();

private:
    QString m_version;
    QString m_changeLogFolder;
    QString m_latestChangeLog;
    QLabel *m_labelName;
    QLabel *m_labelVersion;
    QLabel *m_labelChangeLog;
    QLabel *m_labelRights;
    QLabel *m_labelQt;
    QPointer<ChangeLogDialog> m_changeLog;
};
