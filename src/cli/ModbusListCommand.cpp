// marlo-cli modbus-list: every object with a Modbus address, as a table or
// saved as CSV.
#include "CliCommand.h"
#include "CliLink.h"
#include "dictionary/Global.h"
#include "views/ModbusList.h"

#include <QCoreApplication>

namespace {

int runModbusList(const CliOptions &options)
{
    // The rows come from the dictionary; only their names are then replaced by the object name in
    // the chosen language.
    QList<ModbusList::Row> rows = ModbusList::rowsOfDictionary();
    const bool chinese = options.language == QLatin1String("zh");
    for (ModbusList::Row &r : rows) {
        const ODInfo info = Global::getInstance()->getODInfo(r.od);
        r.name = chinese ? info.objectNameCh : info.objectName;
    }
    // Without --csv the table goes to stdout as tab-separated lines: address, key, name,
    // attribute, data type.
    const QString path = options.values.value(QStringLiteral("--csv"));
    if (path.isEmpty()) {
        for (const ModbusList::Row &r : qAsConst(rows))
            printLine(stdout, QStringList{r.address, r.key, r.name, r.attribute, r.dataType}.join(QLatin1Char('\t')));
        return ExitOk;
    }
    QString error;
    // A CSV file that cannot be written exits with ExitBadInput and the reason.
    if (!ModbusList::saveCsv(rows, path, &error)) {
        printLine(stderr, QCoreApplication::translate("ModbusListCommand", "cannot write %1: %2").arg(path, error));
        return ExitBadInput;
    }
    printLine(stdout, QCoreApplication::translate("ModbusListCommand", "%1 objects written to %2").arg(rows.size()).arg(path));
    return ExitOk;
}

} // namespace

CliCommand modbusListCommand()
{
    CliCommand c;
    c.name = QStringLiteral("modbus-list");
    c.usage = QStringLiteral("  modbus-list [--csv FILE]    every object with a Modbus address (as CSV into FILE)\n");
    c.valueOptions = QStringList{QStringLiteral("--csv")};
    // The list comes from the dictionary alone, so no link is opened.
    c.needsLink = false;
    c.run = runModbusList;
    return c;
}
