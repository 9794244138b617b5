#pragma once

#include <QList>
#include <QString>

// Commands that make the drive store its parameters, reset them or restart.
// Each is one write of a fixed value; every one changes the drive for good,
// so the pages ask before sending it.
namespace DriveCommands {

enum class Command { SaveControl, SaveMotor, InitControl, Reboot };

struct Write
{
    quint32 od = 0;
    QString text;
    QString unit;
};

Write writeOf(Command command);
QList<Command> all();

// After a restart the drive is silent for a while; the link watch waits
// this long before it counts silence as a lost link.
constexpr int kRebootGraceMs = 3000;

} // namespace DriveCommands
