#include "Global.h"

#include "ValueConversion.h"
#include "app/MyLinguist.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUuid>

namespace {
// A cell longer than this is cut: no real object needs it, and it keeps a
// damaged database from filling the memory with one row.
constexpr int kMaxCellLength = 64 * 1024;

const QRegularExpression &bracketPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[(.*?)]"));
    return re;
}

bool isHexText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(0x)?[0-9A-Fa-f ]+$"));
    return re.match(text).hasMatch();
}

// Splits one Formula cell into units, keys and expressions; collects the
// names referenced inside expressions into referencedNames.
void parseFormulaCell(const QString &cell, ODInfo &info, QStringList &referencedNames)
{
    const QStringList lines = cell.split(QLatin1Char('\n'));
    bool firstKeyIsOneWord = false;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = bracketPattern().match(lines.at(i));
        if (!m.hasMatch())
            continue;
        const QString key = m.captured(1);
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
        expression.remove(m.captured(0));
        expression = expression.trimmed();
        info.formulaKeys.append(key);
        info.formulaHash.insert(key, expression);
        if (!info.formulaList.contains(expression))
            info.formulaList.append(expression);
        auto refs = bracketPattern().globalMatch(expression);
        while (refs.hasNext()) {
            const QString name = refs.next().captured(1);
            if (!referencedNames.contains(name))
                referencedNames.append(name);
        }
    }
    if (info.unitList.size() > 1 && !firstKeyIsOneWord)
        info.unitList.swapItemsAt(0, 1);
}

QString cellText(const QSqlQuery &query, int column)
{
    if (column < 0)
        return QString();
    QString text = query.value(column).toString();
    if (text.size() > kMaxCellLength)
        text.truncate(kMaxCellLength);
    return text;
}
} // namespace

Global *Global::getInstance()
{
    static QMutex mutex;
    static Global *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new Global;
    return instance;
}

Global::Global()
{
    fillAbortCodes();
}

void Global::fillAbortCodes()
{
    m_abortCodeMap = {
        {0x05040001, QStringLiteral("Invalid_Command")},
        {0x06010001, QStringLiteral("Write_Only")},
        {0x06010002, QStringLiteral("Read_Only")},
        {0x06020000, QStringLiteral("Invalid_Index")},
        {0x06040041, QStringLiteral("Cannot_Mapped")},
        {0x06060000, QStringLiteral("Fail_Device_Hardware")},
        {0x06070010, QStringLiteral("Wrong_Data_Length")},
        {0x06070012, QStringLiteral("Too_High_Length")},
        {0x06070013, QStringLiteral("Too_Low_Length")},
        {0x06090011, QStringLiteral("Invalid_SubIndex")},
        {0x06090030, QStringLiteral("Invalid_Value")},
        {0x06090031, QStringLiteral("Too_High_Value")},
        {0x06090032, QStringLiteral("Too_Low_Value")},
        {0x08000000, QStringLiteral("General_Error")},
        {0x08000021, QStringLiteral("Fail_Device_Control")},
        {0x08000022, QStringLiteral("Fail_Device_State")},
        {0x08000023, QStringLiteral("No_Object_Dictionary")},
    };
}

QString Global::datFilePath() const
{
    QReadLocker locker(&m_dictLock);
    return m_datFilePath;
}

void Global::setDatFilePath(const QString &path)
{
    QWriteLocker locker(&m_dictLock);
    m_datFilePath = path;
}

