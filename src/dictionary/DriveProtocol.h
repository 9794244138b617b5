#pragma once

#include <QtGlobal>

// What the request queue of Global needs from a drive protocol (serial or
// CANopen). A protocol registers itself with Global for the connection types
// it serves; Global then drives it by the polling and resend rules.
class DriveProtocol
{
public:
    virtual ~DriveProtocol() = default;

    // Sends one request at once and remembers it as the last request.
    virtual void request(quint32 od, quint8 cmd, qint32 data) = 0;
    // Sends the last request again, unchanged.
    virtual void resendLastRequest() = 0;
    // Forgets bytes received and not yet consumed.
    virtual void clearReceiveBuffer() = 0;
    // 0: the main polling list is read next, 1: the second list.
    virtual void setReadListSelector(int selector) = 0;
};
