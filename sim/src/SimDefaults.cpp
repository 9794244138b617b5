#include "SimDefaults.h"

#include "ObjectStore.h"
#include "dictionary/FormulaEngine.h"
#include "dictionary/Global.h"
#include "dictionary/ValueConversion.h"

#include <cmath>

namespace SimDefaults {
namespace {

enum class For { Any, Dc, Mains };

struct Entry {
    quint32 od;
    For only;
    const char *value; // as shown in unit
    const char *unit;  // "" raw (decimal or 0x hex), "ASCII", "String", "+node" (raw + node id),
                       // or a display unit of the object's formulas
};

// The motor is a 60 mm, 400 W servo motor with an incremental encoder of
// 2500 lines (10000 increments per turn), rated 2.8 A / 1.27 Nm / 3000 rpm.
// Objects not listed keep 0: off switches, empty mappings, zero offsets.
const Entry kTable[] = {
    // First the objects the speed and position formulas refer to.
    {0x608F01, For::Any, "10000", ""},         // encoder increments ...
    {0x608F02, For::Any, "1", ""},             // ... per motor revolution
    {0x607500, For::Any, "2.8", "Arms"},       // rated current
    {0x607600, For::Any, "1.27", "Nm"},        // rated torque

    // Limits (BasicOperation)
    {0x607300, For::Any, "300.0", "%"},        // max current, 0.1 % of rated current
    {0x607200, For::Any, "300.0", "%"},        // max torque, 0.1 % of rated torque
    {0x607F00, For::Any, "3000", "rpm"},       // max profile speed

    // Position loop
    {0x60FB01, For::Any, "50.0", "1/s"},       // Kp
    {0x60FB02, For::Any, "80.0", "1/s"},       // Kp of gain set 2
    {0x60FB03, For::Any, "30.0", "%"},         // speed feed-forward
    {0x60FB04, For::Any, "0.5", "ms"},         // feed-forward filter
    {0x60FB08, For::Any, "3000", "rpm"},       // output limit
    {0x606500, For::Any, "3", "rev"},          // following error window
    {0x606600, For::Any, "10", "ms"},          // following error time-out
    {0x606700, For::Any, "10", "inc"},         // position window
    {0x606800, For::Any, "5", "ms"},           // position window time

    // Velocity loop
    {0x60F901, For::Any, "250", ""},           // Kp
    {0x60F902, For::Any, "30", ""},            // Ki
    {0x60F903, For::Any, "400", ""},           // Kp of gain set 2
    {0x60F904, For::Any, "40", ""},            // Ki of gain set 2
    {0x60F905, For::Any, "500", "Hz"},         // speed feedback low-pass
    {0x60F906, For::Any, "1000", "Hz"},        // speed command low-pass
    {0x60F907, For::Any, "800", "Hz"},         // torque command low-pass
    {0x60F908, For::Any, "300.0", "%"},        // integral limit
    {0x60F90A, For::Any, "100", "rpm"},        // gain switch level
    {0x60F90B, For::Any, "10", "ms"},          // gain switch blend time
    {0x60F90D, For::Any, "2", ""},             // notch 1 width (notch off: frequency 0)
    {0x60F910, For::Any, "2", ""},             // notch 2 width
    {0x606D00, For::Any, "10", "rpm"},         // speed window
    {0x606E00, For::Any, "10", "ms"},          // speed window time
    {0x606F00, For::Any, "10", "rpm"},         // zero speed threshold
    {0x607000, For::Any, "20", "ms"},          // zero speed time

    // Current loop
    {0x60F601, For::Any, "1200", ""},          // Kp q
    {0x60F602, For::Any, "150", ""},           // Ki q
    {0x60F603, For::Any, "1200", ""},          // Kp d
    {0x60F604, For::Any, "150", ""},           // Ki d
    {0x60F605, For::Any, "2000", "Hz"},        // current command low-pass
    {0x60F606, For::Any, "60", "%"},           // dead-time compensation
    {0x60F607, For::Any, "1500", "Hz"},        // bandwidth from the gains

    // Motor
    {0x641001, For::Any, "M60A", "ASCII"},     // motor type code
    {0x641002, For::Any, "4", ""},             // pole pairs
    {0x641003, For::Any, "11.9", "Ap"},        // peak current, 3 x rated
    {0x641004, For::Any, "3000", "rpm"},       // rated speed
    {0x641005, For::Any, "5000", "rpm"},       // max speed
    {0x641006, For::Any, "0.454", "Nm/A"},     // torque constant = rated torque / rated current
    {0x641007, For::Any, "27.4", "V/krpm"},    // back-EMF constant, matches the torque constant
    {0x641008, For::Any, "0.35", "kgcm2"},     // rotor inertia
    {0x64100A, For::Any, "67.5", "deg"},       // commutation offset
    {0x64100B, For::Any, "600", "s"},          // thermal time constant
    {0x64100C, For::Any, "4.5", "mH"},         // phase inductance
    {0x64100D, For::Any, "1.4", "Ohm"},        // phase resistance
    {0x641010, For::Any, "120.0", "°C"},       // over-temperature level
    {0x608000, For::Any, "5000", "rpm"},       // max motor speed

    // Drive identity and monitor (bus voltage and temperatures are nominal
    // values the drive varies while it runs)
    {0x100800, For::Dc, "MARLO-RV1X2", "String"},     // device name
    {0x100800, For::Mains, "MARLO-RV1X5", "String"},
    {0x100900, For::Dc, "HW-RV1X2 REV C", "String"},  // hardware version
    {0x100900, For::Mains, "HW-RV1X5 REV A", "String"},
    {0x101802, For::Dc, "RV12", "ASCII"},      // product code
    {0x101802, For::Mains, "RV15", "ASCII"},
    {0x101803, For::Dc, "0x00010005", ""},     // revision 1.5
    {0x101803, For::Mains, "0x00020001", ""},  // revision 2.1
    {0x101804, For::Any, "23051234", ""},      // serial number
    {0x2F8000, For::Dc, "0x12", ""},           // drive type RV1X2
    {0x2F8000, For::Mains, "0x17", ""},        // drive type RV1X5-1500
    {0x2F8100, For::Dc, "7", "Arms"},          // drive rated current
    {0x2F8100, For::Mains, "10", "Arms"},
    {0x2F8200, For::Dc, "RV12-23051234", "String"},
    {0x2F8200, For::Mains, "RV15-23051234", "String"},
    {0x2F8300, For::Any, "0x0102", ""},        // bootloader 1.2
    {0x270001, For::Dc, "48.0", "V"},          // DC bus voltage
    {0x270001, For::Mains, "311", "V"},        // rectified 220 V AC
    {0x270002, For::Any, "35.0", "°C"},        // power stage temperature
    {0x270003, For::Any, "31.5", "°C"},        // motor temperature
    {0x27000C, For::Any, "24.0", "V"},         // logic supply
    {0x27000E, For::Dc, "20.0", "Ap"},         // drive peak current
    {0x27000E, For::Mains, "60.0", "Ap"},
    {0x27000F, For::Any, "3200", "rpm"},       // fan speed
    {0x650200, For::Any, "0x000303ED", ""},    // modes 1, 3, 4, 6, 7, 8, 9, 10, -3, -4

    // Drive configuration
    {0x204001, For::Any, "-4", ""},            // mode at power-up
    {0x220001, For::Dc, "16", "kHz"},          // PWM frequency
    {0x220001, For::Mains, "8", "kHz"},
    {0x220002, For::Dc, "90.0", "V"},          // over-voltage level
    {0x220002, For::Mains, "400", "V"},
    {0x220003, For::Dc, "18.0", "V"},          // under-voltage level
    {0x220003, For::Mains, "200", "V"},
    {0x220004, For::Mains, "50.0", "Ohm"},     // regenerative resistor
    {0x220005, For::Mains, "100", "W"},
    {0x220006, For::Dc, "85.0", "V"},          // regenerative resistor on
    {0x220006, For::Mains, "380", "V"},
    {0x220007, For::Any, "200", "ms"},         // brake release delay
    {0x220008, For::Any, "100", "ms"},         // brake engage delay
    {0x22000B, For::Any, "100.0", "%"},        // overload level
    {0x22000C, For::Any, "10", "rpm"},         // zero speed window
    {0x605A00, For::Any, "2", ""},             // quick stop: quick stop ramp
    {0x605C00, For::Any, "1", ""},             // disable operation: ramp down
    {0x605D00, For::Any, "1", ""},             // halt: ramp down
    {0x605E00, For::Any, "2", ""},             // fault reaction: quick stop ramp
    {0x608500, For::Any, "1000", "rps/s"},     // quick stop deceleration

    // Homing, pulse input, tuning
    {0x609901, For::Any, "120", "rpm"},        // homing: switch search
    {0x609902, For::Any, "30", "rpm"},         // homing: index search
    {0x609A00, For::Any, "50", "rps/s"},       // homing acceleration
    {0x209001, For::Any, "2.0", "Ap"},         // hard stop current
    {0x209002, For::Any, "60.0", "s"},         // homing time-out
    {0x209004, For::Any, "100", "ms"},         // hard stop time
    {0x203002, For::Any, "1", ""},             // electronic gear
    {0x203003, For::Any, "1", ""},
    {0x203007, For::Any, "1", ""},
    {0x203004, For::Any, "3", ""},             // pulse filter
    {0x20300A, For::Any, "2500", ""},          // pulse output lines
    {0x208002, For::Any, "12", ""},            // tuning rigidity
    {0x208003, For::Any, "100", "%"},          // load inertia ratio

    // Communication
    {0x210001, For::Any, "0", "+node"},        // CAN node id
    {0x210004, For::Any, "4", ""},             // RS232 115200
    {0x210005, For::Any, "4", ""},             // RS485 115200
    {0x210006, For::Any, "0", "+node"},        // RS485 station
    {0x100500, For::Any, "0x80", ""},          // SYNC
    {0x101400, For::Any, "0x80", "+node"},     // EMCY
};

bool parseRaw(const QString &text, qint64 *raw)
{
    bool ok = false;
    *raw = text.startsWith(QLatin1String("0x")) ? static_cast<qint64>(text.mid(2).toULongLong(&ok, 16))
                                                 : text.toLongLong(&ok, 10);
    return ok;
}

// Raw value of a text shown in a unit, through the unit formulas of od.
bool toRaw(const ObjectStore &store, FormulaEngine &engine, quint32 od, const QString &value,
           const QString &unit, quint8 nodeId, qint64 *raw)
{
    if (unit.isEmpty())
        return parseRaw(value, raw);
    if (unit == QLatin1String("+node")) {
        if (!parseRaw(value, raw))
            return false;
        *raw += nodeId;
        return true;
    }
    if (unit == QLatin1String("ASCII")) {
        *raw = asciiTextToRaw(value);
        return true;
    }
    const ODInfo info = Global::getInstance()->getODInfo(od);
    QString expression;
    const QString inverse = unit + QStringLiteral(" DEC");
    if (info.formulaKeys.contains(inverse))
        expression = info.formulaHash.value(inverse);
    else if (info.formulaKeys.contains(unit) && info.formulaHash.value(unit).trimmed() == QLatin1String("N"))
        expression = QStringLiteral("N"); // a unit the raw value is already in
    if (expression.isEmpty())
        return false;
    const QString result = engine.evaluate(expression, value, [&store](quint32 ref) {
        return QString::number(store.signedValue(ref));
    });
    bool ok = false;
    const double d = result.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *raw = roundHalfUp(d);
    return true;
}

} // namespace

Supply supplyForModel(const QString &modelText)
{
    return modelText.contains(QLatin1String("RV1X5")) ? Supply::Mains : Supply::LowVoltageDc;
}

QList<quint32> apply(ObjectStore &store, Supply supply, quint8 nodeId)
{
    FormulaEngine engine;
    QList<quint32> failed;
    const For mine = supply == Supply::Mains ? For::Mains : For::Dc;
    for (const Entry &e : kTable) {
        if ((e.only != For::Any && e.only != mine) || !store.contains(e.od))
            continue;
        const QString value = QString::fromUtf8(e.value);
        const QString unit = QString::fromUtf8(e.unit);
        if (unit == QLatin1String("String")) {
            store.setDefaultText(e.od, value.toLatin1());
            continue;
        }
        qint64 raw = 0;
        if (toRaw(store, engine, e.od, value, unit, nodeId, &raw))
            store.setDefaultRaw(e.od, static_cast<quint32>(raw));
        else
            failed.append(e.od);
    }
    return failed;
}

} // namespace SimDefaults
