/*
 * Reads a parameter database's Sheet1 through the SQLite C API into a DictionaryContent. read()
 * finds the columns by name, reads each row's length-capped cells, skips rows whose key is not
 * hexadecimal and stops at the first empty Index. Each distinct Formula cell goes through
 * parseFormulaCell once and is cached, and its references are gathered up to a database-wide
 * bound. The rows collect in a local DictionaryContent that replaces the caller's only when
 * stepping ended without error.
 */
#include "DictionaryReader.h"

#include "FormulaEngine.h"
#include "ValueConversion.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <sqlite3.h>

namespace {
constexpr int kMaxCellLength = DictionaryBounds::kMaxCellLength;

// The first "[...]" group of a text from a position, as the non-greedy
// pattern \[(.*?)] finds it. Written by hand: it runs for every formula line.
struct BracketGroup
{
    int start = -1;
    int end = -1; // one past ']'
    QString content;
    bool found() const { return start >= 0; }
};

// Takes the first '[' at or after from and the first ']' after it: "a[b]c]" gives start 1, end 4,
// content "b"; no '[' or no later ']' leaves the group not found.
BracketGroup firstBracketGroup(const QString &text, int from = 0)
{
    BracketGroup g;
    const int open = text.indexOf(QLatin1Char('['), from);
    if (open < 0)
        return g;
    const int close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return g;
    g.start = open;
    g.end = close + 1;
    g.content = text.mid(open + 1, close - open - 1);
    return g;
}

// Takes an optional lowercase "0x", then at least one hex digit or space: "0x1A 2" passes, while
// "0x" alone, an empty text and "0X1A" fail.
bool isHexText(const QString &text)
{
    const QStringView view = text.startsWith(QLatin1String("0x")) ? QStringView(text).mid(2) : QStringView(text);
    if (view.isEmpty())
        return false;
    for (QChar c : view) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == ' ';
        if (!hex)
            return false;
    }
    return true;
}

// The formula fields of ODInfo, parsed once per distinct Formula cell: most
// objects share a handful of cells, and the copies share their data.
struct ParsedFormula
{
    QString defaultUnit;
    QStringList unitList, formulaList, formulaKeys;
    QHash<QString, QString> formulaHash;
    QList<quint32> refs;
};

// Owns one prepared statement and finalizes it once, when it goes out of scope; after a failed
// prepare the pointer is null, and finalizing null does nothing.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    bool ok() const { return m_ok; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = false;
};

QString cellText(sqlite3_stmt *stmt, int column)
{
    // A missing column (-1) gives an empty text for every row, as do a NULL or empty cell.
    if (column < 0)
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    if (!text || size <= 0)
        return QString();
    // Decodes at most four bytes per allowed character, the most UTF-8 needs, then cuts the text
    // to kMaxCellLength characters.
    QString value = QString::fromUtf8(text, qMin(size, kMaxCellLength * 4));
    if (value.size() > kMaxCellLength)
        value.truncate(kMaxCellLength);
    return value;
}
} // namespace

