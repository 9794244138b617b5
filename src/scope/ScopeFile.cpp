/*
 * Writes and reads scope recordings as text in the layout the header describes. write() builds the
 * set-up line, the formula-value line, four channel lines and the sample rows (from
 * scopeSampleRows) into a QSaveFile, committed only when the stream reports no error. read() loads
 * the whole file, strips carriage returns and splits it into line references into one string. It
 * hands each line to Reader, whose methods each parse one kind of line and keep the failure as a
 * sentence naming the line. read() fills a local recording and copies it to out only at the very
 * end.
 */
#include "ScopeFile.h"

#include "ScopeData.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace ScopeFile {
namespace {

// Computer mode writes only the word. Driver mode writes the trigger mode, sample time and
// samples, then "0" with no trigger. With a trigger it writes "1", the trigger object in hex,
// level unit, level, offset, the mask flag and, when the mask bit is set, the mask text.
QString headerLine(const ScopeSetup &s)
{
    if (s.mode == ScopeMode::Computer)
        return QStringLiteral("Computer");
    QStringList f{QString::number(s.triggerMode), s.sampleTime, s.samples};
    // A trigger with no object is written as no trigger, so reading the file back gives
    // triggerEnabled false.
    if (!s.triggerEnabled || s.triggerOd == 0) {
        f << QStringLiteral("0");
        return f.join(QLatin1Char(','));
    }
    const bool mask = s.triggerMode & ScopeTriggerBits::kMask;
    f << QStringLiteral("1") << QString::number(s.triggerOd, 16) << s.levelUnit << s.levelText << s.offsetText
      << (mask ? QStringLiteral("1") : QStringLiteral("0"));
    if (mask)
        f << s.maskText;
    return f.join(QLatin1Char(','));
}

// Each entry is the object in hex with its value text, e.g. object 0x1a2b with "12.5" gives
// "1a2b(12.5)"; an empty value is written as "0", which the reader skips.
QString formulaLine(const ScopeRecording &r)
{
    QStringList entries;
    for (const auto &v : r.formulaValues)
        entries << (v.second.isEmpty() ? QStringLiteral("0")
                                       : QStringLiteral("%1(%2)").arg(QString::number(v.first, 16), v.second));
    return entries.join(QLatin1Char(','));
}

// Reading: each failure names the line (1-based).
class Reader
{
public:
    // Holds the message of the last fail(); read() copies it to the caller's error.
    QString error;

    bool fail(int line, const QString &what)
    {
        error = QCoreApplication::translate("ScopeFile", "Line %1: %2").arg(line).arg(what);
        return false;
    }

    bool header(const QString &line, bool legacy, ScopeSetup *s)
    {
        const QStringList f = line.split(QLatin1Char(','));
        // A legacy header must have exactly two fields, sample time and samples; the mode is then
        // Driver.
        if (legacy) {
            if (f.size() != 2)
                return fail(1, QCoreApplication::translate("ScopeFile", "The scope file is not compatible. Please check!"));
            s->mode = ScopeMode::Driver;
            s->sampleTime = f.at(0).trimmed();
            s->samples = f.at(1).trimmed();
            return true;
        }
        if (line.trimmed() == QLatin1String("Computer")) {
            s->mode = ScopeMode::Computer;
            return true;
        }
        // A .scope3 Driver header needs at least trigger mode, sample time, samples and the
        // trigger flag.
        if (f.size() < 4)
            return fail(1, QCoreApplication::translate("ScopeFile", "The scope3 file is not compatible. Please use version 1.0.4 beta or earlier to open it!"));
        s->mode = ScopeMode::Driver;
        bool ok = false;
        s->triggerMode = f.at(0).toUInt(&ok);
        if (!ok)
            return fail(1, QCoreApplication::translate("ScopeFile", "the trigger mode \"%1\" is not a number.").arg(f.at(0).left(40)));
        s->sampleTime = f.at(1);
        s->samples = f.at(2);
        // triggerEnabled is set before the flag is checked; if the check then fails, read() drops
        // the whole recording, so the value never reaches out.
        s->triggerEnabled = f.at(3) == QLatin1String("1");
        if (f.at(3) != QLatin1String("0") && f.at(3) != QLatin1String("1"))
            return fail(1, QCoreApplication::translate("ScopeFile", "field 4 must be 0 or 1, not \"%1\".").arg(f.at(3).left(40)));
        if (!s->triggerEnabled)
            return true;
        // QStringList::value gives an empty string past the end, which toUInt rejects, so a line
        // that stops after "1" fails here.
        s->triggerOd = f.value(4).toUInt(&ok, 16);
        if (!ok)
            return fail(1, QCoreApplication::translate("ScopeFile", "the trigger object \"%1\" is not a hexadecimal number.").arg(f.value(4).left(40)));
        s->levelUnit = f.value(5);
        s->levelText = f.value(6);
        s->offsetText = f.value(7);
        // The mask text is taken from field index 9 and is empty when the line ends earlier.
        s->maskText = f.value(9);
        return true;
    }

