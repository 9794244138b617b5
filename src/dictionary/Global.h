#pragma once

#include "DriveProtocol.h"
#include "FormulaEngine.h"
#include "MySpinLock.h"
#include "ODInfo.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QThreadStorage>
#include <atomic>

class QTimer;

// A value converted between the drive's raw form and a text in a unit.
struct ConvertedValue
{
    bool ok = false;
    QString text;  // the text shown (raw -> text)
    qint64 raw = 0; // the raw value (text -> raw)
    QString reason; // why it did not convert, a sentence for the user
};

// Sub-state of an oscilloscope upload from the drive.
enum class DriverScopeState { Idle = 0, ControlRead, Read40, Read60, Read70, ReadWrite };

// Process-wide holder of the object dictionary and of the drive request state.
//
// The dictionary side (this file's first half) is filled from the parameter
// database and may be read from any thread. The request side (polling lists,
// pending writes, connection watch) is shared between the GUI thread and the
// protocol threads and is only touched while m_spinLock is held.
class Global : public QObject
{
    Q_OBJECT
public:
    static Global *getInstance();

    // ---- Object dictionary ------------------------------------------------
    bool loadODDatabase();
    QString datFilePath() const;
    void setDatFilePath(const QString &path);

    bool contains(quint32 od) const;
    ODInfo getODInfo(quint32 od) const;
    QString getIndex(quint32 od) const;
    QString getSubIndex(quint32 od) const;
    QString getDataType(quint32 od) const;
    QString getAttribute(quint32 od) const;
    QString getDefaultUnit(quint32 od) const;
    QString getCurrentValue(quint32 od) const;
    QString getModbus(quint32 od) const;
    QStringList getUnitList(quint32 od) const;
    quint8 getWriteCmd(quint32 od) const;
    QString getODKey(quint32 od) const;
    QString getODName(quint32 od) const;
    QString getODComment(quint32 od) const;
    QString getSizeText(quint32 od) const;
    int getBitLength(quint32 od) const;
    bool isReadOnly(quint32 od) const;
    bool isVisibleString(quint32 od) const;
    QString getFormula(quint32 od, const QString &key) const;
    void setCurrentValue(quint32 od, const QString &text);
    quint32 getODByName(const QString &name) const;
    QString getAbortCodeText(quint32 code) const;
    QString getConnectStateText() const;

    QList<quint32> odList() const;
    QStringList odKeyList() const;
    QList<quint32> modbusODList() const;
    QList<quint32> formulaODListFull() const;

    // Conversions that depend on an object's definition.
    QString valueToString(quint32 od, quint32 raw, const QByteArray &bytes) const;
    QString decToHexString(quint32 od, const QString &decText) const;
    // The text of a raw decimal value in the display mode or formula named
    // by key; empty when it does not convert.
    QString calculateFormula(quint32 od, const QString &key, const QString &text) const;
    // The text shown for a raw decimal value in a unit, with the decimals
    // that convert back to the same raw value; empty when it does not
    // convert (displayText says why). A string object shows its text.
    QString getDisplayValue(quint32 od, const QString &unit, const QString &text) const;
    ConvertedValue displayText(quint32 od, const QString &unit, const QString &text) const;
    // Raw value of a text in a unit. Only numbers convert (C or locale
    // decimal form; hex digits in HEX, characters in ASCII), and only values
    // the object's data type holds; otherwise ok is false and reason says
    // why, naming the allowed range in the text's unit where that is it.
    ConvertedValue rawFromText(quint32 od, const QString &text, const QString &unit) const;
    qint64 textToRaw(quint32 od, const QString &text, const QString &unit, bool *ok = nullptr) const;

    static constexpr quint32 posActualOD = 0x606300;