// Each line's first bracket group is its key and the rest of the line, trimmed, its expression:
// "[DEC rpm] x" gives key "DEC rpm", units DEC and rpm, and expression "x".
QList<quint32> DictionaryReader::parseFormulaCell(const QString &cell, ODInfo &info, QStringList &cuts)
{
    QList<quint32> refs;
    if (cell.isEmpty())
        return refs;
    QString text = cell;
    if (text.size() > DictionaryBounds::kMaxFormulaCellLength) {
        cuts << QStringLiteral("formula cell cut from %1 to %2 characters")
                    .arg(text.size())
                    .arg(DictionaryBounds::kMaxFormulaCellLength);
        text.truncate(DictionaryBounds::kMaxFormulaCellLength);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > DictionaryBounds::kMaxFormulaLines) {
        cuts << QStringLiteral("formula cell cut from %1 to %2 lines").arg(lines.size()).arg(DictionaryBounds::kMaxFormulaLines);
        lines = lines.mid(0, DictionaryBounds::kMaxFormulaLines);
    }
    bool firstKeyIsOneWord = false;
    for (int i = 0; i < lines.size(); ++i) {
        const BracketGroup group = firstBracketGroup(lines.at(i));
        if (!group.found())
            continue;
        const QString &key = group.content;
        const QStringList words = key.split(QLatin1Char(' '));
        // Splitting on single spaces counts empty words, so "DEC  rpm" with two spaces makes three
        // words and is left out.
        if (key.size() > DictionaryBounds::kMaxKeyLength || words.size() > 2) {
            cuts << QStringLiteral("formula key \"%1\" left out: a key is one unit or two words").arg(key.left(40));
            continue;
        }
        for (const QString &w : words) {
            if (!info.unitList.contains(w))
                info.unitList.append(w);
        }
        if (i == 0) {
            info.defaultUnit = words.size() >= 2 ? words.at(1) : words.at(0);
            firstKeyIsOneWord = words.size() == 1;
        }
        QString expression = lines.at(i);
        expression.remove(lines.at(i).mid(group.start, group.end - group.start));
        expression = expression.trimmed();
        // A repeated key is appended to formulaKeys again while formulaHash keeps its last
        // expression; formulaList holds each distinct expression once.
        info.formulaKeys.append(key);
        info.formulaHash.insert(key, expression);
        if (!info.formulaList.contains(expression))
            info.formulaList.append(expression);
        // Display modes ("[HEX]N") are not evaluated; every other expression
        // must be an acceptable formula for its references to be read.
        const QString problem = FormulaEngine::checkExpression(expression);
        // A rejected expression adds no references, and it is noted only when it is not empty.
        if (!problem.isEmpty()) {
            if (!expression.isEmpty())
                cuts << QStringLiteral("formula [%1] will not evaluate: %2").arg(key.left(40), problem);
            continue;
        }
        for (quint32 od : FormulaEngine::referencedODs(expression)) {
            if (!refs.contains(od))
                refs.append(od);
        }
    }
    if (info.unitList.size() > 1 && !firstKeyIsOneWord)
        info.unitList.swapItemsAt(0, 1);
    return refs;
}

