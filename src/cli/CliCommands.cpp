// The commands of marlo-cli beyond read, write, poll and objects: one line
// per command.
#include "CliCommand.h"

QList<CliCommand> extraCliCommands()
{
    QList<CliCommand> commands;
    return commands;
}
