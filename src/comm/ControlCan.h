#pragma once

// The USB-CAN adapter interface the program drives for connection type 3
// ("chuangxinCAN"): open a device, clear, initialise and start its two CAN
// channels, read the board information, receive and transmit frames, close.
//
// This is the program's own adapter layer. On Linux it reaches the channels
// through Qt's CAN bus plug-ins: SocketCAN interfaces ("can0", "can1", ...)
// or Qt's "virtualcan" bus. Which one, and which interface each channel of a
// device uses, is set by environment variables:
//
//   MARLO_CONTROLCAN_BACKEND   "socketcan" (default) or "virtualcan"
//   MARLO_CONTROLCAN_CHANNELS  interface names of the channels, comma
//                              separated: device index d uses entries 2d
//                              and 2d+1 (default "can0,can1" for device 0,
//                              "can2,can3" for device 1, ...)
//
// Results: 1 is success, 0 failure; VCI_Receive and VCI_Transmit return the
// number of frames received or accepted. Every call is thread-safe: one
// thread may wait in VCI_Receive while another transmits on the same device.

#include <QString>
#include <QtGlobal>

using DWORD = quint32;
using BYTE = quint8;

// Device type of the two-channel USB-CAN adapter.
constexpr DWORD VCI_USBCAN2 = 4;

#pragma pack(push, 1)
// Channel initialisation. Timing0/Timing1 are the bus timing registers of the
// adapter's controller; only the pairs of the program's bit-rate table are
// known to this layer.
struct VCI_INIT_CONFIG
{
    DWORD AccCode;
    DWORD AccMask;
    DWORD Reserved;
    BYTE Filter;
    BYTE Timing0;
    BYTE Timing1;
    BYTE Mode;
};

// One CAN frame as the adapter passes it.
struct VCI_CAN_OBJ
{
    DWORD ID;
    DWORD TimeStamp;  // microseconds since the channel started (received frames)
    BYTE TimeFlag;    // 1 when TimeStamp is valid
    BYTE SendType;    // 0 normal transmission
    BYTE RemoteFlag;  // 1 remote frame
    BYTE ExternFlag;  // 1 extended (29-bit) identifier
    BYTE DataLen;
    BYTE Data[8];
    BYTE Reserved[3];
};

// What the adapter tells about itself.
struct VCI_BOARD_INFO
{
    quint16 HardwareVersion;
    quint16 FirmwareVersion;
    quint16 DriverVersion;
    quint16 InterfaceVersion;
    quint16 InterruptNumber;
    BYTE ChannelCount;
    char SerialNumber[20];
    char HardwareType[40];
    BYTE Reserved[9];
};
#pragma pack(pop)

static_assert(sizeof(VCI_INIT_CONFIG) == 16, "VCI_INIT_CONFIG is 16 bytes");
static_assert(sizeof(VCI_CAN_OBJ) == 24, "VCI_CAN_OBJ is 24 bytes");
static_assert(sizeof(VCI_BOARD_INFO) == 80, "VCI_BOARD_INFO is 80 bytes");

DWORD VCI_OpenDevice(DWORD deviceType, DWORD deviceIndex, DWORD reserved);
DWORD VCI_CloseDevice(DWORD deviceType, DWORD deviceIndex);
DWORD VCI_InitCAN(DWORD deviceType, DWORD deviceIndex, DWORD canIndex, const VCI_INIT_CONFIG *config);
DWORD VCI_ReadBoardInfo(DWORD deviceType, DWORD deviceIndex, VCI_BOARD_INFO *info);
DWORD VCI_ClearBuffer(DWORD deviceType, DWORD deviceIndex, DWORD canIndex);
DWORD VCI_StartCAN(DWORD deviceType, DWORD deviceIndex, DWORD canIndex);
// Sends up to length frames; returns how many were accepted for sending.
DWORD VCI_Transmit(DWORD deviceType, DWORD deviceIndex, DWORD canIndex, const VCI_CAN_OBJ *frames, DWORD length);
// Moves up to length received frames into frames. waitMs 0 returns at once;
// otherwise the call waits up to waitMs for the first frame (it returns as
// soon as one arrives, or when the device is closed).
DWORD VCI_Receive(DWORD deviceType, DWORD deviceIndex, DWORD canIndex, VCI_CAN_OBJ *frames, DWORD length, int waitMs);

namespace ControlCan {

// The bit-rate table: kbit/s -> Timing0/Timing1; false for an unlisted rate.
bool timingForBitRate(quint32 kbps, BYTE *timing0, BYTE *timing1);
// The reverse; 0 for an unknown pair.
quint32 bitRateForTiming(BYTE timing0, BYTE timing1);

// Frames a channel keeps until they are received; older ones are dropped
// beyond this (a channel that is started but never read must not grow
// without bound).
constexpr int kReceiveQueueLimit = 10000;

// The backend plug-in and interface of a channel as the environment sets them.
QString backendPlugin();
QString interfaceName(DWORD deviceIndex, DWORD canIndex);

// Why the last VCI_StartCAN failed: the channel's interface and the
// back-end's reason (e.g. "interface can1: No such device"); empty after a
// start that succeeded.
QString lastStartError();

} // namespace ControlCan
