#pragma once

// Shared pieces of the reply-path harnesses: a model drive that answers SDO
// requests (the eight bytes both links carry) with a few fixed objects, a
// fuzz script that decides per request how the link mangles the answer, and
// the check that every value or refusal the protocol publishes is one the
// model drive gave for that object.
//
// The script only ever replays the model's own replies (late, for another
// object, twice) or sends replies that cannot answer the request (object 0,
// unknown commands, wrong toggles): the drive never lies about a value, so
// any other value published is the protocol's fault.

#include "../../tests/dictionary/DictionaryFixture.h"
#include "comm/SdoFrame.h"
#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace replyfuzz {

constexpr quint32 kPosition = 0x606300;   // Integer32
constexpr quint32 kStatusword = 0x604100; // Unsigned16
constexpr quint32 kMode = 0x606000;       // Integer8
constexpr quint32 kDeviceName = 0x100800; // Visible String, two segments
constexpr quint32 kTorque = 0x607100;     // always refused
constexpr quint32 kTarget = 0x607A00;     // written by the harness
constexpr quint32 kTorqueAbort = 0x06020000;
constexpr quint32 kNeverGiven = 0x08000000; // an abort code the drive never gives for a real object

inline const QByteArray &deviceName()
{
    static const QByteArray text("DRIVE-NAME-1");
    return text;
}

