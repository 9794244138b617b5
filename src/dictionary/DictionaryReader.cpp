#include "DictionaryReader.h"

#include "ValueConversion.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <sqlite3.h>

namespace {
// A cell longer than this is cut: no real object needs it, and it keeps a
// damaged database from filling the memory with one row.
constexpr int kMaxCellLength = 64 * 1024;

// The first "[...]" group of a text from a position, as the non-greedy
// pattern \[(.*?)] finds it. Written by hand: it runs for every formula line.
struct BracketGroup
{
    int start = -1;
    int end = -1; // one past ']'
    QString content;
    bool found() const { return start >= 0; }
};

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
};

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
    if (column < 0)
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    if (!text || size <= 0)
        return QString();
    QString value = QString::fromUtf8(text, qMin(size, kMaxCellLength * 4));
    if (value.size() > kMaxCellLength)
        value.truncate(kMaxCellLength);
    return value;
}
} // namespace

void DictionaryReader::parseFormulaCell(const QString &cell, ODInfo &info, QStringList &referencedNames)
{
    if (cell.isEmpty())
        return;
    const QStringList lines = cell.split(QLatin1Char('\n'));
    bool firstKeyIsOneWord = false;
    for (int i = 0; i < lines.size(); ++i) {
        const BracketGroup group = firstBracketGroup(lines.at(i));
        if (!group.found())
            continue;
        const QString &key = group.content;
        const QStringList words = key.split(QLatin1Char(' '));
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
        info.formulaKeys.append(key);
        info.formulaHash.insert(key, expression);
        if (!info.formulaList.contains(expression))
            info.formulaList.append(expression);
        for (BracketGroup ref = firstBracketGroup(expression); ref.found();
             ref = firstBracketGroup(expression, ref.end)) {
            if (!referencedNames.contains(ref.content))
                referencedNames.append(ref.content);
        }
    }
    if (info.unitList.size() > 1 && !firstKeyIsOneWord)
        info.unitList.swapItemsAt(0, 1);
}

bool DictionaryReader::read(const QString &path, DictionaryContent &content, QString &error)
{
    sqlite3 *db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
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
                loaded.modbusODs = content.modbusODs; // grows across loads, never cleared
                QSet<quint32> modbusODs(loaded.modbusODs.begin(), loaded.modbusODs.end());
                QHash<QString, ParsedFormula> parsedFormulas;
                int row = 0;
                int step = SQLITE_ROW;
                while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
                    ++row;
                    ODInfo info;
                    info.index = cellText(stmt, cIndex);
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
                    auto parsed = parsedFormulas.constFind(formula);
                    if (parsed == parsedFormulas.constEnd()) {
                        ODInfo f;
                        parseFormulaCell(formula, f, loaded.referencedNames);
                        parsed = parsedFormulas.insert(
                            formula, {f.defaultUnit, f.unitList, f.formulaList, f.formulaKeys, f.formulaHash});
                    }
                    info.defaultUnit = parsed->defaultUnit;
                    info.unitList = parsed->unitList;
                    info.formulaList = parsed->formulaList;
                    info.formulaKeys = parsed->formulaKeys;
                    info.formulaHash = parsed->formulaHash;

                    const quint32 od = hexTextToUInt(key);
                    if (info.modbus != QLatin1String("N") && !modbusODs.contains(od)) {
                        loaded.modbusODs.append(od);
                        modbusODs.insert(od);
                    }
                    loaded.odHash.insert(od, info);
                    loaded.odKeyList.append(key);
                    loaded.odList.append(od);
                }
                if (step != SQLITE_ROW && step != SQLITE_DONE) {
                    error = QStringLiteral("reading stopped: ") + QString::fromUtf8(sqlite3_errmsg(db));
                } else {
                    content = std::move(loaded);
                    ok = true;
                }
            }
        }
    }
    sqlite3_close(db);
    return ok;
}
