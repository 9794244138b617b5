// The commands of marlo-cli beyond read, write, poll and objects: one line
// per command.
#include "CliCommand.h"

QList<CliCommand> backupCliCommands();

QList<CliCommand> extraCliCommands()
{
    QList<CliCommand> commands;
    commands += backupCliCommands();
    return commands;
}
