// Language manager: which language is applied, what is stored, and that the
// Chinese translation is compiled into the program.
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"
#include "dictionary/Global.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestLanguage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    static QString storedLanguage() { return readIniValue(sysIniPath(), QStringLiteral("/sys/language")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sys")));
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    // Runs first, while no language has been applied yet, as at start-up.
    void chineseSystemWithoutAStoredLanguageStartsInChinese()
    {
        QVERIFY(storedLanguage().isEmpty());
        MyLinguist *l = MyLinguist::getInstance();
        l->initLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(l->getCurrentLanguage(), QStringLiteral("Chinese"));
        QCOMPARE(storedLanguage(), QStringLiteral("Chinese"));
        QCOMPARE(Global::getInstance()->getConnectStateText(), QStringLiteral("<font color='gray'> 已关闭 </font>"));

        // English in the settings is kept on a Chinese system.
        l->setCurrentLanguage(QStringLiteral("English"));
        l->initLanguage(QStringLiteral("zh_CN"));
        QCOMPARE(l->getCurrentLanguage(), QStringLiteral("English"));

        // A settings file that loses the key leaves the applied language in force.
        QSettings(sysIniPath(), QSettings::IniFormat).remove(QStringLiteral("sys/language"));
        QVERIFY(storedLanguage().isEmpty());
        QCOMPARE(l->getCurrentLanguage(), QStringLiteral("English"));
    }

    void switchesAndStoresTheLanguage()
    {
        MyLinguist *l = MyLinguist::getInstance();
        l->initLanguage(); // this machine's locale is not zh_CN: English
        QCOMPARE(storedLanguage(), QStringLiteral("English"));
        QSignalSpy changed(l, &MyLinguist::sigLanguageChanged);

        l->setCurrentLanguage(QStringLiteral("Chinese"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedLanguage(), QStringLiteral("Chinese"));
        QCOMPARE(l->getCurrentLanguage(), QStringLiteral("Chinese"));
        // The compiled translation is in force.
        QCOMPARE(Global::tr("<font color='green'> Opened </font>"), QStringLiteral("<font color='green'> 已连接 </font>"));
        QCOMPARE(Global::getInstance()->getConnectStateText(), QStringLiteral("<font color='gray'> 已关闭 </font>"));

        // The language already in force changes nothing.
        QTest::ignoreMessage(QtDebugMsg, "Language is the same, no need to change.");
        l->setCurrentLanguage(QStringLiteral("Chinese"));
        QCOMPARE(changed.count(), 1);

        // Any other text is applied and saved as English.
        l->setCurrentLanguage(QStringLiteral("Klingon"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(storedLanguage(), QStringLiteral("English"));
        QCOMPARE(l->getCurrentLanguage(), QStringLiteral("English"));
        QCOMPARE(Global::getInstance()->getConnectStateText(), QStringLiteral("<font color='gray'> Closed </font>"));
    }

    void languageWrittenByAnotherHandIsSeen()
    {
        // Pages ask for the language on every row; it must still follow the file.
        writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), QStringLiteral("Chinese"));
        QCOMPARE(MyLinguist::getInstance()->getCurrentLanguage(), QStringLiteral("Chinese"));
        writeIniValue(sysIniPath(), QStringLiteral("/sys/language"), QStringLiteral("English"));
        QCOMPARE(MyLinguist::getInstance()->getCurrentLanguage(), QStringLiteral("English"));
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
