#pragma once

#include <QtGlobal>

// Object numbers ((index << 8) | subindex) the drive gives a meaning to.
namespace SimObjects {
constexpr quint32 DeviceType = 0x100000;
constexpr quint32 SoftwareVersion = 0x100A00;
constexpr quint32 StoreParameters = 0x101001;
constexpr quint32 StoreSignature = 0x65766173; // "save"
constexpr quint32 ProgramData = 0x1F5001;
constexpr quint32 ProgramControl = 0x1F5101;
constexpr quint32 ProgramCrc = 0x1F5601;

constexpr quint32 DioInPolarity = 0x201001;
constexpr quint32 DioInSimulation = 0x201002;
constexpr quint32 DioInFunction1 = 0x201003; // ... 0x201009
constexpr quint32 DioInReal = 0x20100A;
constexpr quint32 DioInInternal = 0x20100B;
constexpr quint32 DioOutPolarity = 0x20100D;
constexpr quint32 DioOutSimulation = 0x20100E;
constexpr quint32 DioOutFunction1 = 0x20100F; // ... 0x201013
constexpr quint32 DioOutReal = 0x201014;

constexpr quint32 ScopeSlot1 = 0x230001; // ... 0x230006
constexpr quint32 ScopeControl = 0x230007;
constexpr quint32 ScopeSampleTime = 0x230008;
constexpr quint32 ScopeOffset = 0x230009;
constexpr quint32 ScopeSamples = 0x23000A;
constexpr quint32 ScopeTriggerMode = 0x23000B;
constexpr quint32 ScopeTriggerSource = 0x23000C;
constexpr quint32 ScopeTriggerLevel = 0x23000D;
constexpr quint32 ScopeTriggerMask = 0x23000E;
constexpr quint32 ScopeBuffer = 0x230010;

constexpr quint32 ErrorWord1 = 0x260100;
constexpr quint32 ErrorWord2 = 0x260200;
constexpr quint32 ErrorMask1 = 0x260501;
constexpr quint32 ErrorMask2 = 0x260504;
constexpr quint32 ErrorHistoryFirst = 0x261000; // entries 0x2610 .. 0x2617, subindex 1 .. 8
constexpr quint32 WarningWord = 0x268000;

constexpr quint32 SaveControl = 0x2FF001;  // 1 save, 10 restore defaults
constexpr quint32 SaveMotor = 0x2FF003;    // 1 save
constexpr quint32 Reboot = 0x2FFF00;       // 0xAA55 restart, 0x55AA bootloader

// The simulator's own control object (manufacturer area): raise fault N
// (1..32), clear all faults, set the warning word.
constexpr quint32 RaiseFault = 0x5FF001;
constexpr quint32 ClearFaults = 0x5FF002;
constexpr quint32 Warning = 0x5FF003;

constexpr quint32 ControlWord = 0x604000;
constexpr quint32 StatusWord = 0x604100;
constexpr quint32 ModeOfOperation = 0x606000;
constexpr quint32 ModeDisplay = 0x606100;
constexpr quint32 PositionActualInternal = 0x606300;
constexpr quint32 PositionActual = 0x606400;
constexpr quint32 VelocityActual = 0x606C00;
constexpr quint32 TargetTorque = 0x607100;
constexpr quint32 TorqueActual = 0x607700;
constexpr quint32 CurrentActual = 0x607800;
constexpr quint32 TargetPosition = 0x607A00;
constexpr quint32 ProfileVelocity = 0x608100;
constexpr quint32 ProfileAcceleration = 0x608300;
constexpr quint32 ProfileDeceleration = 0x608400;
constexpr quint32 TargetVelocity = 0x60FF00;
} // namespace SimObjects
