/*
 * Builds the Modbus rows from Global's dictionary and writes them as CSV. toCsv quotes fields
 * through field(), and saveCsv prepends a byte order mark and writes through QSaveFile.
 */
#include "ModbusList.h"

#include "dictionary/Global.h"

#include <QSaveFile>

namespace ModbusList {

QList<Row> rowsOfDictionary()
{
    Global *g = Global::getInstance();
    QList<Row> rows;
    for (quint32 od : g->odList()) {
        const ODInfo info = g->getODInfo(od);
        const QString address = info.modbus.trimmed();
        // The address is trimmed first, so " N " is skipped too; a lowercase "n" is not.
        if (address.isEmpty() || address == QLatin1String("N"))
            continue;
        rows.append({od, address, info.index.toUpper() + info.subIndex.toUpper(), g->getODName(od), info.attribute,
                     info.dataType});
    }
    return rows;
}

namespace {
QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
} // namespace

QString toCsv(const QList<Row> &rows)
{
    // The header line is written even for an empty list, and every line ends in CR LF.
    QString out = QStringLiteral("ModBus,Index,Name,ATTR,Type\r\n");
    for (const Row &r : rows) {
        out += field(r.address) + QLatin1Char(',') + field(r.key) + QLatin1Char(',') + field(r.name) + QLatin1Char(',')
               + field(r.attribute) + QLatin1Char(',') + field(r.dataType) + QStringLiteral("\r\n");
    }
    return out;
}

bool saveCsv(const QList<Row> &rows, const QString &path, QString *error)
{
    QSaveFile file(path);
    // A byte order mark, so that spreadsheet programs read the Chinese names as UTF-8.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + toCsv(rows).toUtf8();
    // QSaveFile replaces the target only on a successful commit. A failed open or a short write
    // leaves the target untouched, and error, when not null, receives the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ModbusList
