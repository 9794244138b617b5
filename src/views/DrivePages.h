#pragma once

#include "app/PageRegistry.h"

#include <QList>

// The registrations of the drive pages (object dictionary, digital I/O,
// PDO mapping, errors and history, init/save/reboot, Modbus list).
QList<PageRegistration> drivePages();
