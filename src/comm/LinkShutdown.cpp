/*
 * Closes every drive link in one call: the connection check is stopped and connectState set first,
 * then the serial port and the three CAN threads close.
 */
#include "LinkShutdown.h"

#include "CANThread.h"
#include "CanBusThread.h"
#include "RS232Protocol.h"
#include "dictionary/Global.h"

void closeAllLinks()
{
    Global *g = Global::getInstance();
    g->stopConnectCheck(); // no reconnect attempt while the links go
    g->connectState = 2;
    RS232Protocol::getInstance()->closePort();
    CANThread::getInstance()->close();
    PeakCanThread::getInstance()->close();
    SocketCanThread::getInstance()->close();
}
