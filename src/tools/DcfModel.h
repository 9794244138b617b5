#pragma once

#include "ParameterFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A CANopen device configuration file (the INI-style text of CiA 306) made
// from a CDO list, the parameter database and the values read from the drive.
//
// The CDO entries are sorted into the three object lists of the file: the
// mandatory objects (every known subindex of 0x1000, 0x1001 and 0x1018, from
// the database), the optional objects (0x1000-0x1FFF and above 0x6000) and
// the manufacturer objects (0x2000-0x5FFF). Each list is completed with every
// subindex the database knows of the indexes it names, and sorted. The
// table rows are what is read from the drive: four identity objects first,
// then every entry of the three lists.
class DcfModel
{
    Q_DECLARE_TR_FUNCTIONS(DcfModel)
public:
    enum class List { Mandatory, Optional, Manufacturer };

    // Takes a parsed CDO list. Entries whose size part differs from the
    // database's are problems and are left out; so are entries of indexes
    // below 0x1000 or of 0x6000.
    explicit DcfModel(const CdoList &cdo);

    const QList<FileProblem> &problems() const { return m_problems; }
    // Keys of the table rows, in order.
    const QStringList &tableRows() const { return m_rows; }
    static quint32 odOfKey(const QString &key) { return key.left(6).toUInt(nullptr, 16); }
    // Whether the database knows the object of a row (others are shown as
    // "NONE", not read, and not written to the file).
    static bool isKnown(const QString &key);
    QStringList entries(List list) const;

    // A value read from the drive (decimal text; ok false when refused).
    void setValue(quint32 od, const QString &text, bool ok);
    bool hasValue(quint32 od) const { return m_values.contains(od); }

    // The whole file. fileName goes into FileInfo; node into DeviceComissioning.
    QString dcfText(const QString &fileName, const QDateTime &now, int node) const;

    static QString dataTypeCode(const QString &typeName);
    static QString vendorName();

private:
    struct Value
    {
        QString text;
        bool ok = false;
    };
    void addToList(List list, const QString &key);
    void expand();
    QString entryValue(quint32 od) const;
    QString headerValue(quint32 od) const;
    void writeObjectList(QString &out, const QString &section, List list, bool withObjFlags) const;
    void writeEntry(QString &out, const QString &section, quint32 od, const QString &name, bool withObjFlags) const;

    QList<FileProblem> m_problems;
    QStringList m_input[3];
    QStringList m_expanded[3];
    QStringList m_rows;
    QHash<quint32, Value> m_values;
};
