// The commands of marlo-cli beyond read, write, poll and objects: one line
// per command.
#include "CliCommand.h"

CliCommand errorsCommand();
CliCommand modbusListCommand();

QList<CliCommand> extraCliCommands()
{
    QList<CliCommand> commands;
    commands << errorsCommand() << modbusListCommand();
    return commands;
}
