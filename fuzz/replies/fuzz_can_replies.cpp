// The CANopen reply path through the real protocol object: CANopenProtocol
// whose frames go to a model drive, the drive's replies fed back through
// dealRecvData as the adapters do. The fuzz input decides, request by
// request, how the bus mangles the answers (lost, late, for another object,
// refusals naming no object, unfit commands, wrong toggles). Every value or
// refusal published must be one the model drive gave for that object; a
// write is published with the value written (the reply carries none).
#include "ReplyFuzzModel.h"
#include "comm/CANopenProtocol.h"

#include <cstdint>
#include <cstdio>

using namespace replyfuzz;

namespace {

struct Run
{
    Script *script = nullptr;
    ModelDrive drive;
    QList<QByteArray> history;
    int requests = 0;
};

Run *s_run = nullptr;
CANopenProtocol *s_protocol = nullptr;

bool send(const QByteArray &frame)
{
    Run &run = *s_run;
    ++run.requests;
    const QList<QByteArray> replies = mangle(frame, run.drive, *run.script, run.history);
    if (!qEnvironmentVariableIsEmpty("MARLO_FUZZ_LOG")) {
        std::fprintf(stderr, "request %s\n", frame.toHex(' ').constData());
        for (const QByteArray &r : replies)
            std::fprintf(stderr, "answer %s\n", r.toHex(' ').constData());
    }
    // In order, each a frame of its own, as the adapter's thread hands them over.
    for (const QByteArray &reply : replies)
        QMetaObject::invokeMethod(s_protocol, "dealRecvData", Qt::QueuedConnection, Q_ARG(QByteArray, reply));
    return true;
}

CANopenProtocol *protocol()
{
    static CANopenProtocol *p = [] {
        setUpOnce();
        s_protocol = CANopenProtocol::createWithSender([](const QByteArray &f) { return send(f); });
        runHere(s_protocol);
        QObject::connect(s_protocol, &CANopenProtocol::CANSignal, s_protocol,
                         [](uint od, uint data, const QByteArray &bytes, bool ok) {
                             checkPublished(od, data, bytes, ok, s_run->drive);
                         });
        Global *g = Global::getInstance();
        g->driverID = 1;
        g->connectionType = 3;
        g->connectState = 1;
        return s_protocol;
    }();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CANopenProtocol *p = protocol();
    Script script(data, size);
    Run run;
    run.script = &script;
    s_run = &run;
    startPolling(p, script.next32());
    playOut(p, script, run.requests, [] {});
    QCoreApplication::sendPostedEvents();
    s_run = nullptr;
    return 0;
}
