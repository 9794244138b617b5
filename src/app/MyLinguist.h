#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTranslator>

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
    void setCurrentLanguage(QString language);
    QString getCurrentLanguage();

private:
    MyLinguist() = default;

    QString m_currentLanguage;
    QTranslator m_widgetTranslator;
    QTranslator m_qtTranslator;
    QTranslator m_appTranslator;

    // The settings file is read again only when it has changed on disk, so
    // that asking for the language per table row stays cheap.
    QMutex m_cacheMutex;
    QDateTime m_cachedStamp;
    qint64 m_cachedSize = -1;
    QString m_cachedLanguage;
};