    // "od(value)" entries or "0". Strict for .scope3; a legacy file's second
    // line is whatever the older program put there and is skipped when it
    // is not of this form (returns false without error then).
    bool formulas(const QString &line, int lineNumber, ScopeRecording *r, bool strict)
    {
        // One to six hex digits, then the value in parentheses. The value must parse as a number
        // but is kept as written; e.g. "ff(3.5)" gives (255, "3.5") and "ff(abc)" fails.
        static const QRegularExpression entry(QStringLiteral("^([0-9a-fA-F]{1,6})\\((.*)\\)$"));
        QList<QPair<quint32, QString>> values;
        if (!line.isEmpty()) {
            for (const QString &e : line.split(QLatin1Char(','))) {
                // "0" entries hold no value and are skipped.
                if (e == QLatin1String("0"))
                    continue;
                const QRegularExpressionMatch m = entry.match(e);
                bool ok = m.hasMatch();
                double number = 0;
                if (ok)
                    number = m.captured(2).toDouble(&ok);
                if (!ok) {
                    if (strict)
                        return fail(lineNumber, QCoreApplication::translate("ScopeFile", "\"%1\" is not a formula value (od(value)).").arg(e.left(40)));
                    return false;
                }
                // The parsed number only validates the entry.
                Q_UNUSED(number)
                values.append({m.captured(1).toUInt(nullptr, 16), m.captured(2)});
            }
        }
        // formulaValues is replaced only after every entry passed; an empty line gives an empty
        // list and success.
        r->formulaValues = values;
        return true;
    }

    bool channel(const QString &line, int lineNumber, ScopeChannel *c)
    {
        const QStringList f = line.split(QLatin1Char(','));
        // A channel line is the data type (or "NULL" when unused) and the object in decimal.
        if (f.size() != 2)
            return fail(lineNumber, QCoreApplication::translate("ScopeFile", "a channel line has 2 fields, this one has %1.").arg(f.size()));
        bool ok = false;
        c->od = f.at(1).toUInt(&ok);
        if (!ok)
            return fail(lineNumber, QCoreApplication::translate("ScopeFile", "the channel object \"%1\" is not a number.").arg(f.at(1).left(40)));
        // "NULL" marks an unused channel, whose data type is then cleared.
        c->enabled = f.at(0) != QLatin1String("NULL");
        c->dataType = c->enabled ? f.at(0) : QString();
        // A channel in use must name a nonzero object.
        if (c->enabled && c->od == 0)
            return fail(lineNumber, QCoreApplication::translate("ScopeFile", "a channel in use names no object."));
        return true;
    }

    // One sample row, taken apart in place: a million of them are read
    // without a string or list made per row.
    bool row(const QStringRef &line, int lineNumber, ScopeRecording *r, bool ended[kScopeChannels])
    {
        // Fields are counted by commas before any is parsed, so "1,2,3" fails at once with its
        // count.
        const int fields = line.count(QLatin1Char(',')) + 1;
        if (fields != kScopeChannels)
            return fail(lineNumber, QCoreApplication::translate("ScopeFile", "a sample row has %1 fields, this one has %2.").arg(kScopeChannels).arg(fields));
        int start = 0;
        for (int c = 0; c < kScopeChannels; ++c) {
            int end = line.indexOf(QLatin1Char(','), start);
            if (end < 0)
                end = line.size();
            const QStringRef text = line.mid(start, end - start);
            start = end + 1;
            // An empty field marks that channel as ended; any later number in that channel fails
            // below.
            if (text.isEmpty()) {
                ended[c] = true;
                continue;
            }
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            if (!ok)
                return fail(lineNumber, QCoreApplication::translate("ScopeFile", "CH%1 holds \"%2\", which is not a whole number.").arg(c + 1).arg(text.left(40).toString()));
            if (ended[c])
                return fail(lineNumber, QCoreApplication::translate("ScopeFile", "CH%1 has a sample after its last one.").arg(c + 1));
            // Unused channels' "0" fields are appended here too; read() clears those afterwards.
            r->channels[c].raw.append(static_cast<double>(v));
        }
        return true;
    }
};

} // namespace

