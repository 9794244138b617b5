/*
 * Reads and writes the line-based parameter files: CDO lists of object keys and CDI backups of
 * key, value and result, with helpers to load and save text. The parsers never stop at a bad line;
 * they record a FileProblem with its one-based line number and go on, so a caller gets every valid
 * entry and every fault in one pass. cdiText writes the form parseCdi reads back, with an optional
 * origin comment line first. It rewrites values so that each stays one field on one line.
 */
#include "ParameterFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {


bool isHexKey(const QString &key)
{
    // Exactly eight hex digits, in either case.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    return pattern.match(key).hasMatch();
}

// Lines without their ending, "\r\n" or "\n".
QStringList splitLines(const QString &text)
{
    // This serves CRLF and LF files alike. Only the empty piece after a final line break is
    // dropped, so inner blank lines stay and line numbers match: "a\r\n\r\nb\r\n" gives "a", "",
    // "b".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString oneField(QString text)
{
    // The file has no quoting, so commas and line breaks become spaces to keep a value one field
    // on one line.
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A field of the origin comment, where '|' separates the fields.
QString originField(const QString &text)
{
    return oneField(text).replace(QLatin1Char('|'), QLatin1Char('/'));
}

const QString kOriginTag = QStringLiteral("#backup");

} // namespace

QString odText(quint32 od)
{
    // Six upper-case hex digits, zero-padded: 0x101802 gives "101802" and 0x1 gives "000001".
    return QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper();
}

CdoList parseCdo(const QString &text)
{
    CdoList list;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // The length is checked before the digits, so a line of the wrong length gets the length
        // message even when it is not hex.
        if (line.size() != 8) {
            list.problems << FileProblem{i + 1, line, QCoreApplication::translate("ParameterFiles", "The length of %1 in line %2 is not 8!").arg(line).arg(i + 1)};
            continue;
        }
        if (!isHexKey(line)) {
            list.problems << FileProblem{i + 1, line, QCoreApplication::translate("ParameterFiles", "%1 in line %2 is not hexadecimal.").arg(line).arg(i + 1)};
            continue;
        }
        CdoEntry entry;
        entry.key = line.toUpper();
        // The object number comes from the first six digits; the size digits stay only in the key.
        entry.od = line.left(6).toUInt(nullptr, 16);
        entry.line = i + 1;
        list.entries << entry;
    }
    return list;
}

BackupOrigin parseOriginComment(const QString &line)
{
    BackupOrigin origin;
    if (!line.startsWith(kOriginTag))
        return origin;
    // Text after the first comma is ignored, because cdiText ends the comment with ",,False".
    const QString body = line.section(QLatin1Char(','), 0, 0);
    // The first '|' part is the tag itself. A value is everything after the first '=', so '='
    // inside a value survives, and unknown keys are ignored.
    for (const QString &part : body.split(QLatin1Char('|')).mid(1)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("model"))
            origin.model = value;
        else if (key == QLatin1String("software"))
            origin.software = value;
        else if (key == QLatin1String("node")) {
            bool ok = false;
            const int node = value.toInt(&ok);
            // An empty or non-numeric node gives -1, which is also what an origin without a node
            // writes back as.
            origin.node = ok ? node : -1;
        } else if (key == QLatin1String("time"))
            origin.time = value;
    }
    return origin;
}

CdiFile parseCdi(const QString &text)
{
    CdiFile file;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            // Only the first comment line that yields an origin is used; later ones are skipped.
            if (file.origin.isEmpty())
                file.origin = parseOriginComment(line);
            continue;
        }
        const auto problem = [&](const QString &reason) { file.problems << FileProblem{i + 1, line, reason}; };
        // A value holding a comma would fail the three-field check, which is why writing passes
        // values through oneField.
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 3) {
            problem(QCoreApplication::translate("ParameterFiles", "Line %1 does not have three fields (key,value,result).").arg(i + 1));
            continue;
        }
        const QString key = fields.at(0).trimmed();
        if (key.size() != 8 || !isHexKey(key)) {
            problem(QCoreApplication::translate("ParameterFiles", "The key %1 in line %2 is not eight hexadecimal characters.").arg(key).arg(i + 1));
            continue;
        }
        const QString result = fields.at(2).trimmed();
        // The result is compared case-sensitively, so "true" is a problem.
        if (result != QLatin1String("True") && result != QLatin1String("False")) {
            problem(QCoreApplication::translate("ParameterFiles", "The result %1 in line %2 is neither True nor False.").arg(result).arg(i + 1));
            continue;
        }
        CdiEntry entry;
        entry.key = key.toUpper();
        entry.od = key.left(6).toUInt(nullptr, 16);
        // The value is kept as written, without trimming.
        entry.value = fields.at(1);
        entry.valid = result == QLatin1String("True");
        entry.line = i + 1;
        // Only a valid entry needs a value; a False entry may be empty.
        if (entry.valid && entry.value.trimmed().isEmpty()) {
            problem(QCoreApplication::translate("ParameterFiles", "The value of %1 in line %2 is empty.").arg(key).arg(i + 1));
            continue;
        }
        file.entries << entry;
    }
    return file;
}

QString cdiText(const QList<CdiLine> &lines, const BackupOrigin &origin)
{
    QString text;
    if (!origin.isEmpty()) {
        // A negative node writes "node=" with nothing after it, which parseOriginComment reads
        // back as -1.
        text += kOriginTag + QStringLiteral("|model=%1|software=%2|node=%3|time=%4,,False\r\n")
                                 .arg(originField(origin.model), originField(origin.software),
                                      origin.node >= 0 ? QString::number(origin.node) : QString(), originField(origin.time));
    }
    for (const CdiLine &line : lines)
        text += line.key + QLatin1Char(',') + oneField(line.value) + QLatin1Char(',')
                + (line.ok ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("\r\n");
    return text;
}

bool readTextFile(const QString &path, QString *text, QString *error)
{
    QFile file(path);
    // error is written on failure, so it must not be null.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    // Windows editors start UTF-8 files with a byte order mark; it is no part of the first line.
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes elsewhere and commit replaces the target only if everything succeeded; a
    // short write counts as failure and leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
