#pragma once

#include "CliSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A command of marlo-cli beyond read, write, poll and objects. Each command
// lives in its own source file and joins the tool with one line in
// CliCommands.cpp.
struct CliCommand
{
    QString name;
    QString usage;             // its lines of the usage text, each ending in '\n'
    QStringList valueOptions;  // options it reads from CliOptions::values ("--out")
    QStringList flags;         // options without a value, in CliOptions::flags ("--yes")
    bool needsLink = true;     // --link and --port are required
    // Runs with the database loaded (the command opens the link itself with
    // openCliLink); returns the exit status.
    std::function<int(const CliOptions &)> run;
};

// The commands of this build.
QList<CliCommand> extraCliCommands();
