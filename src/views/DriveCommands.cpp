/*
 * Maps each drive command to the one write it sends: the object, the value text and the unit that
 * text is written in.
 */
#include "DriveCommands.h"

namespace DriveCommands {

Write writeOf(Command command)
{
    switch (command) {
    case Command::SaveControl:
        return {0x2FF001, QStringLiteral("1"), QStringLiteral("DEC")};
    case Command::SaveMotor:
        return {0x2FF003, QStringLiteral("1"), QStringLiteral("DEC")};
    case Command::InitControl:
        return {0x2FF001, QStringLiteral("10"), QStringLiteral("DEC")};
    case Command::Reboot:
        return {0x2FFF00, QStringLiteral("AA55"), QStringLiteral("HEX")};
    }
    // Reached only for a value outside the enum; the default Write has object 0 and empty texts.
    return {};
}

QList<Command> all()
{
    // Listed in enum order.
    return {Command::SaveControl, Command::SaveMotor, Command::InitControl, Command::Reboot};
}

} // namespace DriveCommands
