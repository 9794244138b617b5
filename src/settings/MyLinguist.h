#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>
#include <vector>

// Language manager: installs the translators and switches between Chinese
// and English. The chosen language is kept in "/sys/language" of the
// settings file.
class MyLinguist : public QObject
{
    Q_OBJECT
public:
    static MyLinguist *getInstance();

signals:
    void sigLanguageChanged();

public slots:
    void initLanguage();
    // As initLanguage, for a system whose locale has the given name ("zh_CN").
    void initLanguage(const QString &systemLocaleName);
    void setCurrentLanguage(QString language);
    QString getCurrentLanguage();

private:
    MyLinguist() = default;

    QString m_currentLanguage;
    QTranslator m_widgetTranslator;
    QTranslator m_qtTranslator;
    QTranslator m_appTranslator;
    // One translator per page area (:/i18n/<area>_zh_CN.qm), loaded for Chinese.
    std::vector<std::unique_ptr<QTranslator>> m_pageTranslators;
    void loadPageTranslators(bool chinese);

    // The settings file is read again only when it has changed on disk, so
    // that asking for the language per table row stays cheap.
    struct FileStamp
    {
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp &o) const
        {
            return inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
        }
    };
    static FileStamp stampOf(const QString &path);

    QMutex m_cacheMutex;
    FileStamp m_cachedStamp;
    bool m_cacheValid = false;
    QString m_cachedLanguage;
    QString m_appliedLanguage; // "Chinese" or "English" once one is applied
};
