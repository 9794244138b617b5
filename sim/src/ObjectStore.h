#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// CANopen SDO abort codes the drive answers with.
namespace Abort {
constexpr quint32 None = 0;
constexpr quint32 ToggleBit = 0x05030000;
constexpr quint32 InvalidCommand = 0x05040001;
constexpr quint32 WriteOnly = 0x06010001;
constexpr quint32 ReadOnly = 0x06010002;
constexpr quint32 NoObject = 0x06020000;
constexpr quint32 HardwareFault = 0x06060000;
constexpr quint32 WrongLength = 0x06070010;
constexpr quint32 NoSubIndex = 0x06090011;
constexpr quint32 InvalidValue = 0x06090030;
constexpr quint32 DeviceState = 0x08000022;
} // namespace Abort

// The drive's object dictionary: one value per object, typed by the
// parameter database, with the CANopen access rules. Objects the drive
// firmware always has (program control, scope, store/init/reboot, the
// simulator's own control object) are added when the database lacks them.
class ObjectStore
{
public:
    struct Object {
        QString dataType;
        int bytes = 4;           // 1, 2 or 4; 0 for Visible String
        bool readOnly = false;
        bool writeOnly = false;
        bool isString = false;
        quint32 raw = 0;         // value, masked to its size
        QByteArray text;         // Visible String value
        quint32 defaultRaw = 0;
        QByteArray defaultText;
    };

    // Fills the store from the dictionary currently loaded in Global.
    void loadFromDictionary(const QString &modelText);

    bool contains(quint32 od) const { return m_objects.contains(od); }
    bool hasIndex(quint16 index) const { return m_indexes.contains(index); }
    const Object *find(quint32 od) const;
    QList<quint32> ods() const { return m_order; }

    // Abort code of an access that the object's definition forbids, 0 if allowed.
    quint32 checkRead(quint32 od) const;
    quint32 checkWrite(quint32 od, int lengthBytes) const;

    quint32 raw(quint32 od) const;
    qint32 signedValue(quint32 od) const;
    QByteArray text(quint32 od) const;
    // Sets a value without access checks (the drive updating its own objects).
    void setRaw(quint32 od, quint32 value);
    void setText(quint32 od, const QByteArray &text);
    // Changes an object's default and sets its value to it (factory settings).
    void setDefaultRaw(quint32 od, quint32 value);
    void setDefaultText(quint32 od, const QByteArray &text);

    // Non-volatile memory: save copies every writable value, restore brings the
    // saved values back (defaults for objects never saved), init restores the
    // defaults of every writable object.
    void saveWritable();
    void restoreSaved();
    void restoreDefaults();

    static quint32 maskFor(int bytes);

private:
    void add(quint32 od, const QString &type, bool readOnly, bool writeOnly = false);
    quint32 defaultFor(quint32 od) const;

    QHash<quint32, Object> m_objects;
    QList<quint32> m_order;
    QHash<quint16, int> m_indexes;
    QHash<quint32, quint32> m_savedRaw;
    QHash<quint32, QByteArray> m_savedText;
};