bool Global::loadODDatabase()
{
    resendCount = 0;
    if (connectTimer && connectTimer->isActive()) {
        disconnect(connectTimer, &QTimer::timeout, this, &Global::checkConnection);
        connectTimer->stop();
    }

    const QString path = datFilePath();
    qDebug() << "Loading parameter database" << path;
    // Opened read-only: a missing file must not be created empty beside the program.
    if (!QFileInfo(path).isFile()) {
        qWarning() << "open dat fail:" << path << "does not exist; keeping the previous dictionary";
        return false;
    }

    QHash<quint32, ODInfo> odHash;
    QList<quint32> odList;
    QStringList odKeyList;
    QStringList referencedNames;
    QList<quint32> modbusODList;
    {
        QReadLocker locker(&m_dictLock);
        modbusODList = m_modbusODList; // grows across loads, never cleared
    }

    const QString connectionName = QStringLiteral("dictionary-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=500"));
        if (!db.open()) {
            qWarning() << "open dat fail:" << db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.prepare(QStringLiteral("select * from Sheet1")) || !query.exec()) {
                qWarning() << "open dat fail: cannot read table Sheet1 of" << path << ":" << query.lastError().text()
                           << "; keeping the previous dictionary";
            } else {
                const QSqlRecord rec = query.record();
                const auto column = [&rec](const char *name) {
                    const int c = rec.indexOf(QLatin1String(name));
                    if (c < 0)
                        qWarning() << "parameter database has no column" << name;
                    return c;
                };
                const int cIndex = column("Index"), cSub = column("SubIndex"), cNameCh = column("ObjectNameCh"),
                          cName = column("ObjectName"), cType = column("DataType"), cAttr = column("Attribute"),
                          cSize = column("Size"), cCommentCh = column("CommentCh"), cComment = column("Comment"),
                          cFormula = column("Formula"), cModbus = column("Modbus");
                if (cIndex < 0 || cSub < 0) {
                    qWarning() << "open dat fail: Sheet1 lacks Index or SubIndex; keeping the previous dictionary";
                } else {
                    ok = true;
                    int row = 0;
                    while (query.next()) {
                        ++row;
                        ODInfo info;
                        info.index = cellText(query, cIndex);
                        if (info.index.isEmpty())
                            break;
                        info.subIndex = cellText(query, cSub);
                        const QString key = info.index + info.subIndex;
                        if (!isHexText(info.index) || !isHexText(info.subIndex)) {
                            qWarning() << "parameter database row" << row << "skipped: key" << key.left(40)
                                       << "is not hexadecimal";
                            continue;
                        }
                        info.objectNameCh = cellText(query, cNameCh);
                        info.objectName = cellText(query, cName);
                        info.dataType = cellText(query, cType);
                        info.writeCmd = writeCmdOfType(info.dataType);
                        info.attribute = cellText(query, cAttr);
                        info.size = cellText(query, cSize);
                        info.commentCh = cellText(query, cCommentCh);
                        info.comment = cellText(query, cComment);
                        info.modbus = cellText(query, cModbus);
                        parseFormulaCell(cellText(query, cFormula), info, referencedNames);

                        const quint32 od = hexTextToUInt(key);
                        if (info.modbus != QLatin1String("N") && !modbusODList.contains(od))
                            modbusODList.append(od);
                        odHash.insert(od, info);
                        odKeyList.append(key);
                        odList.append(od);
                    }
                    if (query.lastError().isValid()) {
                        qWarning() << "open dat fail: reading" << path << "stopped:" << query.lastError().text()
                                   << "; keeping the previous dictionary";
                        ok = false;
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!ok)
        return false;

    QList<quint32> formulaODs;
    for (const QString &name : referencedNames) {
        const quint32 od = hexTextToUInt(name) >> 8;
        if (!odHash.contains(od))
            qWarning() << "unit formula refers to object" << name << "which the database does not define";
        formulaODs.append(od);
    }

    {
        QWriteLocker locker(&m_dictLock);
        m_odHash = std::move(odHash);
        m_odList = std::move(odList);
        m_odKeyList = std::move(odKeyList);
        m_modbusODList = std::move(modbusODList);
        m_formulaODListFull = formulaODs;
    }
    {
        MySpinLockGuard guard(m_spinLock);
        m_formulaODList = formulaODs;
    }
    datChecked = false;

    QStringList formulaText;
    for (quint32 od : formulaODs)
        formulaText << QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper();
    qDebug() << "m_formulaODList is ========" << formulaText;
    qDebug().noquote() << QStringLiteral("Parameter database %1 loaded: %2 objects").arg(path).arg(m_odList.size());
    emit sigDictionaryLoaded();
    return true;
}

bool Global::contains(quint32 od) const
{
    QReadLocker locker(&m_dictLock);
    return m_odHash.contains(od);
}

ODInfo Global::getODInfo(quint32 od) const
{
    QReadLocker locker(&m_dictLock);
    return m_odHash.value(od);
}

#define MARLO_FIELD_ACCESSOR(Name, field, Type)             \
    Type Global::Name(quint32 od) const                     \
    {                                                       \
        QReadLocker locker(&m_dictLock);                    \
        const auto it = m_odHash.constFind(od);             \
        return it == m_odHash.constEnd() ? Type() : it->field; \
    }

MARLO_FIELD_ACCESSOR(getIndex, index, QString)
MARLO_FIELD_ACCESSOR(getSubIndex, subIndex, QString)
MARLO_FIELD_ACCESSOR(getDataType, dataType, QString)
MARLO_FIELD_ACCESSOR(getAttribute, attribute, QString)
MARLO_FIELD_ACCESSOR(getDefaultUnit, defaultUnit, QString)
MARLO_FIELD_ACCESSOR(getCurrentValue, currentValue, QString)
MARLO_FIELD_ACCESSOR(getModbus, modbus, QString)
MARLO_FIELD_ACCESSOR(getUnitList, unitList, QStringList)
MARLO_FIELD_ACCESSOR(getWriteCmd, writeCmd, quint8)
#undef MARLO_FIELD_ACCESSOR

QString Global::getODKey(quint32 od) const
{
    QReadLocker locker(&m_dictLock);
    const auto it = m_odHash.constFind(od);
    if (it == m_odHash.constEnd())
        return QString();
    return it->index.toUpper() + it->subIndex.toUpper();
}

QString Global::getODName(quint32 od) const
{
    const QString language = MyLinguist::getInstance()->getCurrentLanguage();
    QReadLocker locker(&m_dictLock);
    const auto it = m_odHash.constFind(od);
    if (it == m_odHash.constEnd())
        return QString();
    if (language == QLatin1String("Chinese"))
        return it->objectNameCh;
    if (language == QLatin1String("English"))
        return it->objectName;
    return QString();
}

QString Global::getODComment(quint32 od) const
{
    const QString language = MyLinguist::getInstance()->getCurrentLanguage();
    QReadLocker locker(&m_dictLock);
    const auto it = m_odHash.constFind(od);
    if (it == m_odHash.constEnd())
        return QString();
    if (language == QLatin1String("Chinese"))
        return it->commentCh;
    if (language == QLatin1String("English"))
        return it->comment;
    return QString();
}

QString Global::getSizeText(quint32 od) const
{
    QReadLocker locker(&m_dictLock);
    const auto it = m_odHash.constFind(od);
    if (it == m_odHash.constEnd() || !m_odList.contains(od))
        return QStringLiteral("FF");
    return it->size.rightJustified(2, QLatin1Char('0'));
}

int Global::getBitLength(quint32 od) const
{
    return bitLengthOfType(getDataType(od));
}

bool Global::isReadOnly(quint32 od) const
{
    return !getAttribute(od).contains(QLatin1Char('W'));
}

bool Global::isVisibleString(quint32 od) const
{
    return getDataType(od) == QLatin1String("Visible String");
}

QString Global::getFormula(quint32 od, const QString &key) const
{
    QReadLocker locker(&m_dictLock);
    const auto it = m_odHash.constFind(od);
    if (it != m_odHash.constEnd()) {
        const QString expression = it->formulaHash.value(key);
        if (!expression.isEmpty())
            return expression;
    }
    return QStringLiteral("N*1");
}

void Global::setCurrentValue(quint32 od, const QString &text)
{
    QWriteLocker locker(&m_dictLock);
    auto it = m_odHash.find(od);
    if (it != m_odHash.end())
        it->currentValue = text;
}

quint32 Global::getODByName(const QString &name) const
{
    if (name == tr("Pos_Actual"))
        return posActualOD;
    QReadLocker locker(&m_dictLock);
    quint32 found = 0;
    for (auto it = m_odHash.constBegin(); it != m_odHash.constEnd(); ++it) {
        if (it->objectNameCh == name || it->objectName == name)
            found = it.key();
    }
    return found;
}

QString Global::getAbortCodeText(quint32 code) const
{
    return m_abortCodeMap.value(code, QStringLiteral("Unknown_Error"));
}

QString Global::getConnectStateText() const
{
    switch (connectState.load()) {
    case 0:
        return tr("<font color='red'> Offline </font>");
    case 1:
        return tr("<font color='green'> Opened </font>");
    case 2:
        return tr("<font color='gray'> Closed </font>");
    default:
        return tr("<font color='red'> Error </font>");
    }
}

QList<quint32> Global::odList() const
{
    QReadLocker locker(&m_dictLock);
    return m_odList;
}

QStringList Global::odKeyList() const
{
    QReadLocker locker(&m_dictLock);
    return m_odKeyList;
}

QList<quint32> Global::modbusODList() const
{
    QReadLocker locker(&m_dictLock);
    return m_modbusODList;
}

QList<quint32> Global::formulaODListFull() const
{
    QReadLocker locker(&m_dictLock);
    return m_formulaODListFull;
}

QString Global::valueToString(quint32 od, quint32 raw, const QByteArray &bytes) const
{
    return rawToDecimalText(getDataType(od), raw, bytes);
}

QString Global::decToHexString(quint32 od, const QString &decText) const
{
    return decimalToHexText(getDataType(od), decText);
}

FormulaEngine &Global::formulaEngine() const
{
    if (!m_formulaEngines.hasLocalData())
        m_formulaEngines.setLocalData(new FormulaEngine);
    return *m_formulaEngines.localData();
}

QString Global::calculateFormula(quint32 od, const QString &key, const QString &text) const
{
    if (key == QLatin1String("HEX") || key == QLatin1String("Hex"))
        return decToHexString(od, text);
    if (key == QLatin1String("DEC"))
        return text;
    if (key == QLatin1String("String"))
        return QString();
    if (key == QLatin1String("ASCII"))
        return decimalToAsciiText(text);
    return formulaEngine().evaluate(getFormula(od, key), text,
                                    [this](quint32 ref) { return getCurrentValue(ref); });
}

QString Global::getDisplayValue(quint32 od, const QString &unit, const QString &text) const
{
    if (unit == QLatin1String("String"))
        return text;
    QString key = unit;
    if (unit != QLatin1String("DEC") && unit != QLatin1String("Hex")) {
        const QString decKey = QStringLiteral("DEC ") + unit;
        QReadLocker locker(&m_dictLock);
        const auto it = m_odHash.constFind(od);
        if (it != m_odHash.constEnd() && it->formulaKeys.contains(decKey))
            key = decKey;
    }
    return calculateFormula(od, key, text);
}

qint64 Global::textToRaw(quint32 od, const QString &text, const QString &unit, bool *ok) const
{
    bool converted = false;
    qint64 raw = 0;
    QString value = text.trimmed();
    if (unit == QLatin1String("HEX") && value.startsWith(QLatin1String("0x")))
        value.remove(0, 2); // before the zeros go, or "0x000F" would lose its prefix's zero and fail
    if (unit != QLatin1String("ASCII")) {
        static const QRegularExpression leadingZeros(QStringLiteral("^0+"));
        value.remove(leadingZeros);
        if (value.isEmpty() && !text.trimmed().isEmpty())
            value = QStringLiteral("0"); // "000" is zero, not nothing
    }
    if (unit == QLatin1String("DEC")) {
        raw = value.toLongLong(&converted);
    } else if (unit == QLatin1String("HEX")) {
        QString hex = value;
        hex.remove(QLatin1Char(' '));
        raw = hex.toUInt(&converted, 16);
    } else if (unit == QLatin1String("ASCII")) {
        raw = asciiTextToRaw(value);
        converted = true;
    } else {
        QString key = unit;
        const QString decKey = unit + QStringLiteral(" DEC");
        {
            QReadLocker locker(&m_dictLock);
            const auto it = m_odHash.constFind(od);
            if (it != m_odHash.constEnd() && it->formulaKeys.contains(decKey))
                key = decKey;
        }
        QString result = calculateFormula(od, key, value);
        if (result.contains(QLatin1Char('.'))) {
            bool isNumber = false;
            const double d = result.toDouble(&isNumber);
            if (isNumber)
                result = QString::number(roundHalfUp(d));
        }
        raw = result.toLongLong(&converted);
    }
    if (ok)
        *ok = converted;
    return converted ? raw : 0;
}

void Global::registerProtocol(bool forCan, DriveProtocol *protocol)
{
    if (forCan)
        m_canProtocol = protocol;
    else
        m_serialProtocol = protocol;
}

DriveProtocol *Global::protocolFor(int type) const
{
    return type >= 2 ? m_canProtocol : m_serialProtocol;
}
