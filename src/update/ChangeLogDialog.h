#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QTextBrowser;

// The change logs kept beside the program: one Markdown file per version in
// the folder "changelog" ("1.0.0.md"), pictures under "changelog/photo/".
// The newest version comes first.
class ChangeLogDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeLogDialog(QWidget *parent = nullptr, const QString &folder = QString());

    // Base names of the change logs in a folder, newest version first.
    static QStringList versionsIn(const QString &folder);
    static QString defaultFolder();

    QComboBox *versionBox() const { return m_comboBoxVersion; }
    QTextBrowser *textBrowser() const { return m_textBrowser; }
    void showVersion(const QString &version);

public slots:
    void changeLanguage();

private:
    QString m_folder;
    QLabel *m_labelVersion;
    QComboBox *m_comboBoxVersion;
    QTextBrowser *m_textBrowser;
};
