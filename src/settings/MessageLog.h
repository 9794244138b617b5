#pragma once

// Sends the program's debug log to standard output, one message per line.
void installMessageLog();
