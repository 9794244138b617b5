#include "MyLinguist.h"

#include "IniSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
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
    initLanguage(QLocale::system().name());
}

void MyLinguist::initLanguage(const QString &systemLocaleName)
{
    QCoreApplication::installTranslator(&m_widgetTranslator);
    QCoreApplication::installTranslator(&m_qtTranslator);
    QCoreApplication::installTranslator(&m_appTranslator);
    if (systemLocaleName != QLatin1String("zh_CN")) {
        setCurrentLanguage(QStringLiteral("English"));
        return;
    }
    // A Chinese system starts in Chinese unless the settings ask for
    // English; settings that name no language would otherwise apply none,
    // and every object name and comment would come out empty.
    const bool english = getCurrentLanguage() == QLatin1String("English");
    setCurrentLanguage(english ? QStringLiteral("English") : QStringLiteral("Chinese"));
}

void MyLinguist::setCurrentLanguage(QString language)
{
    if (language == m_currentLanguage) {
        qDebug() << "Language is the same, no need to change.";
        // Nothing to apply, but settings that lost the key get it back.
        const QString stored = language == QLatin1String("Chinese") ? language : QStringLiteral("English");
        if (!language.isEmpty() && readIniValue(sysIniPath(), QStringLiteral("/sys/language")) != stored)
            writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), stored);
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
        loadPageTranslators(true);
    } else {
        m_widgetTranslator.load(QStringLiteral(":/widgets_zh_en.qm"));
        m_qtTranslator.load(QStringLiteral(":/qt_zh_EN.qm"));
        m_appTranslator.load(QStringLiteral(":/MarloServo3_EN.qm"));
        writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), QStringLiteral("English"));
        loadPageTranslators(false);
    }
    {
        QMutexLocker locker(&m_cacheMutex);
        m_cacheValid = false; // read the file again on the next question
        m_appliedLanguage = language == QLatin1String("Chinese") ? language : QStringLiteral("English");
    }
    emit sigLanguageChanged();
}

void MyLinguist::loadPageTranslators(bool chinese)
{
    for (const auto &translator : m_pageTranslators)
        QCoreApplication::removeTranslator(translator.get());
    m_pageTranslators.clear();
    if (!chinese)
        return;
    const QDir pages(QStringLiteral(":/i18n"));
    for (const QString &name : pages.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name)) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(pages.filePath(name))) {
            qDebug() << "translation" << pages.filePath(name) << "not loaded";
            continue;
        }
        QCoreApplication::installTranslator(translator.get());
        m_pageTranslators.push_back(std::move(translator));
    }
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
    // A settings file that names no language (or cannot be written) does
    // not leave the dictionary without a name column: the language applied
    // last stands. Before any is applied the file's text is all there is.
    if (m_cachedLanguage != QLatin1String("Chinese") && m_cachedLanguage != QLatin1String("English")
        && !m_appliedLanguage.isEmpty())
        return m_appliedLanguage;
    return m_cachedLanguage;
}
