/*
 * Names the object numbers the simulated drive gives a meaning to, each packed as the 16-bit index
 * shifted left by 8 with the subindex in the low byte, so 0x606400 is index 0x6064, subindex 0.
 * Only compile-time constants are declared, so there is no state and no call order. A constant
 * whose trailing comment gives a second number names the first of a run of consecutive subindices
 * ending there.
 */
#pragma once

#include <QtGlobal>

// Object numbers ((index << 8) | subindex) the drive gives a meaning to.
namespace SimObjects {
constexpr quint32 DeviceType = 0x100000;
constexpr quint32 SoftwareVersion = 0x100A00;
constexpr quint32 StoreParameters = 0x101001;
// Unlike its neighbours this is a value, not an object number: it exceeds 0xFFFFFF, so it cannot
// be split into index and subindex.
constexpr quint32 StoreSignature = 0x65766173; // "save"
constexpr quint32 ProgramData = 0x1F5001;
constexpr quint32 ProgramControl = 0x1F5101;
constexpr quint32 ProgramCrc = 0x1F5601;

constexpr quint32 DioInPolarity = 0x201001;
constexpr quint32 DioInSimulation = 0x201002;
// Subindices 3 to 9 make seven input function objects.
constexpr quint32 DioInFunction1 = 0x201003; // ... 0x201009
constexpr quint32 DioInReal = 0x20100A;
constexpr quint32 DioInInternal = 0x20100B;
constexpr quint32 DioOutPolarity = 0x20100D;
constexpr quint32 DioOutSimulation = 0x20100E;
// Subindices 0x0F to 0x13 make five output function objects.
constexpr quint32 DioOutFunction1 = 0x20100F; // ... 0x201013
constexpr quint32 DioOutReal = 0x201014;

// Subindices 1 to 6 make six scope slots; the scope settings follow from subindex 7.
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
// Holds index 0x2610 with subindex 0; a history field is (0x2610 + entry) << 8 | subindex, so
// entry 2, subindex 3 is 0x261203.
constexpr quint32 ErrorHistoryFirst = 0x261000; // entries 0x2610 .. 0x2617, subindex 1 .. 8
constexpr quint32 WarningWord = 0x268000;

// Monitor values the drive keeps up to date.
constexpr quint32 DcBusVoltage = 0x270001;
constexpr quint32 DriveTemperature = 0x270002;
constexpr quint32 MotorTemperature = 0x270003;
constexpr quint32 PowerOnTime = 0x270004;  // minutes
constexpr quint32 RunTime = 0x270005;      // minutes enabled
constexpr quint32 DriveLoad = 0x270006;    // 0.1 %
constexpr quint32 MotorLoad = 0x270007;    // 0.1 %
constexpr quint32 DriveRatedCurrent = 0x2F8100; // A rms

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
constexpr quint32 PositionDemand = 0x606200;
constexpr quint32 SpeedDemand = 0x606B00;
constexpr quint32 TorqueDemand = 0x607400;
// Scaled in mA while DriveRatedCurrent is in A, so the motor's and the drive's rated currents must
// be converted before they are compared.
constexpr quint32 RatedCurrent = 0x607500;    // mA rms
constexpr quint32 EncoderIncrements = 0x608F01;
constexpr quint32 EncoderRevolutions = 0x608F02;
constexpr quint32 CurrentD = 0x60F608;
constexpr quint32 CurrentU = 0x60F609;
constexpr quint32 CurrentV = 0x60F60A;
// A raw 240 here stands for 24.0 V; VoltageD uses the same scale.
constexpr quint32 VoltageQ = 0x60F60B;        // 0.1 V
constexpr quint32 VoltageD = 0x60F60C;        // 0.1 V
constexpr quint32 FollowingError = 0x60F400;
constexpr quint32 PosLoopKp = 0x60FB01;       // 0.1 1/s
constexpr quint32 SpeedFeedForward = 0x60FB03; // 0.1 %
constexpr quint32 PolePairs = 0x641002;
constexpr quint32 BackEmfConstant = 0x641007; // 0.1 V/krpm
constexpr quint32 PhaseInductance = 0x64100C; // 0.01 mH
constexpr quint32 PhaseResistance = 0x64100D; // 0.1 Ohm
} // namespace SimObjects
