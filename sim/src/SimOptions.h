#pragma once

#include "SimConfig.h"

#include <QStringList>

// Reads the command line into a configuration; false with a message on a
// bad option value. "--help" and "--version" print and exit.
bool parseSimOptions(const QStringList &arguments, SimConfig *config, QString *error);
