#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The two parameter file formats of the settings transfer.
//
// CDO: a list of objects, one per line: eight characters, the object number
// as six hexadecimal digits (index, subindex) and two more that belong to the
// key (the object's size in bits, in hexadecimal). Empty lines are skipped.
//
// CDI: values, one line per object ended by "\r\n": key, value (decimal text)
// and "True" or "False" (whether the drive gave the value), separated by ",".
// A line that begins with '#' is a comment; the one this program writes first
// names the drive and the time of the backup and ends in ",,False", so that a
// reader that knows no comments takes it for an invalid entry and skips it.

// A line that was not taken, with the reason (for the user; line counted from 1).
struct FileProblem
{
    int line = 0;
    QString text;   // the line as it stands
    QString reason;
};

struct CdoEntry
{
    QString key;      // the eight characters, upper case
    quint32 od = 0;   // index << 8 | subindex
    int line = 0;
};

struct CdoList
{
    QList<CdoEntry> entries;
    QList<FileProblem> problems;
};

// Every line that is eight hexadecimal characters becomes an entry; every
// other non-empty line is a problem and is skipped.
CdoList parseCdo(const QString &text);

struct CdiEntry
{
    QString key;
    quint32 od = 0;
    QString value;     // decimal text as the drive gave it
    bool valid = false; // the file says the drive gave the value ("True")
    int line = 0;
};

// Where a backup came from (the comment line of a CDI file).
struct BackupOrigin
{
    QString model;    // the drive's device name (0x1008)
    QString software; // software version (0x100A)
    int node = -1;    // node ID; -1 when unknown
    QString time;     // ISO 8601, UTC
    bool isEmpty() const { return model.isEmpty() && software.isEmpty() && node < 0 && time.isEmpty(); }
};

struct CdiFile
{
    QList<CdiEntry> entries;
    QList<FileProblem> problems;
    BackupOrigin origin;
};

// Lines whose key is not eight hexadecimal characters, that have fewer than
// three fields, whose result is neither "True" nor "False", or that are marked
// "True" with an empty value are problems and are skipped. Whether a value
// fits its object is decided where the object's type is known (RestorePlan).
CdiFile parseCdi(const QString &text);

struct CdiLine
{
    QString key;
    QString value;
    bool ok = false;
};

// The text of a CDI file: the origin comment (when not empty), then one line
// per entry. Commas and line breaks in a value (a string object) cannot be
// kept in this format: they are replaced by spaces.
QString cdiText(const QList<CdiLine> &lines, const BackupOrigin &origin);
BackupOrigin parseOriginComment(const QString &line);

// Reads a whole text file (UTF-8); false with the reason when it cannot be read.
bool readTextFile(const QString &path, QString *text, QString *error);
// Writes a file to a temporary file beside it and renames it into place, so
// that an existing file is either kept or replaced whole.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

// "606300" for od 0x606300.
QString odText(quint32 od);
