#pragma once

#include "CliSession.h"

#include <cstdio>

class PollingProtocol;

// What every command of marlo-cli shares: one line of output, the parameter
// database and the drive link named on the command line.

// Writes one line (UTF-8) and flushes, so that scripts see it at once.
void printLine(FILE *stream, const QString &line);

// Loads the parameter database of --db; false (and a line on stderr) when it
// cannot be read.
bool loadCliDatabase(const CliOptions &options);

// Opens the link of --link/--port and sets the drive ID of --id. Returns
// ExitOk, or the exit status after one line on stderr.
int openCliLink(const CliOptions &options);

// Closes every link, so that no adapter thread is busy when the program ends.
void closeCliLink();

// The protocol of the open link (serial or CANopen).
PollingProtocol *cliProtocol();
