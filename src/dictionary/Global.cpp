#include "Global.h"

#include "DictionaryReader.h"
#include "ValueConversion.h"
#include "settings/MyLinguist.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>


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

    DictionaryContent content;
    {
        QReadLocker locker(&m_dictLock);
        content.modbusODs = m_modbusODList;
    }
    QString error;
    if (!DictionaryReader::read(path, content, error)) {
        qWarning().noquote() << "open dat fail:" << path << ":" << error << "; keeping the previous dictionary";
        return false;
    }

    QList<quint32> formulaODs;
    for (const QString &name : content.referencedNames) {
        const quint32 od = hexTextToUInt(name) >> 8;
        if (!content.odHash.contains(od))
            qWarning() << "unit formula refers to object" << name << "which the database does not define";
        formulaODs.append(od);
    }

    {
        QWriteLocker locker(&m_dictLock);
        m_odHash.swap(content.odHash);
        m_odList.swap(content.odList);
        m_odKeyList.swap(content.odKeyList);
        m_modbusODList.swap(content.modbusODs);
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
    qDebug().noquote() << QStringLiteral("Parameter database %1 loaded: %2 objects").arg(path).arg(odList().size());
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

namespace {
bool isDisplayMode(const QString &key)
{
    return key == QLatin1String("HEX") || key == QLatin1String("Hex") || key == QLatin1String("DEC")
           || key == QLatin1String("String") || key == QLatin1String("ASCII");
}

// formulaKeys contains "DEC " + unit (checked without building that text:
// this runs for every value shown).
bool hasDecToUnitKey(const QStringList &formulaKeys, const QString &unit)
{
    for (const QString &key : formulaKeys) {
        if (key.size() == unit.size() + 4 && key.startsWith(QLatin1String("DEC ")) && QStringView(key).mid(4) == unit)
            return true;
    }
    return false;
}
} // namespace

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
    return evaluateFormula(getFormula(od, key), text);
}

QString Global::evaluateFormula(const QString &expression, const QString &text) const
{
    return formulaEngine().evaluate(expression, text, [this](quint32 ref) { return getCurrentValue(ref); });
}

QString Global::getDisplayValue(quint32 od, const QString &unit, const QString &text) const
{
    if (unit == QLatin1String("String"))
        return text;
    if (isDisplayMode(unit))
        return calculateFormula(od, unit, text);
    // A unit: its "DEC unit" formula when the object has one, else the
    // formula named by the unit; one look-up of the object for both.
    QString expression;
    {
        QReadLocker locker(&m_dictLock);
        const auto it = m_odHash.constFind(od);
        if (it != m_odHash.constEnd()) {
            expression = hasDecToUnitKey(it->formulaKeys, unit) ? it->formulaHash.value(QStringLiteral("DEC ") + unit)
                                                                : it->formulaHash.value(unit);
        }
    }
    if (expression.isEmpty())
        expression = QStringLiteral("N*1");
    return evaluateFormula(expression, text);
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
