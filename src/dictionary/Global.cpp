/*
 * Keeps the parameter dictionary read from the dat file and converts object values between raw
 * numbers and display units, as one instance shared by the process. loadODDatabase reads a new
 * dictionary aside, swaps it in under the write lock and raises a generation counter; every
 * accessor reads under the read lock. Conversions pick a formula expression by unit and evaluate
 * it with a FormulaEngine owned by the calling thread, which also caches the last object's
 * expression until the generation changes. rawFromText parses user text per unit and checks it
 * against the type's range, and rangeReason words that range in the user's unit.
 */
#include "Global.h"

#include "DictionaryReader.h"
#include "ValueConversion.h"
#include "settings/MyLinguist.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>


// Created by the first call under the mutex; later calls return the same object, which is never
// deleted.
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

// Pairs codes with short names; getAbortCodeText gives "Unknown_Error" for any code not listed.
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
    // The connection check is detached and stopped before the load; nothing here restarts it.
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

    // Read into a separate content, so a failed read leaves the current dictionary as it was.
    DictionaryContent content;
    QString error;
    if (!DictionaryReader::read(path, content, error)) {
        qWarning().noquote() << "open dat fail:" << path << ":" << error << "; keeping the previous dictionary";
        return false;
    }
    // What was cut to the bounds, in the log; a hostile file could make many
    // lines, so only the first few are written out.
    constexpr int kCutLinesLogged = 20;
    // With 25 cuts, 20 lines are written, then "5 more cuts not listed".
    for (int i = 0; i < content.cuts.size() && i < kCutLinesLogged; ++i)
        qWarning().noquote() << "parameter database:" << content.cuts.at(i);
    if (content.cuts.size() > kCutLinesLogged)
        qWarning().noquote() << "parameter database:" << content.cuts.size() - kCutLinesLogged << "more cuts not listed";

    const QList<quint32> formulaODs = content.formulaODs;
    for (quint32 od : formulaODs) {
        // A reference to an undefined object only gives a warning; the load goes on.
        if (!content.odHash.contains(od))
            qWarning().noquote() << "unit formula refers to object"
                                 << QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper()
                                 << "which the database does not define";
    }

    {
        // Swapped as a whole under the write lock, so readers see either the old or the new
        // dictionary. The old data moves into content and is freed when the function returns,
        // after the lock is released.
        QWriteLocker locker(&m_dictLock);
        m_odHash.swap(content.odHash);
        m_odList.swap(content.odList);
        m_odKeyList.swap(content.odKeyList);
        m_modbusODList.swap(content.modbusODs);
        m_formulaODListFull = formulaODs;
        // Raising the generation makes every thread's cached expression in displayText be looked
        // up again.
        ++m_dictGeneration;
    }
    {
        // A second copy, guarded by the spin lock rather than the read-write lock.
        MySpinLockGuard guard(m_spinLock);
        m_formulaODList = formulaODs;
    }
    datChecked = false;

    QStringList formulaText;
    for (quint32 od : formulaODs)
        formulaText << QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper();
    qDebug().noquote() << "Objects read for the unit formulas:" << formulaText.join(QLatin1Char(' '));
    // odList takes the read lock itself, so it runs only after the write lock's scope has closed.
    qDebug().noquote() << QStringLiteral("Parameter database %1 loaded: %2 objects").arg(path).arg(odList().size());
    // Emitted after both locks are released, so slots can read the new dictionary.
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
    // An unknown od gives a default-constructed ODInfo.
    return m_odHash.value(od);
}

// Each generated accessor does one lookup under the read lock and returns the field, or Type() for
// an unknown od: an empty string or list, or 0.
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
    // Index and sub-index in upper case, joined; empty for an unknown od.
    QReadLocker locker(&m_dictLock);
    const auto it = m_odHash.constFind(od);
    if (it == m_odHash.constEnd())
        return QString();
    return it->index.toUpper() + it->subIndex.toUpper();
}

QString Global::getODName(quint32 od) const
{
    // The language is read before the dictionary lock is taken. Any language other than the two
    // gives an empty name.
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

// "FF" when the od is in neither the hash nor the list; a size of "4" is padded to "04". The list
// check is a linear scan.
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
    // Read-only unless the attribute contains 'W'; an unknown od has an empty attribute and counts
    // as read-only.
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
    // "N*1" is the identity: an object or key without a formula shows the raw value.
    return QStringLiteral("N*1");
}

void Global::setCurrentValue(quint32 od, const QString &text)
{
    // Parsed before the lock is taken. The text is stored even when it is not a number; hasNumber
    // false then makes formulas that refer to the object report it as missing.
    double number = 0;
    const bool hasNumber = parseCDecimal(text, &number);
    QWriteLocker locker(&m_dictLock);
    auto it = m_odHash.find(od);
    if (it != m_odHash.end()) {
        it->currentValue = text;
        it->currentNumber = number;
        it->hasNumber = hasNumber;
    }
}

