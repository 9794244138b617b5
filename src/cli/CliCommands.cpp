// The commands of marlo-cli beyond read, write, poll and objects: one line
// per command.
#include "CliCommand.h"

CliCommand scopeCliCommand();
CliCommand firmwareCommand();
QList<CliCommand> backupCliCommands();
CliCommand errorsCommand();
CliCommand modbusListCommand();
CliCommand updateCheckCommand();

QList<CliCommand> extraCliCommands()
{
    QList<CliCommand> commands;
    commands << scopeCliCommand();
    commands << firmwareCommand();
    commands += backupCliCommands();
    commands << errorsCommand() << modbusListCommand();
    commands.append(updateCheckCommand());
    return commands;
}
