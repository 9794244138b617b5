/*
 * A process-wide language manager. initLanguage installs three translators once, then uses the
 * language stored in the settings file when the system locale is zh_CN and English otherwise.
 * setCurrentLanguage reloads all three translators from resources, stores the choice in the
 * settings file, drops the cached value and emits sigLanguageChanged. getCurrentLanguage answers
 * from a cache guarded by its own mutex, and it reads the file again only when the file's
 * timestamp or size has moved.
 */
#include "MyLinguist.h"

#include "IniSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>

// The instance is made under the mutex on the first call, and that same pointer is returned
// afterwards, so every caller shares the same translators and cache.
MyLinguist *MyLinguist::getInstance()
{
    static QMutex mutex;
    static MyLinguist *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new MyLinguist;
    return instance;
}

void MyLinguist::initLanguage()
{
    // Qt searches translators in reverse order of installation, so m_appTranslator is consulted
    // first, then the Qt translator, then the widget translator.
    QCoreApplication::installTranslator(&m_widgetTranslator);
    QCoreApplication::installTranslator(&m_qtTranslator);
    QCoreApplication::installTranslator(&m_appTranslator);
    if (QLocale::system().name() == QLatin1String("zh_CN"))
        setCurrentLanguage(getCurrentLanguage());
    else
        setCurrentLanguage(QStringLiteral("English"));
}

void MyLinguist::setCurrentLanguage(QString language)
{
    // Returning here also skips the file write and the signal, so listeners hear only of real
    // changes.
    if (language == m_currentLanguage) {
        qDebug() << "Language is the same, no need to change.";
        return;
    }
    m_currentLanguage = language;
    qDebug() << "Language:" << language;
    // Source texts are English; only Chinese needs translation files, so the
    // English resources do not exist and leave the translators empty.
    if (language == QLatin1String("Chinese")) {
        if (!m_widgetTranslator.load(QStringLiteral(":/widgets_zh_cn.qm")))
            qDebug() << "translation :/widgets_zh_cn.qm not loaded";
        if (!m_qtTranslator.load(QStringLiteral(":/qt_zh_CN.qm")))
            qDebug() << "translation :/qt_zh_CN.qm not loaded";
        if (!m_appTranslator.load(QStringLiteral(":/MarloServo3_CN.qm")))
            qDebug() << "translation :/MarloServo3_CN.qm not loaded";
        writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), QStringLiteral("Chinese"));
    } else {
        m_widgetTranslator.load(QStringLiteral(":/widgets_zh_en.qm"));
        m_qtTranslator.load(QStringLiteral(":/qt_zh_EN.qm"));
        m_appTranslator.load(QStringLiteral(":/MarloServo3_EN.qm"));
        writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), QStringLiteral("English"));
    }
    {
        QMutexLocker locker(&m_cacheMutex);
        // A file size is never -2, so the next call reads the file again. This matters because
        // "Chinese" and "English" both have seven letters, so a rewrite within the timestamp's
        // resolution could leave both stamp and size unchanged.
        m_cachedSize = -2; // read the file again on the next question
    }
    emit sigLanguageChanged();
}

QString MyLinguist::getCurrentLanguage()
{
    const QFileInfo info(sysIniPath());
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    QMutexLocker locker(&m_cacheMutex);
    // When the file is missing, the stamp is invalid, so it is read on every call whatever is
    // cached.
    if (stamp != m_cachedStamp || size != m_cachedSize || !stamp.isValid()) {
        m_cachedLanguage = readIniValue(sysIniPath(), QStringLiteral("/sys/language"));
        m_cachedStamp = stamp;
        m_cachedSize = size;
    }
    return m_cachedLanguage;
}
