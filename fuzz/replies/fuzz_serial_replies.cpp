// The serial reply path through the real protocol object: RS232Protocol on
// a port whose far end is a model drive. The fuzz input decides, request by
// request, how the link mangles the drive's answers (lost, late, for another
// object, refusals naming no object, unfit commands, split, merged, stray
// bytes, broken checksums). Every value or refusal published must be one
// the model drive gave for that object.
#include "../../tests/serial/FakeSerialPort.h"
#include "ReplyFuzzModel.h"
#include "comm/RS232Protocol.h"
#include "comm/SerialFrame.h"

#include <cstdint>
#include <memory>

using namespace replyfuzz;

namespace {

QByteArray serialFrame(const QByteArray &sdo)
{
    QByteArray f(1, '\x01');
    f.append(sdo);
    f.append(static_cast<char>(SerialFrame::checksum(f)));
    return f;
}

struct Run
{
    Script *script = nullptr;
    ModelDrive drive;
    QList<QByteArray> history;
    QList<QByteArray> later; // chunks delivered one per quiet round
    int requests = 0;
};

Run *s_run = nullptr;
FakeSerialPort *s_port = nullptr;

// The drive end: one request in, the link's bytes out.
QByteArray answer(const QByteArray &written)
{
    Run &run = *s_run;
    ++run.requests;
    if (!qEnvironmentVariableIsEmpty("MARLO_FUZZ_LOG"))
        std::fprintf(stderr, "request %s\n", written.toHex(' ').constData());
    if (written.size() != SerialFrame::kLength)
        return {};
    const QList<QByteArray> replies = mangle(written.mid(1, 8), run.drive, *run.script, run.history);
    QByteArray bytes;
    for (const QByteArray &sdo : replies)
        bytes.append(serialFrame(sdo));
    if (!qEnvironmentVariableIsEmpty("MARLO_FUZZ_LOG"))
        std::fprintf(stderr, "answer %s\n", bytes.toHex(' ').constData());
    if (bytes.isEmpty())
        return {};
    const quint8 fault = run.script->next();
    switch (fault % 8) {
    case 5: { // split: the rest arrives with a later notification
        const int cut = 1 + fault / 8 % (bytes.size() - 1);
        run.later << bytes.mid(cut);
        return bytes.left(cut);
    }
    case 6: // a broken checksum
        bytes[9] = static_cast<char>(bytes.at(9) ^ 0x5A);
        return bytes;
    case 7: // stray bytes in front
        return QByteArray(1 + fault / 8 % 3, static_cast<char>(fault)) + bytes;
    default: { // each reply with a notification of its own
        for (int i = SerialFrame::kLength; i < bytes.size(); i += SerialFrame::kLength)
            run.later << bytes.mid(i, SerialFrame::kLength);
        return bytes.left(SerialFrame::kLength);
    }
    }
}

RS232Protocol *protocol()
{
    static RS232Protocol *p = [] {
        setUpOnce();
        RS232Protocol *created = RS232Protocol::createWithPort([] {
            s_port = new FakeSerialPort;
            s_port->answer = [](const QByteArray &w) { return answer(w); };
            return s_port;
        });
        runHere(created);
        QObject::connect(created, &RS232Protocol::rs232Signal, created,
                         [](uint od, uint data, const QByteArray &bytes, bool ok) {
                             checkPublished(od, data, bytes, ok, s_run->drive);
                         });
        Global::getInstance()->driverID = 1;
        return created;
    }();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RS232Protocol *p = protocol();
    Script script(data, size);
    Run run;
    run.script = &script;
    run.drive.echoWrites = true;
    s_run = &run;
    if (!p->openPort(QStringLiteral("model-drive"), 115200))
        std::abort();
    startPolling(p, script.next32());
    playOut(p, script, run.requests, [&run] {
        if (!run.later.isEmpty())
            s_port->inject(run.later.takeFirst());
    });
    p->closePort();
    QCoreApplication::sendPostedEvents();
    s_run = nullptr;
    return 0;
}
