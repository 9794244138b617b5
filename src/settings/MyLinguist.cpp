#include "MyLinguist.h"

#include "IniSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLocale>

#include <sys/stat.h>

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
        m_cacheValid = false; // read the file again on the next question
    }
    emit sigLanguageChanged();
}

MyLinguist::FileStamp MyLinguist::stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

QString MyLinguist::getCurrentLanguage()
{
    // The settings file is replaced as a whole on every write, so its inode,
    // size and modification time tell whether it changed since the last read.
    const FileStamp stamp = stampOf(sysIniPath());
    QMutexLocker locker(&m_cacheMutex);
    if (!m_cacheValid || !(stamp == m_cachedStamp)) {
        m_cachedLanguage = readIniValue(sysIniPath(), QStringLiteral("/sys/language"));
        m_cachedStamp = stamp;
        m_cacheValid = stamp.size >= 0;
    }
    return m_cachedLanguage;
}