    // ---- Request queue and connection watch ---------------------------------
    // Connection state: 0 not connected, 1 connected, 2 closed by the user.
    std::atomic<int> connectState{2};
    // 0 RS232, 1 RS485, 2 PEAK CAN, 3 ControlCAN, 4 SocketCAN / virtual CAN.
    std::atomic<int> connectionType{0};
    std::atomic<quint8> driverID{1};
    // 0 polling, 1 formula objects, 2 scope by PC, 3 scope upload, 4 firmware download.
    std::atomic<int> commState{1};
    std::atomic<DriverScopeState> driverScopeState{DriverScopeState::Idle};
    std::atomic<bool> replySeen{false};
    std::atomic<bool> lastReplyOk{true};
    std::atomic<bool> datChecked{false};
    std::atomic<bool> isDevMode{false};
    std::atomic<bool> manualDatSelected{false};

    // The drive's error words and masks, as the main window and the error
    // page see them. An error word reads kErrorStateUnread until its first reply.
    static constexpr int kErrorStateUnread = 0x0FFFFFFF;
    std::atomic<int> errorState1{kErrorStateUnread};
    std::atomic<int> errorState2{kErrorStateUnread};
    std::atomic<bool> hasError{false};
    std::atomic<int> errorMask1{0};
    std::atomic<int> errorMask2{0};

    int resendCount = 0;
    QTimer *connectTimer = nullptr;

    // Guarded by m_spinLock.
    QList<quint32> m_formulaODList;
    int formulaIndex = 0;
    QList<quint32> m_readODList;
    int readIndex = 0;
    QList<quint32> m_readODList2;
    int readIndex2 = 0;
    QList<quint32> m_readOnceODList;
    QHash<quint32, quint32> m_writeODHash;

    MySpinLock m_spinLock;

    // The protocol serving a connection type (0/1 serial, 2..4 CAN).
    void registerProtocol(bool forCan, DriveProtocol *protocol);
    DriveProtocol *protocolFor(int connectionType) const;
    DriveProtocol *currentProtocol() const { return protocolFor(connectionType); }

signals:
    void sigDisconnected();
    void sigDictionaryLoaded();
    // A write was refused before anything was sent: the object, the text the
    // user gave, and why (a sentence for the user, naming the allowed range
    // where that is the reason).
    void sigWriteRefused(uint od, QString text, QString reason);

public slots:
    // Queues a write of a value text in a unit. Returns false and emits
    // sigWriteRefused when nothing will be sent.
    bool insertWriteOD(uint od, QString strData, QString strUnit);
    void checkConnection();
    void resend();
    void startConnectCheck();
    void stopConnectCheck();
    void updateFormulaODValue();
    void reRead();

private:
    Global();
    void fillAbortCodes();
    struct ThreadState;
    ThreadState &threadState() const;
    FormulaEngine &formulaEngine() const;
    FormulaResult evaluateFormula(const QString &expression, double n, bool wantDecimals) const;
    QString formulaExpression(quint32 od, const QString &unit, bool toRaw, bool *isString) const;
    QString formulaFailure(const QString &unit, const FormulaResult &result) const;
    QString rangeReason(quint32 od, const QString &text, const QString &unit, qint64 min, qint64 max) const;

    // Dictionary, guarded by m_dictLock (read from protocol threads too).
    mutable QReadWriteLock m_dictLock;
    QString m_datFilePath = QStringLiteral("./marlo.dat3");
    QHash<quint32, ODInfo> m_odHash;
    QList<quint32> m_odList;
    QStringList m_odKeyList;
    QList<quint32> m_formulaODListFull;
    QList<quint32> m_modbusODList;
    QMap<quint32, QString> m_abortCodeMap;

    // Per thread: the formula engine and the last unit looked up.
    mutable QThreadStorage<ThreadState *> m_threadStates;
    // Counts dictionary loads, so a thread's last look-up knows when it is stale.
    std::atomic<quint64> m_dictGeneration{0};

    DriveProtocol *m_serialProtocol = nullptr;
    DriveProtocol *m_canProtocol = nullptr;
};