bool write(const QString &path, const ScopeRecording &recording, QString *error)
{
    // QSaveFile writes to a temporary file; without commit() it is discarded and the file at path
    // stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QCoreApplication::translate("ScopeFile", "Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QTextStream out(&file);
    // Text is written as UTF-8, and read() decodes it as UTF-8.
    out.setCodec("UTF-8");
    out << headerLine(recording.setup) << '\n' << formulaLine(recording) << '\n';
    for (const ScopeChannel &c : recording.channels)
        out << (c.enabled ? c.dataType : QStringLiteral("NULL")) << ',' << c.od << '\n';
    out << scopeSampleRows(recording, QLatin1Char(','));
    out.flush();
    // A bad stream status skips commit(), so a partly written file never replaces the target.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        if (error)
            *error = QCoreApplication::translate("ScopeFile", "Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

bool read(const QString &path, ScopeRecording *out, bool *legacy, QString *error)
{
    QFile file(path);
    // Only the ".scope" suffix, in any case, means legacy; ".scope3" and every other suffix are
    // parsed as the new format.
    const bool isLegacy = QFileInfo(path).suffix().compare(QLatin1String("scope"), Qt::CaseInsensitive) == 0;
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Error: could not open file";
        if (error)
            *error = QCoreApplication::translate("ScopeFile", "Cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // Carriage returns are removed so files with CRLF line ends split like LF ones.
    text.remove(QLatin1Char('\r'));
    // The references point into text, which lives until read() returns.
    QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    // A final newline would otherwise leave an empty last line that fails as a sample row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    Reader reader;
    ScopeRecording r;
    const auto refuse = [&] {
        if (error)
            *error = reader.error;
        return false;
    };
    if (lines.isEmpty()) {
        reader.fail(1, QCoreApplication::translate("ScopeFile", "the file is empty."));
        return refuse();
    }
    if (!reader.header(lines.at(0).toString(), isLegacy, &r.setup))
        return refuse();
    // next is the index of the first channel line: 1 when there is no formula line, 2 otherwise.
    int next = 1;
    if (lines.size() > 1) {
        const QString second = lines.at(1).toString();
        if (!isLegacy) {
            if (!reader.formulas(second, 2, &r, true))
                return refuse();
            next = 2;
        } else if (reader.formulas(second, 2, &r, false)) {
            next = 2;
        } else {
            // An older program's second line: skipped, unless the channel
            // lines begin there.
            Reader quiet;
            ScopeChannel probe;
            next = quiet.channel(second, 2, &probe) ? 1 : 2;
        }
    }
    // Four channel lines must follow; e.g. with next=2 the file needs at least six lines. The
    // error names the line just past the end.
    if (lines.size() < next + kScopeChannels) {
        reader.fail(lines.size() + 1, QCoreApplication::translate("ScopeFile", "the file ends before its four channel lines."));
        return refuse();
    }
    for (int c = 0; c < kScopeChannels; ++c)
        if (!reader.channel(lines.at(next + c).toString(), next + c + 1, &r.channels[c]))
            return refuse();
    // Each channel reserves one entry per remaining line, since every sample row adds at most one
    // value per channel.
    for (ScopeChannel &c : r.channels)
        c.raw.reserve(lines.size() - next - kScopeChannels);
    // ended carries across rows so a channel cannot resume after an empty field.
    bool ended[kScopeChannels] = {false, false, false, false};
    for (int i = next + kScopeChannels; i < lines.size(); ++i)
        if (!reader.row(lines.at(i), i + 1, &r, ended))
            return refuse();
    // A channel written without samples has "0" in every row.
    for (ScopeChannel &c : r.channels)
        if (!c.enabled)
            c.raw.clear();
    // The set-up's channel objects are taken from the channel lines, 0 for unused ones.
    for (int c = 0; c < kScopeChannels; ++c)
        r.setup.channelOd[c] = r.channels[c].enabled ? r.channels[c].od : 0;
    *out = r;
    // legacy is optional; it is set only on success.
    if (legacy)
        *legacy = isLegacy;
    return true;
}

// Overwrites the dictionary's current values with the recorded texts; scopeConvertChannel reads
// formula references from those values.
void applyFormulaValues(const ScopeRecording &recording)
{
    Global *g = Global::getInstance();
    for (const auto &v : recording.formulaValues)
        g->setCurrentValue(v.first, v.second);
}

} // namespace ScopeFile
