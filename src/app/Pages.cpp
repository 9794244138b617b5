// The pages of this build. A page joins the main window with one line in
// registerPages; its action keeps its place in the menus and stays disabled
// until then.
#include "MainWindow.h"
#include "PageRegistry.h"
#include "comm/CommDialog.h"
#include "scope/ScopePage.h"
#include "firmware/DownloadWidget.h"
#include "views/SpecialistTable.h"
#include "views/UnitComboBox.h"
#include "ToolPages.h"
#include "views/DrivePages.h"
#include "update/UpdatePages.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardItemModel>

namespace {

QString actionText(const QAction &action)
{
    return QString(action.text()).remove(QLatin1Char('&'));
}

// The sub-window of a table shows up to 27 rows; a longer table scrolls.
void fitTableSubWindow(MainWindow &window, SpecialistTable *table, int width)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(table->parentWidget());
    if (!sub)
        return;
    const int rows = qMin(table->tableModel()->rowCount(), 27);
    const int height = rows * 23 + 83;
    table->resize(width, height);
    sub->resize(width, height);
    window.placeInsideArea(sub);
}

// The table name an action opens: the object name after "action" up to
// "Specialist" ("actionBasicOperationSpecialist" -> "BasicOperation").
QString tableNameOfAction(const QString &actionName)
{
    QString name = actionName;
    if (name.startsWith(QLatin1String("action")))
        name.remove(0, 6);
    const int specialist = name.indexOf(QLatin1String("Specialist"));
    if (specialist >= 0)
        name.truncate(specialist);
    return name;
}

// A parameter table (SpecialistTable) named after its action: the sub-window
// follows the table's row count, the table refreshes when its sub-window
// becomes active, and a project file keeps the table's rows and units.
PageRegistration parameterTable(const QString &actionName, const QString &tableName, int width,
                                std::function<QString(const QAction &)> title)
{
    PageRegistration page;
    page.actionName = actionName;
    page.title = std::move(title);
    page.create = [tableName](MainWindow &) -> QWidget * { return new SpecialistTable(tableName); };
    page.setUp = [width](MainWindow &window, QMdiSubWindow &subWindow, QWidget &widget) {
        auto *table = static_cast<SpecialistTable *>(&widget);
        table->setWindowTitle(subWindow.windowTitle());
        auto resize = [&window, table, width] { fitTableSubWindow(window, table, width); };
        QObject::connect(table->tableModel(), &QAbstractItemModel::rowsInserted, &window, resize);
        QObject::connect(table->tableModel(), &QAbstractItemModel::rowsRemoved, &window, resize);
        QMdiSubWindow *sub = &subWindow;
        QObject::connect(window.mdiArea(), &QMdiArea::subWindowActivated, table, [table, sub](QMdiSubWindow *active) {
            if (active == sub)
                QMetaObject::invokeMethod(table, "updateTable");
        });
        resize();
    };
    page.retranslate = [](QWidget &widget) {
        auto &table = static_cast<SpecialistTable &>(widget);
        table.changeLanguage();
        if (table.parentWidget())
            table.setWindowTitle(table.parentWidget()->windowTitle());
    };
    page.saveContent = [](QWidget &widget, QSettings &file) {
        static_cast<SpecialistTable &>(widget).saveToProject(file);
    };
    return page;
}

// Tables opened from the Specialist and Motor menus: titled "<action text>
// Specialist", named after the action ("actionBasicOperationSpecialist" ->
// "BasicOperation").
PageRegistration specialistTable(const char *actionName, int width = 493)
{
    const QString name = QLatin1String(actionName);
    return parameterTable(name, tableNameOfAction(name), width, [](const QAction &action) {
        return QCoreApplication::translate("MainWindow", "%1 Specialist").arg(actionText(action));
    });
}

PageRegistration communicationSettings()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionCommSetting");
    page.title = [](const QAction &) { return QCoreApplication::translate("MainWindow", "Settings"); };
    page.create = [](MainWindow &) -> QWidget * { return CommDialog::getInstance(); };
    page.singleInstance = true;
    page.setUp = [](MainWindow &, QMdiSubWindow &subWindow, QWidget &widget) {
        widget.show();
        subWindow.adjustSize();
    };
    return page;
}

} // namespace

void registerPages(PageRegistry &registry)
{
    registry.add(communicationSettings());
    registry.add(transferSettingsPage());
    registry.add(dcfConverterPage());
    registry.add(dcfAboutPage());
    registry.add(changeDatPage());
    registry.add(parameterTable(QStringLiteral("actionDriver_Properties"), QStringLiteral("DriverProperties"), 580,
                                [](const QAction &) { return QCoreApplication::translate("MainWindow", "Driver Properties"); }));
    registry.add(specialistTable("actionBasicOperationSpecialist", 533));
    registry.add(scopePage());
    registry.add(firmwarePage());
    for (const char *table : {"actionMotorSettings", "actionPositionLoopSpecialist",
                              "actionVelocityLoopSpecialist", "actionCurrentLoopSpecialist", "actionPulseModeSpecialist",
                              "actionAnalogVelocityModeSpecialist", "actionAnalogTorqueModeSpecialist",
                              "actionDINPositionModeSpecialist", "actionDINVelocityModeSpecialist",
                              "actionHomingModeSpecialist", "actionAutoTuningSpecialist", "actionAutoReverseSpecialist",
                              "actionDriverConfigurationSpecialist", "actionECANSettings", "actionF002Specialist",
                              "actionF003Specialist", "actionF004Specialist", "actionF005Specialist"})
        registry.add(specialistTable(table));
    for (const PageRegistration &page : drivePages())
        registry.add(page);
    registry.add(aboutPage());
}