quint32 Global::getODByName(const QString &name) const
{
    // The translated name "Pos_Actual" maps to posActualOD without a search.
    if (name == tr("Pos_Actual"))
        return posActualOD;
    QReadLocker locker(&m_dictLock);
    quint32 found = 0;
    // Returns 0 when no object has the name.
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
    // 0 to 2 name a state; any other value shows as Error. The text carries font tags for a
    // rich-text label.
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

// What one thread keeps for conversions: its own formula engine (a script
// engine belongs to one thread) and the expression of the last object and
// unit shown, since values come in runs of one object and unit.
struct Global::ThreadState
{
    // A script engine belongs to one thread, so each thread builds its own.
    FormulaEngine engine;
    quint32 od = 0;
    QString unit;
    // Dictionary generation the cached expression was looked up in.
    quint64 generation = 0;
    // False until the first lookup fills od, unit and expression.
    bool valid = false;
    QString expression;
    bool isString = false;
};

Global::ThreadState &Global::threadState() const
{
    // Built on first use in each thread.
    if (!m_threadStates.hasLocalData())
        m_threadStates.setLocalData(new ThreadState);
    return *m_threadStates.localData();
}

FormulaEngine &Global::formulaEngine() const
{
    return threadState().engine;
}

namespace {
bool isHexMode(const QString &unit)
{
    // Only these two spellings count as hex mode.
    return unit == QLatin1String("HEX") || unit == QLatin1String("Hex");
}

QString odKeyText(quint32 od)
{
    // 0x1A gives "00001A".
    return QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper();
}

// Hex text of a value for a range message: "FF", "-80".
QString hexOf(qint64 value)
{
    // -128 gives "-80", 255 gives "FF".
    return value < 0 ? QLatin1Char('-') + QString::number(-value, 16).toUpper() : QString::number(value, 16).toUpper();
}
} // namespace

QString Global::calculateFormula(quint32 od, const QString &key, const QString &text) const
{
    // DEC and string objects return the text unchanged; "String" gives a null string, as does any
    // failure below.
    if (key == QLatin1String("DEC") || isVisibleString(od))
        return text;
    if (key == QLatin1String("String"))
        return QString();
    if (isHexMode(key) || key == QLatin1String("ASCII")) {
        qint64 value = 0;
        bool tooLarge = false;
        // Whole decimals only; a value too large fails like any other bad text.
        if (!parseWholeDecimal(text, &value, &tooLarge))
            return QString();
        return isHexMode(key) ? decToHexString(od, QString::number(value)) : decimalToAsciiText(QString::number(value));
    }
    double n = 0;
    if (!parseCDecimal(text, &n))
        return QString();
    // The key is looked up as given, without the "DEC " variants that formulaExpression tries.
    const FormulaResult r = evaluateFormula(getFormula(od, key), n, true);
    return r.ok ? formatDecimals(r.value, r.decimals) : QString();
}

FormulaResult Global::evaluateFormula(const QString &expression, double n, bool wantDecimals) const
{
    return formulaEngine().evaluate(expression, n, [this](quint32 ref, double *value) {
        // One lookup per reference, each under its own read lock. An object without a numeric
        // current value counts as missing.
        QReadLocker locker(&m_dictLock);
        const auto it = m_odHash.constFind(ref);
        if (it == m_odHash.constEnd() || !it->hasNumber)
            return false;
        *value = it->currentNumber;
        return true;
    }, wantDecimals);
}

// The expression that converts a raw value into unit (its "DEC unit" formula
// when the object has one, else the formula named by the unit) or, toRaw,
// a value in unit back to raw ("unit DEC", else the unit's own). One look-up
// of the object and no new strings: this runs for every value shown.
QString Global::formulaExpression(quint32 od, const QString &unit, bool toRaw, bool *isString) const
{
    QString expression;
    {
        QReadLocker locker(&m_dictLock);
        const auto it = m_odHash.constFind(od);
        if (it != m_odHash.constEnd()) {
            if (isString)
                *isString = it->dataType == QLatin1String("Visible String");
            // Unit "rpm" looks for "DEC rpm" when showing and "rpm DEC" when converting back.
            // Because either prefix or suffix is empty, the key's size must be the unit's plus
            // four.
            const QLatin1String prefix = toRaw ? QLatin1String("") : QLatin1String("DEC ");
            const QLatin1String suffix = toRaw ? QLatin1String(" DEC") : QLatin1String("");
            const QString *key = &unit;
            for (const QString &k : it->formulaKeys) {
                if (k.size() == unit.size() + 4 && k.startsWith(prefix) && k.endsWith(suffix)
                    && QStringView(k).mid(prefix.size(), unit.size()) == unit) {
                    key = &k;
                    break;
                }
            }
            // With no variant found the key is the unit itself.
            expression = it->formulaHash.value(*key);
        } else if (isString) {
            *isString = false;
        }
    }
    // A missing or empty formula falls back to the identity "N*1".
    return expression.isEmpty() ? QStringLiteral("N*1") : expression;
}

QString Global::formulaFailure(const QString &unit, const FormulaResult &result) const
{
    if (!result.missing.isEmpty()) {
        QStringList names;
        for (quint32 ref : result.missing) {
            // The missing object is named by its English object name, whatever the current
            // language.
            const QString name = getODInfo(ref).objectName;
            names << (name.isEmpty() ? odKeyText(ref) : QStringLiteral("%1 (%2)").arg(odKeyText(ref), name));
        }
        return tr("unit %1 needs the value of %2, which the drive has not given.").arg(unit, names.join(QLatin1String(", ")));
    }
    return tr("the formula of unit %1 does not evaluate: %2.").arg(unit, result.error);
}

ConvertedValue Global::displayText(quint32 od, const QString &unit, const QString &text) const
{
    ConvertedValue v;
    // DEC and String need no conversion and skip the thread cache.
    if (unit == QLatin1String("String") || unit == QLatin1String("DEC")) {
        v.ok = true;
        v.text = text;
        return v;
    }
    ThreadState &state = threadState();
    const quint64 generation = m_dictGeneration;
    // The generation check makes a reload refresh the cached expression even for the same object
    // and unit.
    if (!state.valid || state.od != od || state.generation != generation || state.unit != unit) {
        state.expression = formulaExpression(od, unit, false, &state.isString);
        state.od = od;
        state.unit = unit;
        state.generation = generation;
        state.valid = true;
    }
    const bool isString = state.isString;
    const QString &expression = state.expression;
    // A string object shows its text in every unit: "MARLO-S3 V1.00" is a
    // name, not the number 1.
    if (isString) {
        v.ok = true;
        v.text = text;
        return v;
    }
    // HEX and ASCII go through calculateFormula, whose null result marks a failure.
    if (isHexMode(unit) || unit == QLatin1String("ASCII")) {
        v.text = calculateFormula(od, unit, text);
        v.ok = !v.text.isNull();
        if (!v.ok)
            v.reason = tr("\"%1\" is not a whole number.").arg(text.left(40));
        return v;
    }
    double n = 0;
    if (!parseCDecimal(text, &n)) {
        v.reason = tr("\"%1\" is not a number.").arg(text.left(40));
        return v;
    }
    // Evaluated with decimals, so the shown text converts back to its own raw value.
    const FormulaResult r = evaluateFormula(expression, n, true);
    if (!r.ok) {
        v.reason = formulaFailure(unit, r);
        return v;
    }
    v.ok = true;
    v.text = formatDecimals(r.value, r.decimals);
    return v;
}

QString Global::getDisplayValue(quint32 od, const QString &unit, const QString &text) const
{
    const ConvertedValue v = displayText(od, unit, text);
    return v.ok ? v.text : QString();
}

QString Global::rangeReason(quint32 od, const QString &text, const QString &unit, qint64 min, qint64 max) const
{
    const QString type = getDataType(od);
    // DEC states the raw range, HEX the range as hex, ASCII the byte count.
    if (unit == QLatin1String("DEC"))
        return tr("%1 is out of range: %2 takes %3 to %4.").arg(text, type).arg(min).arg(max);
    if (isHexMode(unit))
        return tr("%1 is out of range: %2 takes %3 to %4 in HEX.").arg(text, type, hexOf(min), hexOf(max));
    if (unit == QLatin1String("ASCII"))
        return tr("\"%1\" is out of range: %2 takes %3 characters at most.").arg(text, type).arg(getBitLength(od) / 8);
    // In the text's unit where the ends of the range convert; an
    // decreasing formula turns them round.
    const ConvertedValue low = displayText(od, unit, QString::number(min));
    const ConvertedValue high = displayText(od, unit, QString::number(max));
    if (low.ok && high.ok) {
        // For N*-1, min -10 shows as "10" and max 10 as "-10", so the two are swapped and read
        // "-10 to 10".
        const bool swapped = low.text.toDouble() > high.text.toDouble();
        return tr("%1 %2 is out of range: %3 takes %4 to %5 %2.")
            .arg(text, unit, type, swapped ? high.text : low.text, swapped ? low.text : high.text);
    }
    // When either end does not convert, the range is given in raw values.
    return tr("%1 %2 is out of range: %3 takes %4 to %5 (raw).").arg(text, unit, type).arg(min).arg(max);
}

ConvertedValue Global::rawFromText(quint32 od, const QString &text, const QString &unit) const
{
    ConvertedValue v;
    const QString type = getDataType(od);
    qint64 min = 0, max = 0;
    // The object must exist and hold a numeric type before any text is parsed.
    if (!contains(od)) {
        v.reason = tr("object %1 is not in the parameter database.").arg(odKeyText(od));
        return v;
    }
    if (!valueRangeOfType(type, &min, &max)) {
        v.reason = tr("object %1 (%2) holds no number.").arg(odKeyText(od), type);
        return v;
    }
    // Trimmed for parsing; the untrimmed text is kept for ASCII and for error messages.
    const QString value = text.trimmed();
    qint64 raw = 0;
    if (unit == QLatin1String("DEC")) {
        bool tooLarge = false;
        // tooLarge separates a number out of range from text that is no number.
        if (!parseWholeDecimal(value, &raw, &tooLarge)) {
            if (tooLarge)
                v.reason = rangeReason(od, value, unit, min, max);
            else
                v.reason = tr("\"%1\" is not a whole number.").arg(text.left(40));
            return v;
        }
    } else if (isHexMode(unit)) {
        // Hex digits, optionally "0x" and a sign; spaces between digits are
        // allowed. HEX is the bit pattern: a signed type also takes the
        // patterns of its negative values ("FF" in an Integer8 is -1).
        QString digits = value;
        digits.remove(QLatin1Char(' '));
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative)
            digits.remove(0, 1);
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits.remove(0, 2);
        static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
        if (!hexDigits.match(digits).hasMatch()) {
            v.reason = tr("\"%1\" is not a hexadecimal number.").arg(text.left(40));
            return v;
        }
        // Leading zeros are dropped before the length check, so "0000000000000000FF" passes.
        // Fifteen hex digits are 60 bits and fit a qint64.
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        bool ok = digits.size() <= 15;
        const qint64 magnitude = ok ? digits.toLongLong(&ok, 16) : 0;
        // A signed type also takes patterns up to 2·max+1: a range of -128..127 accepts up to 255.
        const qint64 patternMax = min < 0 ? 2 * max + 1 : max;
        // A '-' negates the magnitude: "-80" gives -128, inside such a range. HEX returns here,
        // its range already checked.
        raw = negative ? -magnitude : magnitude;
        if (!ok || raw < min || raw > patternMax) {
            v.reason = rangeReason(od, value, unit, min, patternMax);
            return v;
        }
        v.ok = true;
        v.raw = raw;
        return v;
    } else if (unit == QLatin1String("ASCII")) {
        // Characters, the first in the low byte; spaces are characters here.
        // Latin-1, one byte each, as they are shown.
        for (QChar c : text) {
            // Each character must fit one byte.
            if (c.unicode() > 0xFF) {
                v.reason = tr("\"%1\" is not a Latin-1 character.").arg(c);
                return v;
            }
        }
        // A 32-bit type takes at most four characters.
        if (text.size() > getBitLength(od) / 8) {
            v.reason = rangeReason(od, text, unit, min, max);
            return v;
        }
        v.ok = true;
        v.raw = asciiTextToRaw(text);
        return v;
    } else if (unit == QLatin1String("String")) {
        v.reason = tr("unit String shows text; it does not convert to a number.");
        return v;
    } else {
        double n = 0;
        // Formula units parse text with parseUserNumber, not the strict parser used for stored
        // values.
        if (!parseUserNumber(value, &n)) {
            v.reason = tr("\"%1\" is not a number.").arg(text.left(40));
            return v;
        }
        // Uses the formula back to raw; decimals are not needed for a raw value.
        const FormulaResult r = evaluateFormula(formulaExpression(od, unit, true, nullptr), n, false);
        if (!r.ok) {
            v.reason = formulaFailure(unit, r);
            return v;
        }
        // When rounding to a whole raw value fails, the text is reported as out of range.
        if (!roundHalfUpChecked(r.value, &raw)) {
            v.reason = rangeReason(od, value, unit, min, max);
            return v;
        }
    }
    // Reached by DEC and formula units only; HEX and ASCII returned with their own checks.
    if (raw < min || raw > max) {
        v.reason = rangeReason(od, value, unit, min, max);
        return v;
    }
    v.ok = true;
    v.raw = raw;
    return v;
}

qint64 Global::textToRaw(quint32 od, const QString &text, const QString &unit, bool *ok) const
{
    const ConvertedValue v = rawFromText(od, text, unit);
    if (ok)
        *ok = v.ok;
    // 0 on failure; ok may be null.
    return v.ok ? v.raw : 0;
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
    // Types 2 and above use the CAN protocol, lower ones the serial one; the result is null until
    // one is registered.
    return type >= 2 ? m_canProtocol : m_serialProtocol;
}