// The fuzz input, read byte by byte; zeros once it is used up.
class Script
{
public:
    Script(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool exhausted() const { return m_pos >= m_size; }
    quint8 next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    quint32 next32()
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | next();
        return v;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The drive: true answers only.
class ModelDrive
{
public:
    QHash<quint32, quint32> values{{kPosition, 0x00012345}, {kStatusword, 0x0237}, {kMode, 3}, {kTarget, 0}};

    QByteArray answer(const QByteArray &request)
    {
        const quint8 cmd = SdoFrame::command(request);
        const quint32 od = SdoFrame::od(request);
        if (cmd == 0x60 || cmd == 0x70)
            return segment(cmd);
        m_uploading = false;
        if (od == kTorque)
            return SdoFrame::build(0x80, od, kTorqueAbort);
        if (cmd == 0x40 && od == kDeviceName) {
            m_uploading = true;
            m_pos = 0;
            m_lastSegment.clear();
            return SdoFrame::build(0x41, od, static_cast<quint32>(deviceName().size()));
        }
        if (cmd == 0x40) {
            const quint8 reply = od == kMode ? 0x4F : od == kStatusword ? 0x4B : 0x43;
            return SdoFrame::build(reply, od, values.value(od));
        }
        if ((cmd & 0xE0) == 0x20 && values.contains(od)) {
            values[od] = SdoFrame::data(request);
            return SdoFrame::build(0x60, od, echoWrites ? values.value(od) : 0);
        }
        return SdoFrame::build(0x80, od, 0x06090011);
    }

    bool echoWrites = false; // the serial write reply echoes the value; CANopen's carries none

private:
    QByteArray segment(quint8 cmd)
    {
        const int toggle = (cmd >> 4) & 1;
        if (!m_lastSegment.isEmpty() && ((quint8(m_lastSegment.at(0)) >> 4) & 1) == toggle)
            return m_lastSegment; // asked again after a lost reply
        if (!m_uploading)
            return SdoFrame::build(0x80, 0, 0x05040001); // no transfer: names no object
        const QByteArray part = deviceName().mid(m_pos, 7);
        m_pos += part.size();
        const bool last = m_pos >= deviceName().size();
        QByteArray f(8, '\0');
        f[0] = static_cast<char>((toggle << 4) | ((7 - part.size()) << 1) | (last ? 1 : 0));
        for (int i = 0; i < part.size(); ++i)
            f[1 + i] = part.at(i);
        if (last)
            m_uploading = false;
        m_lastSegment = f;
        return f;
    }

    bool m_uploading = false;
    int m_pos = 0;
    QByteArray m_lastSegment;
};

// What reaches the protocol for one request: the model's answer as the
// script mangles it (several replies, or none).
inline QList<QByteArray> mangle(const QByteArray &request, ModelDrive &drive, Script &script, QList<QByteArray> &history)
{
    const QByteArray truth = drive.answer(request);
    if (script.exhausted())
        return {}; // the run ends: the drive falls silent
    const quint8 cmd = SdoFrame::command(request);
    const quint32 od = SdoFrame::od(request);
    QList<QByteArray> out;
    const quint8 choice = script.next();
    switch (choice % 10) {
    case 4: // lost
        break;
    case 5: { // a true reply for another object first, then (maybe) this one
        static const quint32 others[] = {kPosition, kStatusword, kMode, kTorque, kDeviceName};
        const quint32 other = others[script.next() % 5];
        ModelDrive bystander = drive;
        if (other != od)
            out << bystander.answer(SdoFrame::build(0x40, other, 0));
        if (choice & 0x80)
            out << truth;
        break;
    }
    case 6: // a stale reply from earlier, then (maybe) this one
        if (!history.isEmpty())
            out << history.at(script.next() % history.size());
        if (choice & 0x80)
            out << truth;
        break;
    case 7: // a refusal that names another object or none
        out << SdoFrame::build(0x80, (choice & 0x40) ? 0 : (od ^ 0x000100), kNeverGiven);
        if (choice & 0x80)
            out << truth;
        break;
    case 8: { // a reply that cannot answer the request: unknown command,
              // segmented start for a number, an acknowledgement to a read.
              // (Segment-shaped frames stay out: one with made-up bytes may
              // fit a later segment request, and the drive never sends one.
              // Wrong toggles come from the stale replies above.)
        static const quint8 misfits[] = {0x44, 0x45, 0x48, 0x4C, 0x50, 0x41, 0x4D, 0x58, 0x60, 0xC0};
        quint8 bad = misfits[script.next() % 10];
        if ((cmd & 0xE0) == 0x20 && bad == 0x60)
            bad = 0x44; // an acknowledgement with a made-up value would answer a write
        if (bad == 0x41 && od == kDeviceName)
            bad = 0x45; // the string's own segmented start, with a made-up size
        out << SdoFrame::build(bad, od, script.next32());
        if (choice & 0x80)
            out << truth;
        break;
    }
    default:
        out << truth;
        break;
    }
    if (!truth.isEmpty()) {
        history << truth;
        if (history.size() > 16)
            history.removeFirst();
    }
    return out;
}

// Aborts the run when the protocol publishes what the drive never gave.
inline void checkPublished(uint od, uint data, const QByteArray &bytes, bool ok, const ModelDrive &drive)
{
    bool fine = false;
    if (!ok)
        fine = od == kTorque && data == kTorqueAbort;
    else if (od == kDeviceName)
        fine = bytes == deviceName();
    else if (od == kTarget)
        fine = data == drive.values.value(kTarget);
    else if (drive.values.contains(od))
        fine = data == drive.values.value(od);
    if (!fine) {
        std::fprintf(stderr, "published od %06X data %08X bytes \"%s\" ok %d: never given by the drive\n", od, data,
                     bytes.constData(), ok ? 1 : 0);
        std::abort();
    }
}

// The process-wide set-up: an application object, a small parameter
// database loaded into Global, no log output.
inline void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    if (qEnvironmentVariableIsEmpty("MARLO_FUZZ_LOG")) // the protocol's log, to study a crash
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.dat3"));
    using R = DictionaryFixture::Row;
    const QList<R> rows{
        R{"6063", "00", "实际位置", "Pos_Actual", "Integer32", "RO", "20", "[DEC]N"},
        R{"6041", "00", "状态字", "Statusword", "Unsigned16", "RO", "10", "[HEX]N"},
        R{"6060", "00", "运行模式", "Modes_Of_Operation", "Integer8", "RW", "08", "[DEC]N"},
        R{"1008", "00", "设备名称", "Device_Name", "Visible String", "RO", "08", "[String]N"},
        R{"6071", "00", "目标转矩", "Target_Torque", "Integer16", "RW", "10", "[DEC]N"},
        R{"607A", "00", "目标位置", "Target_Position", "Integer32", "RW", "20", "[DEC]N"},
    };
    if (!DictionaryFixture::write(path, rows)) {
        std::fprintf(stderr, "fuzz database not written\n");
        std::abort();
    }
    Global *g = Global::getInstance();
    g->setDatFilePath(path);
    if (!g->loadODDatabase()) {
        std::fprintf(stderr, "fuzz database not loaded\n");
        std::abort();
    }
}

// Moves a protocol from its worker thread to the harness's thread, so that
// each run is played out deterministically by processing events here.
inline void runHere(PollingProtocol *protocol)
{
    QThread *here = QThread::currentThread();
    QMetaObject::invokeMethod(protocol, [protocol, here] { protocol->moveToThread(here); }, Qt::BlockingQueuedConnection);
    protocol->shutdown();
    protocol->disableFrameSpacingForFuzzing();
}

// Polling state of one run: both lists, a pending write, normal polling.
inline void startPolling(PollingProtocol *protocol, quint32 writeValue)
{
    Global *g = Global::getInstance();
    {
        MySpinLockGuard guard(g->m_spinLock);
        g->commState = 0;
        g->m_formulaODList.clear();
        g->m_readODList = {kPosition, kDeviceName, kStatusword};
        g->m_readODList2 = {kMode, kTorque};
        g->m_writeODHash.clear();
        g->m_writeODHash.insert(kTarget, writeValue);
        g->readIndex = 0;
        g->readIndex2 = 0;
    }
    protocol->setReadListSelector(0);
    protocol->request(kPosition, 0x40, 0);
}

// Plays the run out: events are processed until the link is quiet; then, as
// the connection check would, the last request is sent again, until the
// script is used up.
template <typename Deliver>
void playOut(PollingProtocol *protocol, Script &script, int &requestsSeen, Deliver deliverLater)
{
    for (int rounds = 0; rounds < 4000; ++rounds) {
        const int before = requestsSeen;
        QCoreApplication::sendPostedEvents();
        deliverLater();
        QCoreApplication::sendPostedEvents();
        if (requestsSeen != before)
            continue;
        if (script.exhausted())
            return;
        protocol->resendLastRequest();
        if (requestsSeen == before)
            script.next(); // a resend that could not be written still uses up the script
    }
}

} // namespace replyfuzz