bool DictionaryReader::read(const QString &path, DictionaryContent &content, QString &error)
{
    sqlite3 *db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    // The file is opened without SQLITE_OPEN_CREATE, so a missing file fails here; db can be set
    // even when the open fails, so it is closed either way, and sqlite3_close on null does
    // nothing.
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    // A step waits up to 500 ms on a lock held by another connection before failing with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 500);

    bool ok = false;
    {
        Statement query(db, "select * from Sheet1");
        if (!query.ok()) {
            error = QStringLiteral("cannot read table Sheet1: ") + QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            sqlite3_stmt *stmt = query.get();
            QHash<QString, int> columns;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                columns.insert(QString::fromUtf8(sqlite3_column_name(stmt, c)), c);
            const auto column = [&columns](const char *name) {
                const int c = columns.value(QLatin1String(name), -1);
                if (c < 0)
                    qWarning() << "parameter database has no column" << name;
                return c;
            };
            const int cIndex = column("Index"), cSub = column("SubIndex"), cNameCh = column("ObjectNameCh"),
                      cName = column("ObjectName"), cType = column("DataType"), cAttr = column("Attribute"),
                      cSize = column("Size"), cCommentCh = column("CommentCh"), cComment = column("Comment"),
                      cFormula = column("Formula"), cModbus = column("Modbus");
            if (cIndex < 0 || cSub < 0) {
                error = QStringLiteral("table Sheet1 lacks the Index or SubIndex column");
            } else {
                DictionaryContent loaded;
                QSet<quint32> modbusODs;
                QSet<quint32> formulaODs;
                QHash<QString, ParsedFormula> parsedFormulas;
                // Counts every row stepped over, skipped ones included, so row numbers in notes
                // match the table.
                int row = 0;
                int step = SQLITE_ROW;
                while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
                    ++row;
                    ODInfo info;
                    info.index = cellText(stmt, cIndex);
                    // An empty Index ends the table: later rows are not read, and the loop leaves
                    // with SQLITE_ROW, which counts as success below.
                    if (info.index.isEmpty())
                        break;
                    info.subIndex = cellText(stmt, cSub);
                    const QString key = info.index + info.subIndex;
                    if (!isHexText(info.index) || !isHexText(info.subIndex)) {
                        qWarning() << "parameter database row" << row << "skipped: key" << key.left(40)
                                   << "is not hexadecimal";
                        continue;
                    }
                    info.objectNameCh = cellText(stmt, cNameCh);
                    info.objectName = cellText(stmt, cName);
                    info.dataType = cellText(stmt, cType);
                    info.writeCmd = writeCmdOfType(info.dataType);
                    info.attribute = cellText(stmt, cAttr);
                    info.size = cellText(stmt, cSize);
                    info.commentCh = cellText(stmt, cCommentCh);
                    info.comment = cellText(stmt, cComment);
                    info.modbus = cellText(stmt, cModbus);

                    const QString formula = cellText(stmt, cFormula);
                    // The cache is keyed by the whole cell text, an empty cell included, which
                    // parses to empty fields and no references.
                    auto parsed = parsedFormulas.constFind(formula);
                    if (parsed == parsedFormulas.constEnd()) {
                        // Parsed once per distinct cell, and its references
                        // taken then: the list stays linear in the cells.
                        ODInfo f;
                        QStringList cuts;
                        const QList<quint32> refs = parseFormulaCell(formula, f, cuts);
                        // A cell's cuts are noted once, with the row where that text first
                        // appears.
                        for (const QString &cut : cuts)
                            loaded.cuts << QStringLiteral("row %1 (%2): %3").arg(row).arg(key.left(12), cut);
                        for (quint32 ref : refs) {
                            if (formulaODs.contains(ref))
                                continue;
                            // The bound counts distinct objects over the whole database: once it
                            // is reached, each later cell with a new reference adds one note and
                            // drops the rest of its references.
                            if (formulaODs.size() == DictionaryBounds::kMaxFormulaODs) {
                                loaded.cuts << QStringLiteral("row %1 (%2): more than %3 objects referenced by "
                                                              "formulas; the rest are not read")
                                                   .arg(row)
                                                   .arg(key.left(12))
                                                   .arg(DictionaryBounds::kMaxFormulaODs);
                                break;
                            }
                            formulaODs.insert(ref);
                            loaded.formulaODs.append(ref);
                        }
                        parsed = parsedFormulas.insert(
                            formula, {f.defaultUnit, f.unitList, f.formulaList, f.formulaKeys, f.formulaHash, refs});
                    }
                    info.defaultUnit = parsed->defaultUnit;
                    info.unitList = parsed->unitList;
                    info.formulaList = parsed->formulaList;
                    info.formulaKeys = parsed->formulaKeys;
                    info.formulaHash = parsed->formulaHash;

                    const quint32 od = hexTextToUInt(key);
                    // Every object whose Modbus cell is not exactly "N", an empty or missing cell
                    // included, is listed once, at its first row.
                    if (info.modbus != QLatin1String("N") && !modbusODs.contains(od)) {
                        loaded.modbusODs.append(od);
                        modbusODs.insert(od);
                    }
                    // A repeated od replaces the earlier ODInfo in odHash but is appended to
                    // odList and odKeyList again.
                    loaded.odHash.insert(od, info);
                    loaded.odKeyList.append(key);
                    loaded.odList.append(od);
                }
                // SQLITE_ROW here means the loop was left at an empty Index; any other value but
                // SQLITE_DONE is a read error, and content stays untouched.
                if (step != SQLITE_ROW && step != SQLITE_DONE) {
                    error = QStringLiteral("reading stopped: ") + QString::fromUtf8(sqlite3_errmsg(db));
                } else {
                    content = std::move(loaded);
                    ok = true;
                }
            }
        }
    }
    // The inner block has already destroyed the Statement, so it is finalized before its
    // connection closes.
    sqlite3_close(db);
    return ok;
}
