// The commands of marlo-cli beyond read, write, poll and objects: one line
// per command.
#include "CliCommand.h"

CliCommand updateCheckCommand();

QList<CliCommand> extraCliCommands()
{
    QList<CliCommand> commands;
    commands.append(updateCheckCommand());
    return commands;
}
