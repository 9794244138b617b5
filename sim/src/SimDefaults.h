#pragma once

#include <QList>
#include <QString>

class ObjectStore;

// The factory settings and data plate of the simulated drive and its motor:
// limits, loop gains, filters, motor data, power stage and bus settings. The
// values are written in the units the parameter pages show ("48.0" in "V")
// and turned into raw values through the database's own unit formulas, so
// they read right whatever scaling a drive family's database uses.
namespace SimDefaults {

// The power stage: it sets the bus voltage and the limits that go with it.
enum class Supply {
    LowVoltageDc, // 24-80 V DC supply
    Mains         // 220 V AC supply, about 310 V on the bus
};

// The supply of the drive a model text names (the RV1X5 family runs on mains).
Supply supplyForModel(const QString &modelText);

// Sets the default (and present value) of every listed object the store has;
// node-dependent identifiers (node ids, EMCY) follow nodeId. Returns the objects whose value could not be converted with the loaded
// database (a unit it does not have for that object).
QList<quint32> apply(ObjectStore &store, Supply supply, quint8 nodeId);

} // namespace SimDefaults
