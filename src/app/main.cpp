#include "settings/MessageLog.h"
#include "app/MainWindow.h"
#include "comm/LinkShutdown.h"
#include "dictionary/Global.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installMessageLog();
    qDebug() << "styles:" << QStyleFactory::keys();

    QApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral("./"));

    // The pages are designed for the YaHei family; where it is missing, the
    // nearest installed CJK sans serif stands in for every spelling of it.
    for (const char *family : {"Microsoft YaHei UI", "Microsoft YaHei", "Microsoft Yahei"})
        QFont::insertSubstitutions(QLatin1String(family), {QStringLiteral("WenQuanYi Micro Hei"),
                                                          QStringLiteral("Noto Sans CJK SC"),
                                                          QStringLiteral("Droid Sans Fallback")});
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(12);
    QApplication::setFont(font);

    Global *global = Global::getInstance();
    global->loadODDatabase();

    qDebug().noquote() << QStringLiteral("Working directory %1").arg(QDir::currentPath());

    MainWindow window;
    window.show();
    const int status = app.exec();
    // Links close while their threads still run; the exit routines end them.
    closeAllLinks();
    return status;
}
