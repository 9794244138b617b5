#!/usr/bin/python3
"""Generates the installation data of MarloServo3 from one description.

Writes, relative to the repository root:
  data/db/marlo.sql          parameter database of the RV1X2 drives
  data/db/marlo_RV1X5.sql    parameter database of the RV1X5 drives
  data/sys/<Table>.ini       object lists of the parameter tables
  data/sys/Oscilloscope.ini  objects offered as scope channels and triggers
  data/sys/DigitIOSettings_CN.ini, data/sys/DigitIOSettings_EN.ini

The .sql files are plain text for the sqlite3 shell; the build turns them into
marlo.dat3 and marlo_RV1X5.dat3.  data/sys/sys.ini and data/changelog/ are kept
by hand.  Run from anywhere, then commit the regenerated files:
  scripts/gen-data.py
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# --------------------------------------------------------------------------
# Data types: Size column = bit length as two hexadecimal digits (the same
# text the CDO/DCF files carry after the object number, e.g. 64100C10).
# --------------------------------------------------------------------------
U8, U16, U32 = "Unsigned8", "Unsigned16", "Unsigned32"
I8, I16, I32 = "Integer8", "Integer16", "Integer32"
VS = "Visible String"
SIZE = {U8: "08", I8: "08", U16: "10", I16: "10", U32: "20", I32: "20", VS: "08"}
BITS = {U8: 8, I8: 8, U16: 16, I16: 16, U32: 32, I32: 32, VS: 0}


def lines(*items):
    return "\n".join(items)


# --------------------------------------------------------------------------
# Unit formulas.  Each line is "[KEY]expression"; the first line decides the
# default unit.  References to other objects are "[IIIIIISS]": six hex digits
# of the object number followed by its bit length.
# --------------------------------------------------------------------------
ENC_INC = "[608F0120]"     # encoder increments per ...
ENC_REV = "[608F0220]"     # ... motor revolutions
F_HEX = lines("[HEX]N", "[DEC]N")
F_DEC = lines("[DEC]N", "[HEX]N")
F_DEC1 = "[DEC]N"
F_STR = "[String]N"
F_ASCII = lines("[ASCII]N", "[HEX]N", "[DEC]N")
F_MAP = "[HEX]N"
F_POS = lines("[inc]N",
              f"[DEC rev]N*{ENC_REV}/{ENC_INC}",
              f"[rev DEC]N*{ENC_INC}/{ENC_REV}")
F_VEL = lines(f"[DEC rpm]N*60*{ENC_REV}/{ENC_INC}",
              f"[rpm DEC]N*{ENC_INC}/(60*{ENC_REV})",
              f"[DEC rps]N*{ENC_REV}/{ENC_INC}",
              f"[rps DEC]N*{ENC_INC}/{ENC_REV}")
F_ACC = lines(f"[DEC rps/s]N*{ENC_REV}/{ENC_INC}",
              f"[rps/s DEC]N*{ENC_INC}/{ENC_REV}",
              f"[DEC rpm/s]N*60*{ENC_REV}/{ENC_INC}",
              f"[rpm/s DEC]N*{ENC_INC}/(60*{ENC_REV})")
F_RPMV = lines(f"[DEC rpm/V]N*60*{ENC_REV}/{ENC_INC}",
               f"[rpm/V DEC]N*{ENC_INC}/(60*{ENC_REV})")
F_TRQ = lines("[DEC %]N/10", "[% DEC]N*10",
              "[DEC Nm]N*[60760020]/1000000", "[Nm DEC]N*1000000/[60760020]")
F_CURPM = lines("[DEC %]N/10", "[% DEC]N*10",
                "[DEC Arms]N*[60750020]/1000000", "[Arms DEC]N*1000000/[60750020]")
F_IRMS = lines("[DEC Arms]N/1000", "[Arms DEC]N*1000",
               "[DEC Ap]N*sqrt(2)/1000", "[Ap DEC]N*1000/sqrt(2)")
F_PM = lines("[DEC %]N/10", "[% DEC]N*10")
F_PCT = "[%]N"
F_PCTV = lines("[DEC %/V]N/10", "[%/V DEC]N*10")
F_V01 = lines("[DEC V]N/10", "[V DEC]N*10")
F_MV = lines("[DEC V]N/1000", "[V DEC]N*1000")
F_TEMP = lines("[DEC °C]N/10", "[°C DEC]N*10")
F_MS = "[ms]N"
F_MS01 = lines("[DEC ms]N/10", "[ms DEC]N*10")
F_S = "[s]N"
F_S01 = lines("[DEC s]N/10", "[s DEC]N*10")
F_MIN = lines("[min]N", "[DEC h]N/60", "[h DEC]N*60")
F_HZ = "[Hz]N"
F_KHZ = "[kHz]N"
F_FREQ = lines("[DEC kHz]N/1000", "[kHz DEC]N*1000")
F_RPM = "[rpm]N"
F_W = "[W]N"
F_OHM01 = lines("[DEC Ohm]N/10", "[Ohm DEC]N*10")
F_MH = lines("[DEC mH]N/100", "[mH DEC]N*100")
F_KT = lines("[DEC Nm/A]N/1000", "[Nm/A DEC]N*1000")
F_KE = lines("[DEC V/krpm]N/10", "[V/krpm DEC]N*10")
F_INERTIA = lines("[DEC kgcm2]N/100", "[kgcm2 DEC]N*100")
F_ANGLE = lines("[DEC deg]N*360/65536", "[deg DEC]N*65536/360")
F_KP = lines("[DEC 1/s]N/10", "[1/s DEC]N*10")
F_SAMPLE = lines("[DEC]N", "[DEC us]N*62.5", "[us DEC]N/62.5")


# --------------------------------------------------------------------------
# Drive models.  Everything that differs between the two databases is here.
# --------------------------------------------------------------------------
class Model:
    def __init__(self, **kw):
        self.__dict__.update(kw)


RV1X2 = Model(
    key="RV1X2",
    out="marlo.sql",
    title="RV1X2 (24-80 V DC supply, up to 20 A peak)",
    sw_example="MARLO-RV1X2 V1.05",
    hw_example="HW-RV1X2 REV C",
    product_code="0x32315652 (shown as ASCII: RV12)",
    product_code_ch="0x32315652(按ASCII显示为RV12)",
    drive_types="0x12: RV1X2, 0x13: RV1X2-H (high current)",
    # currents in 1 mA
    f_cur=lines("[DEC Ap]N/1000", "[Ap DEC]N*1000",
                "[DEC Arms]N/1000/sqrt(2)", "[Arms DEC]N*1000*sqrt(2)"),
    cur_unit_en="1 mA (peak value)", cur_unit_ch="1 mA(峰值)",
    peak_en="20 A", peak_ch="20 A",
    # bus voltage in 0.1 V
    f_bus=F_V01, bus_unit_en="0.1 V", bus_unit_ch="0.1 V",
    ov_en="Range 20.0-95.0 V, default 90.0 V", ov_ch="范围20.0-95.0 V,默认90.0 V",
    uv_en="Range 12.0-60.0 V, default 18.0 V", uv_ch="范围12.0-60.0 V,默认18.0 V",
    regen_en="Default 85.0 V", regen_ch="默认85.0 V",
    pwm_en="8, 10, 16 or 20 kHz, default 16 kHz", pwm_ch="8、10、16或20 kHz,默认16 kHz",
    enc_en="Default 131072 (17-bit single-turn absolute encoder)",
    enc_ch="默认131072(17位单圈绝对值编码器)",
    missing=set(),
)

RV1X5 = Model(
    key="RV1X5",
    out="marlo_RV1X5.sql",
    title="RV1X5 (220 V AC supply, up to 60 A peak)",
    sw_example="MARLO-RV1X5 V2.01",
    hw_example="HW-RV1X5 REV A",
    product_code="0x35315652 (shown as ASCII: RV15)",
    product_code_ch="0x35315652(按ASCII显示为RV15)",
    drive_types="0x15: RV1X5-0400, 0x16: RV1X5-0750, 0x17: RV1X5-1500",
    # currents in 10 mA
    f_cur=lines("[DEC Ap]N/100", "[Ap DEC]N*100",
                "[DEC Arms]N/100/sqrt(2)", "[Arms DEC]N*100*sqrt(2)"),
    cur_unit_en="10 mA (peak value)", cur_unit_ch="10 mA(峰值)",
    peak_en="60 A", peak_ch="60 A",
    # bus voltage in 1 V
    f_bus="[V]N", bus_unit_en="1 V", bus_unit_ch="1 V",
    ov_en="Range 350-420 V, default 400 V", ov_ch="范围350-420 V,默认400 V",
    uv_en="Range 150-250 V, default 200 V", uv_ch="范围150-250 V,默认200 V",
    regen_en="Default 380 V", regen_ch="默认380 V",
    pwm_en="8 or 16 kHz, default 8 kHz", pwm_ch="8或16 kHz,默认8 kHz",
    enc_en="Default 8388608 (23-bit multi-turn absolute encoder)",
    enc_ch="默认8388608(23位多圈绝对值编码器)",
    missing={0x27000C, 0x27000D},   # no logic supply monitor, no raw input readback
)


class Obj:
    def __init__(self, index, sub, ch, en, dtype, attr, formula, cch, cen, modbus=None):
        self.index, self.sub = index, sub
        self.ch, self.en = ch, en
        self.dtype, self.attr = dtype, attr
        self.formula = formula
        self.cch, self.cen = cch, cen
        self.modbus = modbus          # None: assigned below, "N": none

    @property
    def od(self):
        return (self.index << 8) | self.sub


# --------------------------------------------------------------------------
# Error, warning and I/O texts
# --------------------------------------------------------------------------
# Each line "bit:text(remark)"; the error pages show the text before "(".
ERROR1 = [
    ("扩展错误(详见错误状态字2)", "Extended error(details in Error_State2)"),
    ("编码器ABZ信号错误(断线或干扰)", "Encoder ABZ signal error(broken wire or noise)"),
    ("编码器UVW信号错误(霍尔状态非法)", "Encoder UVW signal error(illegal hall state)"),
    ("编码器计数错误(零位脉冲间计数丢失)", "Encoder count error(counts lost between index pulses)"),
    ("过流(硬件检测,不可屏蔽)", "Over current(hardware detection, cannot be masked)"),
    ("母线过压(不可屏蔽)", "DC bus over voltage(cannot be masked)"),
    ("母线欠压(低于2200.03设定值)", "DC bus under voltage(below limit 2200.03)"),
    ("功率模块过温(不可屏蔽)", "Power stage over temperature(cannot be masked)"),
    ("电机过温(超过6410.10设定值)", "Motor over temperature(above limit 6410.10)"),
    ("跟随误差过大(参见6065和6066)", "Following error too large(see 6065 and 6066)"),
    ("功率级故障(短路或驱动电源故障,不可屏蔽)", "Power stage fault(short circuit or gate supply, cannot be masked)"),
    ("电机过载(I2t)", "Motor overload(I2t)"),
    ("驱动器过载(I2t)", "Drive overload(I2t)"),
    ("电机缺相", "Motor phase loss"),
    ("逻辑电源故障", "Logic supply fault"),
    ("参数校验错误(EEPROM数据无效,已载入默认值)", "Parameter checksum error(EEPROM data invalid, defaults loaded)"),
]
ERROR2 = [
    ("超速(实际速度超过6080的110%)", "Over speed(actual speed above 110% of 6080)"),
    ("超出软件限位", "Software position limit exceeded"),
    ("脉冲输入频率过高", "Pulse input frequency too high"),
    ("CAN心跳或节点保护丢失", "CAN heartbeat or node guarding lost"),
    ("RS485通信超时(参见2100.08)", "RS485 communication timeout(see 2100.08)"),
    ("自整定失败", "Auto tuning failed"),
    ("抱闸电路故障", "Brake circuit fault"),
    ("编码器电池电压低(绝对值编码器)", "Encoder battery low(absolute encoder)"),
    ("绝对值编码器通信错误", "Absolute encoder communication error"),
    ("电机堵转", "Motor stall(locked rotor)"),
    ("回零失败(超时2090.02)", "Homing failed(timeout 2090.02)"),
    ("模拟量输入超范围", "Analog input out of range"),
    ("安全扭矩关断(STO)动作", "Safe torque off active"),
    ("制动电阻过载", "Regenerative resistor overload"),
    ("电机参数无效(请检查电机设置)", "Motor parameters invalid(check motor settings)"),
    ("固件与硬件不匹配", "Firmware and hardware do not match"),
]
WARNINGS = [
    ("驱动器温度高(超过85°C)", "Drive temperature high(above 85 °C)"),
    ("电机温度高", "Motor temperature high"),
    ("母线电压高", "DC bus voltage high"),
    ("母线电压低", "DC bus voltage low"),
    ("电机负载率超过80%", "Motor load above 80%"),
    ("驱动器负载率超过80%", "Drive load above 80%"),
    ("制动电阻负载高", "Regenerative resistor load high"),
    ("编码器电池电压偏低", "Encoder battery weak"),
    ("正限位开关动作", "Positive limit switch active"),
    ("负限位开关动作", "Negative limit switch active"),
    ("到达软件限位", "Software position limit reached"),
    ("参数已修改但未保存", "Parameters changed but not saved"),
    ("CAN总线错误被动", "CAN bus error passive"),
]


def bit_lines(table, lang):
    return "\n".join(f"{i}:{t[lang]}" for i, t in enumerate(table))


# Functions of the digital inputs and outputs.  Bits 12-15 hold a group:
# values below 0x5000 combine freely, values of groups 8 and 9 only within
# their own group (binary selection of a DIN position or speed).
DIN_FUNCS = [
    ("驱动器使能", "Drive enable", 0x0001),
    ("故障复位", "Fault reset", 0x0002),
    ("正限位开关", "Positive limit switch", 0x0004),
    ("负限位开关", "Negative limit switch", 0x0008),
    ("原点开关", "Home switch", 0x0010),
    ("快速停止", "Quick stop", 0x0020),
    ("增益切换", "Gain switch", 0x0040),
    ("脉冲禁止", "Pulse inhibit", 0x0080),
    ("零速钳位", "Zero speed clamp", 0x0100),
    ("启动回零", "Start homing", 0x0200),
    ("模拟量方向取反", "Analog direction reverse", 0x0400),
    ("DIN位置启动", "DIN position start", 0x0800),
    ("清除位置偏差", "Clear position deviation", 0x1000),
    ("电子齿轮切换", "Electronic gear select", 0x2000),
    ("运行模式切换", "Operation mode switch", 0x4000),
    ("DIN位置选择0", "DIN position select 0", 0x8001),
    ("DIN位置选择1", "DIN position select 1", 0x8002),
    ("DIN位置选择2", "DIN position select 2", 0x8004),
    ("DIN速度选择0", "DIN speed select 0", 0x9001),
    ("DIN速度选择1", "DIN speed select 1", 0x9002),
    ("DIN速度选择2", "DIN speed select 2", 0x9004),
]
DOUT_FUNCS = [
    ("驱动器准备好", "Drive ready", 0x0001),
    ("故障", "Fault", 0x0002),
    ("定位完成", "In position", 0x0004),
    ("抱闸释放", "Brake release", 0x0008),
    ("回零完成", "Home found", 0x0010),
    ("零速", "Zero speed", 0x0020),
    ("速度到达", "Speed reached", 0x0040),
    ("转矩限制中", "Torque limit active", 0x0080),
    ("已使能", "Drive enabled", 0x0100),
    ("警告", "Warning", 0x0200),
    ("跟随误差超限", "Following error exceeded", 0x0400),
    ("位置比较输出", "Position compare", 0x0800),
    ("通信控制输出", "Output set by communication", 0x1000),
]


def func_list(funcs, lang):
    col = 0 if lang == "ch" else 1
    return ", ".join(f"0x{f[2]:04X} {f[col]}" for f in funcs)


MODES_EN = ["-4:Pulse train Control", "-3:Speed Control(immediate, no ramp)",
            "1:Position Control(profile position)", "3:Speed Control(profile velocity)",
            "4:Torque Control(profile torque)", "6:Homing mode",
            "7:Interpolation mode", "8:CSP", "9:CSV", "10:CST"]
MODES_CH = ["-4:脉冲控制", "-3:速度控制(立即速度,无加减速)",
            "1:位置控制(轮廓位置)", "3:速度控制(轮廓速度)",
            "4:转矩控制(轮廓转矩)", "6:回零模式",
            "7:插补模式", "8:CSP", "9:CSV", "10:CST"]


# --------------------------------------------------------------------------
# The object dictionary
# --------------------------------------------------------------------------
def build(m):
    objs = []

    def o(index, sub, ch, en, dtype, attr, formula, cch, cen, modbus=None):
        objs.append(Obj(index, sub, ch, en, dtype, attr, formula, cch, cen, modbus))

    def entries(index, ch, en, count, modbus="N"):
        o(index, 0x00, ch, en, U8, "RO", F_DEC,
          f"最高子索引,{count}", f"Highest subindex, {count}", modbus)

    cur, cu_en, cu_ch = m.f_cur, m.cur_unit_en, m.cur_unit_ch

    # ---------------- CiA 301 communication objects ----------------
    o(0x1000, 0, "设备类型", "Device_Type", U32, "RO", F_HEX,
      "CiA 402伺服驱动器:0x00020192", "CiA 402 servo drive: 0x00020192", "N")
    o(0x1001, 0, "错误寄存器", "Error_Register", U8, "RO", F_HEX,
      "位0通用错误,位1电流,位2电压,位3温度,位4通信,位7厂家自定义",
      "Bit 0 generic error, bit 1 current, bit 2 voltage, bit 3 temperature, "
      "bit 4 communication, bit 7 manufacturer specific", "N")
    o(0x1005, 0, "SYNC的COB-ID", "COB_ID_SYNC", U32, "RW", F_HEX,
      "同步报文标识符,默认0x80", "Identifier of the SYNC message, default 0x80", "N")
    o(0x1008, 0, "设备名称", "Device_Name", VS, "RO", F_STR,
      f"驱动器型号名称,例如MARLO-{m.key}", f"Model name of the drive, e.g. MARLO-{m.key}", "N")
    o(0x1009, 0, "硬件版本", "Hardware_Version", VS, "RO", F_STR,
      f"硬件版本文本,例如{m.hw_example}", f"Hardware version text, e.g. {m.hw_example}", "N")
    o(0x100A, 0, "软件版本", "Software_Version", VS, "RO", F_STR,
      f"固件版本文本,例如{m.sw_example}。上位机根据此文本选择参数数据库",
      f"Firmware version text, e.g. {m.sw_example}. "
      "The tool chooses its parameter database by this text", "N")
    o(0x100C, 0, "节点保护时间", "Guard_Time", U16, "RW", F_MS,
      "节点保护周期,单位ms,0为关闭", "Node guarding period in ms, 0 = off", "N")
    o(0x100D, 0, "寿命因子", "Life_Time_Factor", U8, "RW", F_DEC,
      "节点保护超时 = 保护时间 x 寿命因子", "Guarding time-out = Guard_Time x Life_Time_Factor", "N")
    entries(0x1010, "保存参数条目数", "Store_Param_Entries", 1)
    o(0x1010, 1, "保存所有参数", "Store_All_Parameters", U32, "RW", F_HEX,
      "写入0x65766173(\"save\")将全部参数保存到EEPROM;读出1表示支持命令保存",
      "Write 0x65766173 (\"save\") to store all parameters in EEPROM; "
      "reads 1 (saving on command supported)", "N")
    entries(0x1011, "恢复参数条目数", "Restore_Param_Entries", 1)
    o(0x1011, 1, "恢复默认参数", "Restore_Default_Parameters", U32, "RW", F_HEX,
      "写入0x64616F6C(\"load\")在下次上电时恢复出厂参数",
      "Write 0x64616F6C (\"load\") to restore factory parameters at the next power-up", "N")
    o(0x1014, 0, "紧急报文COB-ID", "COB_ID_EMCY", U32, "RW", F_HEX,
      "紧急报文标识符,默认0x80+节点号", "Identifier of the emergency message, default 0x80 + node ID", "N")
    o(0x1017, 0, "生产者心跳时间", "Producer_Heartbeat", U16, "RW", F_MS,
      "心跳报文周期,单位ms,0为关闭", "Heartbeat period in ms, 0 = off", "N")
    entries(0x1018, "标识对象条目数", "Identity_Entries", 4)
    o(0x1018, 1, "厂商ID", "Vendor_ID", U32, "RO", F_HEX,
      "CiA分配的厂商代码", "Vendor code assigned by CiA", "N")
    o(0x1018, 2, "产品代码", "Product_Code", U32, "RO", F_ASCII,
      f"产品代码{m.product_code_ch}", f"Product code {m.product_code}", "N")
    o(0x1018, 3, "修订号", "Revision_Number", U32, "RO", F_HEX,
      "高16位主版本,低16位次版本", "High word major revision, low word minor revision", "N")
    o(0x1018, 4, "序列号", "Serial_Number", U32, "RO", F_DEC,
      "出厂序列号", "Serial number set in production", "N")

    # PDO communication and mapping parameters
    for n in range(1, 9):
        i = n - 1
        cob = f"0x{0x200 + 0x100 * i:03X}+节点号" if n <= 4 else "0x80000000(关闭)"
        cob_en = f"0x{0x200 + 0x100 * i:03X} + node ID" if n <= 4 else "0x80000000 (disabled)"
        entries(0x1400 + i, f"RPDO{n}通信参数条目数", f"RPDO{n}_Entries", 2)
        o(0x1400 + i, 1, f"RPDO{n}的COB-ID", f"RPDO{n}_COB_ID", U32, "RW", F_HEX,
          f"位31=1关闭该PDO,位0-10为CAN标识符。默认{cob}",
          f"Bit 31 = 1 disables the PDO, bits 0-10 are the CAN identifier. Default {cob_en}", "N")
        o(0x1400 + i, 2, f"RPDO{n}传输类型", f"RPDO{n}_Trans_Type", U8, "RW", F_DEC,
          "0-240:下一个SYNC时生效;254/255:立即生效。默认255",
          "0-240: taken over at the next SYNC; 254/255: taken over at once. Default 255", "N")
    rpdo_default = {1: ("6040 控制字, 6060 运行模式", "6040 Control_Word, 6060 Operation_Mode"),
                    2: ("607A 目标位置", "607A Target_Position"),
                    3: ("60FF 目标速度", "60FF Target_Speed"),
                    4: ("6071 目标转矩", "6071 Target_Torque")}
    tpdo_default = {1: ("6041 状态字, 6061 运行模式显示", "6041 Status_Word, 6061 Operation_Mode_Display"),
                    2: ("6064 实际位置, 606C 实际速度", "6064 Pos_Actual_User, 606C Speed_Real"),
                    3: ("6077 实际转矩, 6078 q轴电流", "6077 Torque_Actual, 6078 I_q"),
                    4: ("2601 错误状态字1, 2602 错误状态字2", "2601 Error_State1, 2602 Error_State2")}
    for n in range(1, 9):
        i = n - 1
        dch, den = rpdo_default.get(n, ("无", "none"))
        o(0x1600 + i, 0, f"RPDO{n}映射数量", f"RPDO{n}_Map_Count", U8, "RW", F_DEC,
          f"已映射对象个数0-8,修改映射前先写0。默认映射:{dch}",
          f"Number of mapped objects 0-8; write 0 before changing the entries. Default mapping: {den}", "N")
        for k in range(1, 9):
            o(0x1600 + i, k, f"RPDO{n}映射{k}", f"RPDO{n}_Map_{k}", U32, "RW", F_MAP,
              "映射对象:索引(位16-31)、子索引(位8-15)、位长度(位0-7),例如0x60400010",
              "Mapped object: index (bits 16-31), subindex (bits 8-15), bit length (bits 0-7), "
              "e.g. 0x60400010", "N")
    for n in range(1, 9):
        i = n - 1
        cob = f"0x{0x180 + 0x100 * i:03X}+节点号" if n <= 4 else "0xC0000000(关闭)"
        cob_en = f"0x{0x180 + 0x100 * i:03X} + node ID" if n <= 4 else "0xC0000000 (disabled)"
        entries(0x1800 + i, f"TPDO{n}通信参数条目数", f"TPDO{n}_Entries", 5)
        o(0x1800 + i, 1, f"TPDO{n}的COB-ID", f"TPDO{n}_COB_ID", U32, "RW", F_HEX,
          f"位31=1关闭该PDO,位30=1不允许远程帧,位0-10为CAN标识符。默认{cob}",
          f"Bit 31 = 1 disables the PDO, bit 30 = 1 no RTR, bits 0-10 are the CAN identifier. "
          f"Default {cob_en}", "N")
        o(0x1800 + i, 2, f"TPDO{n}传输类型", f"TPDO{n}_Trans_Type", U8, "RW", F_DEC,
          "0:同步非周期;1-240:每n个SYNC发送;254/255:事件触发。默认255",
          "0: synchronous acyclic; 1-240: sent every n-th SYNC; 254/255: event driven. Default 255", "N")
        o(0x1800 + i, 3, f"TPDO{n}禁止时间", f"TPDO{n}_Inhibit_Time", U16, "RW", F_MS01,
          "两次发送的最小间隔,单位100 us", "Minimum time between two transmissions, unit 100 us", "N")
        o(0x1800 + i, 5, f"TPDO{n}事件定时器", f"TPDO{n}_Event_Timer", U16, "RW", F_MS,
          "事件触发方式下的周期发送时间,单位ms,0为关闭",
          "Cyclic transmission period for event-driven types in ms, 0 = off", "N")
    for n in range(1, 9):
        i = n - 1
        dch, den = tpdo_default.get(n, ("无", "none"))
        o(0x1A00 + i, 0, f"TPDO{n}映射数量", f"TPDO{n}_Map_Count", U8, "RW", F_DEC,
          f"已映射对象个数0-8,修改映射前先写0。默认映射:{dch}",
          f"Number of mapped objects 0-8; write 0 before changing the entries. Default mapping: {den}", "N")
        for k in range(1, 9):
            o(0x1A00 + i, k, f"TPDO{n}映射{k}", f"TPDO{n}_Map_{k}", U32, "RW", F_MAP,
              "映射对象:索引(位16-31)、子索引(位8-15)、位长度(位0-7),例如0x60410010",
              "Mapped object: index (bits 16-31), subindex (bits 8-15), bit length (bits 0-7), "
              "e.g. 0x60410010", "N")

    # Program download
    entries(0x1F50, "程序数据条目数", "Program_Data_Entries", 1)
    o(0x1F50, 1, "程序数据", "Program_Data", U32, "WO", F_HEX,
      "固件映像,仅在引导程序中通过分段下载写入", "Firmware image, written by segmented download "
      "while the bootloader runs", "N")
    entries(0x1F51, "程序控制条目数", "Program_Control_Entries", 1)
    o(0x1F51, 1, "程序控制", "Program_Control", U8, "RW", F_DEC,
      "0:停止程序(进入引导程序);1:启动程序;3:擦除程序",
      "0: stop program (enter bootloader); 1: start program; 3: erase program", "N")
    entries(0x1F56, "程序标识条目数", "Program_Software_ID_Entries", 1)
    o(0x1F56, 1, "程序软件标识", "Program_Software_ID", U32, "RO", F_HEX,
      "应用固件的CRC-32校验值", "CRC-32 of the application firmware", "N")

    # ---------------- Manufacturer objects ----------------
    # Digital inputs and outputs
    entries(0x2010, "数字IO条目数", "DIO_Entries", 0x14, None)
    o(0x2010, 0x01, "输入极性", "Din_Polarity", U16, "RW", F_HEX,
      "位n-1对应输入n:0常开(高有效),1取反", "Bit n-1 belongs to input n: 0 normal, 1 inverted")
    o(0x2010, 0x02, "输入仿真", "Din_Simulate", U16, "RW", F_HEX,
      "位n-1=1时输入n被强制为有效(调试用,不保存)",
      "Bit n-1 = 1 forces input n active (for commissioning, not stored)")
    for n in range(1, 8):
        o(0x2010, 0x02 + n, f"输入{n}功能", f"Din{n}_Function", U16, "RW", F_HEX,
          f"数字输入{n}的功能,多个功能码相加:{func_list(DIN_FUNCS, 'ch')}",
          f"Functions of digital input {n}, sum of function codes: {func_list(DIN_FUNCS, 'en')}")
    o(0x2010, 0x0A, "输入实际状态", "Din_Real", U16, "ROM", F_HEX,
      "端子电平,位n-1对应输入n", "Terminal levels, bit n-1 belongs to input n")
    o(0x2010, 0x0B, "输入内部状态", "Din_Internal", U16, "ROM", F_HEX,
      "经过极性和仿真处理后的输入状态", "Input states after polarity and simulation")
    o(0x2010, 0x0C, "输入滤波时间", "Din_Filter", U16, "RW", F_MS01,
      "数字输入滤波时间,单位0.1 ms,默认2.0 ms", "Digital input filter time, unit 0.1 ms, default 2.0 ms")
    o(0x2010, 0x0D, "输出极性", "Dout_Polarity", U16, "RW", F_HEX,
      "位n-1对应输出n:0常开,1取反", "Bit n-1 belongs to output n: 0 normal, 1 inverted")
    o(0x2010, 0x0E, "输出仿真", "Dout_Simulate", U16, "RW", F_HEX,
      "位n-1=1时输出n被强制接通(调试用,不保存)",
      "Bit n-1 = 1 forces output n on (for commissioning, not stored)")
    for n in range(1, 6):
        o(0x2010, 0x0E + n, f"输出{n}功能", f"Dout{n}_Function", U16, "RW", F_HEX,
          f"数字输出{n}的功能,多个功能码相加:{func_list(DOUT_FUNCS, 'ch')}",
          f"Functions of digital output {n}, sum of function codes: {func_list(DOUT_FUNCS, 'en')}")
    o(0x2010, 0x14, "输出实际状态", "Dout_Real", U16, "ROM", F_HEX,
      "输出端子状态,位n-1对应输出n", "Output terminal states, bit n-1 belongs to output n")

    # Analog inputs
    entries(0x2020, "模拟量条目数", "Analog_Entries", 0x0E, None)
    for n, base in ((1, 0x01), (2, 0x05)):
        o(0x2020, base, f"模拟量{n}电压", f"AIN{n}_Voltage", I16, "ROM", F_MV,
          f"模拟输入{n}经偏置和死区处理后的电压,单位mV,范围-10 V到+10 V",
          f"Voltage of analog input {n} after offset and dead band, unit mV, range -10 V to +10 V")
        o(0x2020, base + 1, f"模拟量{n}偏置", f"AIN{n}_Offset", I16, "RW", F_MV,
          "零点偏置,单位mV", "Zero offset, unit mV")
        o(0x2020, base + 2, f"模拟量{n}滤波", f"AIN{n}_Filter", U16, "RW", F_MS01,
          "一阶低通滤波时间常数,单位0.1 ms", "First-order low-pass time constant, unit 0.1 ms")
        o(0x2020, base + 3, f"模拟量{n}死区", f"AIN{n}_Deadband", U16, "RW", F_MV,
          "绝对值小于死区的电压视为0,单位mV", "Voltages below the dead band count as 0, unit mV")
    o(0x2020, 0x09, "模拟速度来源", "Analog_Speed_Source", U8, "RW", F_DEC,
      "0:关闭;1:模拟量1;2:模拟量2", "0: off; 1: AIN1; 2: AIN2")
    o(0x2020, 0x0A, "模拟速度系数", "Analog_Speed_Factor", I32, "RW", F_RPMV,
      "每伏对应的速度指令", "Speed command per volt")
    o(0x2020, 0x0B, "模拟转矩来源", "Analog_Torque_Source", U8, "RW", F_DEC,
      "0:关闭;1:模拟量1;2:模拟量2", "0: off; 1: AIN1; 2: AIN2")
    o(0x2020, 0x0C, "模拟转矩系数", "Analog_Torque_Factor", I16, "RW", F_PCTV,
      "每伏对应的转矩指令,单位0.1%额定转矩/V", "Torque command per volt, unit 0.1% of rated torque per volt")
    o(0x2020, 0x0D, "转矩模式速度限制", "Torque_Mode_Speed_Limit", U32, "RW", F_VEL,
      "模拟转矩模式下的最大速度", "Maximum speed in analog torque mode")
    o(0x2020, 0x0E, "模拟量1零点校准", "AIN1_Zero_Calibrate", U8, "RW", F_DEC,
      "写1自动测量偏置并写入2020.02,完成后读出0",
      "Write 1 to measure the offset into 2020.02; reads 0 when done")

    # Pulse train input
    entries(0x2030, "脉冲模式条目数", "Pulse_Entries", 0x0A, None)
    o(0x2030, 0x01, "脉冲输入方式", "Pulse_Mode", U8, "RW", F_DEC,
      "0:脉冲+方向;1:正反向脉冲(CW/CCW);2:A/B正交(4倍频)",
      "0: pulse and direction; 1: CW/CCW pulses; 2: A/B quadrature (x4)")
    o(0x2030, 0x02, "电子齿轮分子", "Gear_Numerator", U32, "RW", F_DEC,
      "电机增量 = 脉冲数 x 分子 / 分母,默认1", "Motor increments = pulses x numerator / denominator, default 1")
    o(0x2030, 0x03, "电子齿轮分母", "Gear_Denominator", U32, "RW", F_DEC,
      "电子齿轮分母,不能为0,默认1", "Electronic gear denominator, must not be 0, default 1")
    o(0x2030, 0x04, "脉冲滤波等级", "Pulse_Filter", U8, "RW", F_DEC,
      "0-15,数值越大滤波越强,默认3", "0-15, higher values filter more, default 3")
    o(0x2030, 0x05, "接收脉冲计数", "Pulse_Count", I32, "ROM", F_DEC,
      "上电后累计接收的脉冲数", "Pulses received since power-up")
    o(0x2030, 0x06, "脉冲输入频率", "Pulse_Frequency", I32, "ROM", F_FREQ,
      "当前脉冲输入频率,单位Hz", "Present pulse input frequency, unit Hz")
    o(0x2030, 0x07, "电子齿轮分子2", "Gear_Numerator2", U32, "RW", F_DEC,
      "输入功能\"电子齿轮切换\"有效时使用的分子", "Numerator used while the input function "
      "\"Electronic gear select\" is active")
    o(0x2030, 0x08, "脉冲方向取反", "Pulse_Direction", U8, "RW", F_DEC,
      "0:正常;1:方向取反", "0: normal; 1: direction inverted")
    o(0x2030, 0x09, "编码器分频输出方式", "Pulse_Out_Mode", U8, "RW", F_DEC,
      "0:关闭;1:A/B输出;2:脉冲+方向输出", "0: off; 1: A/B output; 2: pulse and direction output")
    o(0x2030, 0x0A, "分频输出线数", "Pulse_Out_Lines", U16, "RW", F_DEC,
      "电机每转输出的脉冲线数,默认2500", "Output lines per motor revolution, default 2500")

    # I/O mode and start-up behaviour
    entries(0x2040, "IO模式条目数", "IO_Mode_Entries", 4, None)
    o(0x2040, 0x01, "上电运行模式", "Power_On_Mode", I8, "RW", F_DEC,
      "上电后写入6060的运行模式,编码同6060,默认-4",
      "Operation mode written to 6060 at power-up, codes as 6060, default -4")
    o(0x2040, 0x02, "上电自动使能", "Power_On_Enable", U8, "RW", F_DEC,
      "0:不使能;1:上电后自动使能", "0: off; 1: enable the drive at power-up")
    o(0x2040, 0x03, "控制源", "Control_Source", U8, "RW", F_DEC,
      "0:IO端子;1:CAN;2:RS485(Modbus)", "0: I/O terminals; 1: CAN; 2: RS485 (Modbus)")
    o(0x2040, 0x04, "限位开关动作方式", "Limit_Switch_Mode", U8, "RW", F_DEC,
      "0:快速停止;1:报错停机;2:忽略", "0: quick stop; 1: stop with fault; 2: ignore")

    # DIN position mode
    entries(0x2050, "DIN位置条目数", "DIN_Pos_Entries", 0x0A, None)
    for n in range(8):
        o(0x2050, 0x01 + n, f"DIN位置{n}", f"DIN_Pos{n}", I32, "RW", F_POS,
          f"由位置选择输入编码{n}选中的目标位置", f"Target position selected by code {n} of the position select inputs")
    o(0x2050, 0x09, "DIN位置速度", "DIN_Pos_Speed", U32, "RW", F_VEL,
      "DIN位置模式的运行速度", "Travel speed of the DIN position mode")
    o(0x2050, 0x0A, "DIN位置类型", "DIN_Pos_Type", U8, "RW", F_DEC,
      "0:绝对位置;1:相对位置", "0: absolute; 1: relative")

    # DIN velocity mode
    entries(0x2060, "DIN速度条目数", "DIN_Speed_Entries", 8, None)
    for n in range(8):
        o(0x2060, 0x01 + n, f"DIN速度{n}", f"DIN_Speed{n}", I32, "RW", F_VEL,
          f"由速度选择输入编码{n}选中的速度", f"Speed selected by code {n} of the speed select inputs")

    # Auto reverse
    entries(0x2070, "往复运动条目数", "AutoRev_Entries", 7, None)
    o(0x2070, 0x01, "往复运动使能", "AutoRev_Enable", U8, "RW", F_DEC,
      "0:关闭;1:在位置A和B之间往复运行", "0: off; 1: move back and forth between positions A and B")
    o(0x2070, 0x02, "往复位置A", "AutoRev_Pos_A", I32, "RW", F_POS, "往复运动的第一个位置", "First end position")
    o(0x2070, 0x03, "往复位置B", "AutoRev_Pos_B", I32, "RW", F_POS, "往复运动的第二个位置", "Second end position")
    o(0x2070, 0x04, "往复速度", "AutoRev_Speed", U32, "RW", F_VEL, "往复运行速度", "Travel speed")
    o(0x2070, 0x05, "往复停留时间", "AutoRev_Dwell", U16, "RW", F_MS,
      "到达端点后的停留时间,单位ms", "Dwell time at each end, unit ms")
    o(0x2070, 0x06, "往复次数", "AutoRev_Cycles", U16, "RW", F_DEC,
      "往复次数,0为无限次", "Number of cycles, 0 = endless")
    o(0x2070, 0x07, "已完成往复次数", "AutoRev_Count", U16, "RO", F_DEC,
      "本次启动后已完成的往复次数", "Cycles completed since the start")

    # Auto tuning
    entries(0x2080, "自整定条目数", "Tune_Entries", 8, None)
    o(0x2080, 0x01, "自整定方式", "Tune_Mode", U8, "RW", F_DEC,
      "0:关闭;1:惯量辨识;2:惯量辨识并自动设置增益",
      "0: off; 1: inertia identification; 2: inertia identification and automatic gains")
    o(0x2080, 0x02, "刚性等级", "Tune_Rigidity", U8, "RW", F_DEC,
      "1-31,数值越大响应越快,默认12", "1-31, higher values give a stiffer, faster response, default 12")
    o(0x2080, 0x03, "负载惯量比", "Inertia_Ratio", U16, "RW", F_PCT,
      "负载惯量与电机惯量之比,单位%", "Load inertia relative to rotor inertia, unit %")
    o(0x2080, 0x04, "自整定行程", "Tune_Travel", I32, "RW", F_POS,
      "惯量辨识时允许的最大行程", "Largest travel allowed during identification")
    o(0x2080, 0x05, "自整定速度", "Tune_Speed", U32, "RW", F_VEL,
      "惯量辨识时的最高速度", "Highest speed during identification")
    o(0x2080, 0x06, "启动自整定", "Tune_Start", U8, "RW", F_DEC,
      "写1启动,驱动器需处于使能状态", "Write 1 to start; the drive must be enabled")
    o(0x2080, 0x07, "自整定状态", "Tune_Status", U8, "RO", F_DEC,
      "0:空闲;1:运行中;2:完成;3:失败", "0: idle; 1: running; 2: finished; 3: failed")
    o(0x2080, 0x08, "负载类型", "Tune_Load_Type", U8, "RW", F_DEC,
      "0:刚性负载;1:皮带等柔性负载", "0: rigid load; 1: belt or other flexible load")

    # Homing (manufacturer part)
    entries(0x2090, "回零扩展条目数", "Home_Entries", 4, None)
    o(0x2090, 0x01, "回零电流限制", "Home_Current_Limit", U16, "RW", cur,
      f"机械限位回零方式下判定到达的电流,单位{cu_ch}",
      f"Current that marks the hard stop in hard-stop homing methods, unit {cu_en}")
    o(0x2090, 0x02, "回零超时", "Home_Timeout", U16, "RW", F_S01,
      "回零最长时间,单位0.1 s,0为不限制", "Longest homing time, unit 0.1 s, 0 = no limit")
    o(0x2090, 0x03, "回零状态", "Home_Status", U8, "RO", F_HEX,
      "位0回零中,位1回零完成,位2回零失败", "Bit 0 homing, bit 1 home found, bit 2 homing failed")
    o(0x2090, 0x04, "堵转判定时间", "Home_Stall_Time", U16, "RW", F_MS,
      "电流达到限制并持续该时间后视为到达机械限位,单位ms",
      "Time at the current limit that counts as reaching the hard stop, unit ms")

    # CAN and serial settings
    entries(0x2100, "通信设置条目数", "Comm_Entries", 8, None)
    o(0x2100, 0x01, "CAN节点号", "CAN_Node_ID", U8, "RW", F_DEC,
      "1-127,保存并重启后生效,默认1", "1-127, active after saving and restart, default 1")
    o(0x2100, 0x02, "CAN波特率", "CAN_Baudrate", U8, "RW", F_DEC,
      "0:1000k;1:800k;2:500k;3:250k;4:125k;5:50k,默认0",
      "0: 1000k; 1: 800k; 2: 500k; 3: 250k; 4: 125k; 5: 50k, default 0")
    o(0x2100, 0x03, "CAN自动启动", "CAN_Auto_Start", U8, "RW", F_DEC,
      "1:上电后自动进入NMT运行状态", "1: enter NMT operational at power-up")
    o(0x2100, 0x04, "RS232波特率", "RS232_Baudrate", U8, "RW", F_DEC,
      "0:9600;1:19200;2:38400;3:57600;4:115200,默认4",
      "0: 9600; 1: 19200; 2: 38400; 3: 57600; 4: 115200, default 4")
    o(0x2100, 0x05, "RS485波特率", "RS485_Baudrate", U8, "RW", F_DEC,
      "0:9600;1:19200;2:38400;3:57600;4:115200,默认4",
      "0: 9600; 1: 19200; 2: 38400; 3: 57600; 4: 115200, default 4")
    o(0x2100, 0x06, "RS485站号", "RS485_Node_ID", U8, "RW", F_DEC,
      "RS485和Modbus站号,1-127,默认1", "Station number for RS485 and Modbus, 1-127, default 1")
    o(0x2100, 0x07, "Modbus使能", "Modbus_Enable", U8, "RW", F_DEC,
      "0:RS485使用驱动器串行协议;1:Modbus RTU", "0: RS485 carries the drive's serial protocol; 1: Modbus RTU")
    o(0x2100, 0x08, "通信超时", "Comm_Timeout", U16, "RW", F_MS,
      "控制源为通信时,超过此时间无报文则报错,单位ms,0为关闭",
      "Fault when the controlling master is silent this long, unit ms, 0 = off")

    # Driver configuration
    entries(0x2200, "驱动器配置条目数", "Config_Entries", 0x0E, None)
    o(0x2200, 0x01, "PWM频率", "PWM_Frequency", U8, "RW", F_KHZ,
      f"功率级开关频率:{m.pwm_ch}", f"Switching frequency of the power stage: {m.pwm_en}")
    o(0x2200, 0x02, "过压保护值", "DC_Bus_OV_Limit", U16, "RW", m.f_bus,
      f"母线过压报警阈值,单位{m.bus_unit_ch}。{m.ov_ch}",
      f"DC bus over-voltage threshold, unit {m.bus_unit_en}. {m.ov_en}")
    o(0x2200, 0x03, "欠压保护值", "DC_Bus_UV_Limit", U16, "RW", m.f_bus,
      f"母线欠压报警阈值,单位{m.bus_unit_ch}。{m.uv_ch}",
      f"DC bus under-voltage threshold, unit {m.bus_unit_en}. {m.uv_en}")
    o(0x2200, 0x04, "制动电阻阻值", "Regen_Resistor", U16, "RW", F_OHM01,
      "外接制动电阻阻值,单位0.1 Ohm", "Resistance of the external regenerative resistor, unit 0.1 Ohm")
    o(0x2200, 0x05, "制动电阻功率", "Regen_Power", U16, "RW", F_W,
      "制动电阻额定功率,单位W,0为不使用", "Rated power of the regenerative resistor in W, 0 = none")
    o(0x2200, 0x06, "制动开启电压", "Regen_On_Voltage", U16, "RW", m.f_bus,
      f"母线电压超过此值时接通制动电阻,单位{m.bus_unit_ch}。{m.regen_ch}",
      f"Bus voltage that switches the regenerative resistor on, unit {m.bus_unit_en}. {m.regen_en}")
    o(0x2200, 0x07, "抱闸吸合延时", "Brake_On_Delay", U16, "RW", F_MS,
      "使能后延时释放抱闸,单位ms", "Delay from enable to brake release, unit ms")
    o(0x2200, 0x08, "抱闸断开延时", "Brake_Off_Delay", U16, "RW", F_MS,
      "抱闸闭合后延时断开使能,单位ms", "Delay from brake engage to disable, unit ms")
    o(0x2200, 0x09, "风扇控制", "Fan_Mode", U8, "RW", F_DEC,
      "0:温度控制;1:常开", "0: temperature controlled; 1: always on")
    o(0x2200, 0x0A, "电机方向取反", "Direction_Invert", U8, "RW", F_DEC,
      "0:正常;1:电机旋转方向取反", "0: normal; 1: motor direction inverted")
    o(0x2200, 0x0B, "过载报警等级", "Overload_Level", U16, "RW", F_PM,
      "I2t负载率超过此值报警,单位0.1%", "I2t load that raises the overload fault, unit 0.1%")
    o(0x2200, 0x0C, "零速窗口", "Zero_Speed_Window", U16, "RW", F_RPM,
      "输出\"零速\"的速度阈值,单位rpm", "Speed below which the output \"Zero speed\" is on, unit rpm")
    o(0x2200, 0x0D, "定位完成输出方式", "In_Position_Mode", U8, "RW", F_DEC,
      "0:位置误差小于窗口;1:且指令已完成", "0: error inside the window; 1: and the command has finished")
    o(0x2200, 0x0E, "上电报警复位", "Power_On_Reset", U8, "RW", F_DEC,
      "1:上电时自动清除可复位的报警", "1: clear resettable faults at power-up")

    # Oscilloscope sampled by the drive
    entries(0x2300, "示波器条目数", "Scope_Entries", 0x10)
    for n in range(1, 5):
        o(0x2300, n, f"示波器通道{n}", f"Scope_CH{n}", U32, "RW", F_HEX,
          f"通道{n}采样对象(16位及以下):索引、子索引、位长度,0为关闭",
          f"Sampled object of channel {n} (16 bits or less): index, subindex, bit length; 0 = off", "N")
    o(0x2300, 0x05, "示波器32位通道A", "Scope_CH12_32bit", U32, "RW", F_HEX,
      "通道1或2的32位采样对象:索引、子索引、位长度", "32-bit sampled object of channel 1 or 2: "
      "index, subindex, bit length", "N")
    o(0x2300, 0x06, "示波器32位通道B", "Scope_CH34_32bit", U32, "RW", F_HEX,
      "通道3或4的32位采样对象:索引、子索引、位长度", "32-bit sampled object of channel 3 or 4: "
      "index, subindex, bit length", "N")
    o(0x2300, 0x07, "示波器控制", "Scope_Control", U8, "RW", F_DEC,
      "写1开始一次采样;采样完成后读出0", "Write 1 to start a recording; reads 0 when it is complete", "N")
    o(0x2300, 0x08, "示波器采样周期", "Scope_Sample_Time", U16, "RW", F_SAMPLE,
      "采样周期,单位62.5 us", "Sample period, unit 62.5 us", "N")
    o(0x2300, 0x09, "示波器触发偏移", "Scope_Trigger_Offset", I16, "RW", F_DEC,
      "触发点前记录的采样点数(负值为触发后延迟)", "Samples recorded before the trigger "
      "(negative: delay after the trigger)", "N")
    o(0x2300, 0x0A, "示波器采样点数", "Scope_Samples", U16, "RW", F_DEC,
      "每次记录的采样点数", "Samples per recording", "N")
    o(0x2300, 0x0B, "示波器触发方式", "Scope_Trigger_Mode", U8, "RW", F_DEC,
      "位0:1上升沿,0下降沿;位1:1无符号比较;位2:使用掩码;位3:双边沿",
      "Bit 0: 1 rising, 0 falling edge; bit 1: 1 unsigned comparison; bit 2: use mask; bit 3: both edges", "N")
    o(0x2300, 0x0C, "示波器触发源", "Scope_Trigger_Source", U32, "RW", F_HEX,
      "触发对象:索引、子索引、位长度,0为无触发", "Trigger object: index, subindex, bit length; 0 = free running", "N")
    o(0x2300, 0x0D, "示波器触发电平", "Scope_Trigger_Level", I32, "RW", F_DEC,
      "触发电平,触发对象的原始值", "Trigger level as a raw value of the trigger object", "N")
    o(0x2300, 0x0E, "示波器触发掩码", "Scope_Trigger_Mask", U32, "RW", F_HEX,
      "比较前与触发对象值相与的掩码", "Mask and-ed with the trigger object before the comparison", "N")
    o(0x2300, 0x0F, "示波器缓存大小", "Scope_Buffer_Size", U16, "RO", F_DEC,
      "采样缓存字节数", "Size of the sample buffer in bytes", "N")
    o(0x2300, 0x10, "示波器数据", "Scope_Data", VS, "RO", F_STR,
      "采样数据,以分段上传方式读取", "Recorded samples, read by segmented upload", "N")

    # Errors and warnings
    o(0x2601, 0, "错误状态字1", "Error_State1", U16, "ROM", F_HEX,
      bit_lines(ERROR1, 0), bit_lines(ERROR1, 1))
    o(0x2602, 0, "错误状态字2", "Error_State2", U16, "ROM", F_HEX,
      bit_lines(ERROR2, 0), bit_lines(ERROR2, 1))
    entries(0x2605, "错误屏蔽条目数", "Error_Mask_Entries", 4, None)
    o(0x2605, 1, "错误屏蔽字1", "Error_Mask1", U16, "RW", F_HEX,
      bit_lines(ERROR1, 0), bit_lines(ERROR1, 1))
    o(0x2605, 2, "错误1停机方式", "Error1_Stop_Mode", U8, "RW", F_DEC,
      "错误状态字1报错时:0自由停车;1快速停止后断使能",
      "Reaction to Error_State1: 0 coast; 1 quick stop, then disable")
    o(0x2605, 3, "错误2停机方式", "Error2_Stop_Mode", U8, "RW", F_DEC,
      "错误状态字2报错时:0自由停车;1快速停止后断使能",
      "Reaction to Error_State2: 0 coast; 1 quick stop, then disable")
    o(0x2605, 4, "错误屏蔽字2", "Error_Mask2", U16, "RW", F_HEX,
      bit_lines(ERROR2, 0), bit_lines(ERROR2, 1))
    hist = [  # subindex, ch, en, type, formula, comment ch, comment en
        (1, "错误代码", "Code", U16, F_HEX, "错误代码(同603F)", "Error code (as 603F)"),
        (2, "母线电压", "DC_Voltage", U16, m.f_bus, f"报错时的母线电压,单位{m.bus_unit_ch}",
         f"DC bus voltage at the fault, unit {m.bus_unit_en}"),
        (3, "速度", "Speed", I16, F_RPM, "报错时的电机速度,单位rpm", "Motor speed at the fault, unit rpm"),
        (4, "电流", "Current", I16, cur, f"报错时的q轴电流,单位{cu_ch}", f"q-axis current at the fault, unit {cu_en}"),
        (5, "温度", "Temperature", I16, F_TEMP, "报错时的驱动器温度,单位0.1°C",
         "Drive temperature at the fault, unit 0.1 °C"),
        (6, "运行模式", "Operation_Mode", U8, F_DEC1, "报错时的运行模式(255表示-1)",
         "Operation mode at the fault (255 stands for -1)"),
        (7, "时间", "Time", U32, F_MIN, "报错时的累计上电时间,单位min",
         "Power-on time at the fault, unit min"),
        (8, "PWM状态", "PWM_State", U8, F_HEX, "报错时的PWM状态:位0使能,位1饱和,位2制动",
         "PWM state at the fault: bit 0 enabled, bit 1 saturated, bit 2 braking"),
    ]
    for e in range(8):
        entries(0x2610 + e, f"历史错误{e + 1}条目数", f"Err_History{e + 1}_Entries", 8, None)
        for sub, ch, en, dt, f, cch, cen in hist:
            o(0x2610 + e, sub, f"历史错误{e + 1}{ch}", f"Err_History{e + 1}_{en}", dt, "RO", f,
              f"第{e + 1}条错误记录:{cch}", f"Error record {e + 1}: {cen}")
    o(0x2620, 0, "清除历史错误", "Error_History_Clear", U8, "RW", F_DEC,
      "写1清除全部历史错误记录", "Write 1 to clear the error history")
    o(0x2680, 0, "警告字", "Warning_Word", U16, "ROM", F_HEX,
      bit_lines(WARNINGS, 0), bit_lines(WARNINGS, 1))
    o(0x2681, 0, "警告屏蔽字", "Warning_Mask", U16, "RW", F_HEX,
      bit_lines(WARNINGS, 0), bit_lines(WARNINGS, 1))

    # Live values of the drive
    entries(0x2700, "监控条目数", "Monitor_Entries", 0x0F if m is RV1X5 else 0x0E, None)
    o(0x2700, 0x01, "母线电压", "DC_Bus_Voltage", U16, "ROM", m.f_bus,
      f"直流母线电压,单位{m.bus_unit_ch}", f"DC bus voltage, unit {m.bus_unit_en}")
    o(0x2700, 0x02, "驱动器温度", "Drive_Temperature", I16, "ROM", F_TEMP,
      "功率模块温度,单位0.1°C", "Power stage temperature, unit 0.1 °C")
    o(0x2700, 0x03, "电机温度", "Motor_Temperature", I16, "ROM", F_TEMP,
      "电机温度传感器读数,单位0.1°C", "Motor temperature sensor, unit 0.1 °C")
    o(0x2700, 0x04, "累计上电时间", "Power_On_Time", U32, "RO", F_MIN,
      "累计上电时间,单位min", "Total power-on time, unit min")
    o(0x2700, 0x05, "累计运行时间", "Run_Time", U32, "RO", F_MIN,
      "累计使能运行时间,单位min", "Total enabled time, unit min")
    o(0x2700, 0x06, "驱动器负载率", "Drive_Load", U16, "ROM", F_PM,
      "驱动器I2t负载率,单位0.1%", "Drive I2t load, unit 0.1%")
    o(0x2700, 0x07, "电机负载率", "Motor_Load", U16, "ROM", F_PM,
      "电机I2t负载率,单位0.1%", "Motor I2t load, unit 0.1%")
    o(0x2700, 0x08, "制动电阻负载率", "Regen_Load", U16, "RO", F_PM,
      "制动电阻负载率,单位0.1%", "Regenerative resistor load, unit 0.1%")
    o(0x2700, 0x09, "编码器单圈值", "Encoder_Single_Turn", U32, "ROM", F_POS,
      "编码器单圈位置", "Single-turn position of the encoder")
    o(0x2700, 0x0A, "编码器多圈值", "Encoder_Multi_Turn", I16, "RO", F_DEC,
      "绝对值编码器圈数", "Revolutions counted by the absolute encoder")
    o(0x2700, 0x0B, "电角度", "Electrical_Angle", U16, "ROM", F_ANGLE,
      "转子电角度,65536对应360度", "Electrical rotor angle, 65536 = 360 degrees")
    o(0x2700, 0x0C, "逻辑电源电压", "Logic_Voltage", U16, "RO", F_MV,
      "24 V逻辑电源电压,单位mV", "24 V logic supply, unit mV")
    o(0x2700, 0x0D, "数字输入实时值", "Din_Raw", U16, "RO", F_HEX,
      "未经滤波的输入端子电平", "Unfiltered input terminal levels")
    o(0x2700, 0x0E, "驱动器峰值电流", "Drive_Peak_Current", U16, "RO", cur,
      f"驱动器允许的最大峰值电流,{m.peak_ch},单位{cu_ch}",
      f"Largest peak current of the drive, {m.peak_en}, unit {cu_en}")

    # Driver identification
    o(0x2F80, 0, "驱动器类型", "Drive_Type", U8, "RO", F_HEX,
      f"驱动器型号代码:{m.drive_types}", f"Drive type code: {m.drive_types}")
    o(0x2F81, 0, "驱动器额定电流", "Drive_Rated_Current", U16, "RO", "[Arms]N",
      "驱动器额定输出电流,单位A(有效值)", "Rated output current of the drive, unit A (rms)")
    o(0x2F82, 0, "驱动器序列号文本", "Drive_Serial_Text", VS, "RO", F_STR,
      "出厂序列号文本", "Serial number text set in production", "N")
    o(0x2F83, 0, "引导程序版本", "Bootloader_Version", U16, "RO", F_HEX,
      "引导程序版本,高字节主版本,低字节次版本", "Bootloader version, high byte major, low byte minor")
    entries(0x2FF0, "保存命令条目数", "Save_Entries", 3, None)
    o(0x2FF0, 1, "保存控制参数", "Save_Control_Params", U8, "RW", F_DEC,
      "1:保存控制参数到EEPROM;10:控制参数恢复出厂值;完成后读出0",
      "1: store the control parameters in EEPROM; 10: reset the control parameters "
      "to factory values; reads 0 when done")
    o(0x2FF0, 2, "保存通信参数", "Save_Comm_Params", U8, "RW", F_DEC,
      "1:保存通信参数到EEPROM;完成后读出0", "1: store the communication parameters in EEPROM; reads 0 when done")
    o(0x2FF0, 3, "保存电机参数", "Save_Motor_Params", U8, "RW", F_DEC,
      "1:保存电机参数到EEPROM;完成后读出0", "1: store the motor parameters in EEPROM; reads 0 when done")
    o(0x2FFF, 0, "重启驱动器", "Reboot", U16, "WO", F_HEX,
      "0xAA55:重启驱动器;0x55AA:重启并进入引导程序(固件下载)",
      "0xAA55: restart the drive; 0x55AA: restart into the bootloader (firmware download)")

    # ---------------- CiA 402 drive profile ----------------
    o(0x603F, 0, "错误代码", "Error_Code", U16, "ROM", F_HEX,
      "最近一次错误的代码(CiA 402错误代码)", "Code of the latest fault (CiA 402 error code)")
    o(0x6040, 0, "控制字", "Control_Word", U16, "RWM", F_HEX,
      "位0启动,位1电压输出,位2快速停止(0有效),位3允许运行,位4-6模式相关,位7故障复位,位8暂停。"
      "常用值:0x06关闭,0x0F使能,0x80复位",
      "Bit 0 switch on, bit 1 enable voltage, bit 2 quick stop (active low), bit 3 enable operation, "
      "bits 4-6 mode specific, bit 7 fault reset, bit 8 halt. "
      "Common values: 0x06 shutdown, 0x0F enable, 0x80 fault reset")
    o(0x6041, 0, "状态字", "Status_Word", U16, "ROM", F_HEX,
      "位0准备启动,位1已启动,位2运行使能,位3故障,位4电压输出,位5快速停止,位6启动禁止,"
      "位7警告,位10目标到达,位11内部限制,位12-13模式相关",
      "Bit 0 ready to switch on, bit 1 switched on, bit 2 operation enabled, bit 3 fault, "
      "bit 4 voltage enabled, bit 5 quick stop, bit 6 switch on disabled, bit 7 warning, "
      "bit 10 target reached, bit 11 internal limit active, bits 12-13 mode specific")
    for idx, ch, en, cch, cen in (
            (0x605A, "快速停止方式", "Quick_Stop_Option",
             "0:断使能自由停车;1:减速停止;2:以快停减速度停止;5:减速停止后保持",
             "0: disable, coast; 1: ramp down; 2: quick stop ramp; 5: ramp down and stay in quick stop"),
            (0x605B, "关闭方式", "Shutdown_Option",
             "0:断使能自由停车;1:减速停止后断使能", "0: disable, coast; 1: ramp down, then disable"),
            (0x605C, "禁止运行方式", "Disable_Op_Option",
             "0:断使能自由停车;1:减速停止后断使能", "0: disable, coast; 1: ramp down, then disable"),
            (0x605D, "暂停方式", "Halt_Option",
             "1:减速停止;2:以快停减速度停止;3:以电流限制停止",
             "1: ramp down; 2: quick stop ramp; 3: stop at the current limit"),
            (0x605E, "故障停机方式", "Fault_Reaction_Option",
             "0:断使能自由停车;1:减速停止;2:以快停减速度停止",
             "0: disable, coast; 1: ramp down; 2: quick stop ramp")):
        o(idx, 0, ch, en, I16, "RW", F_DEC, cch, cen)
    o(0x6060, 0, "运行模式", "Operation_Mode", I8, "RWM", F_DEC,
      "\n".join(MODES_CH), "\n".join(MODES_EN))
    o(0x6061, 0, "运行模式显示", "Operation_Mode_Display", I8, "ROM", F_DEC,
      "当前生效的运行模式,编码同6060", "Operation mode in force, codes as 6060")
    o(0x6062, 0, "位置指令", "Pos_Demand", I32, "ROM", F_POS,
      "位置环的位置指令(用户单位)", "Position demand of the position loop (user units)")
    o(0x6063, 0, "实际位置", "Pos_Actual", I32, "ROM", F_POS,
      "编码器实际位置(内部单位inc)", "Actual position of the encoder (internal increments)")
    o(0x6064, 0, "实际位置(用户单位)", "Pos_Actual_User", I32, "ROM", F_POS,
      "经齿轮比和进给常数换算后的实际位置", "Actual position after gear ratio and feed constant")
    o(0x6065, 0, "跟随误差窗口", "Following_Error_Window", U32, "RW", F_POS,
      "跟随误差超过此值并持续6066设定时间后报错", "Fault when the following error stays above "
      "this value for the time set in 6066")
    o(0x6066, 0, "跟随误差超时", "Following_Error_Timeout", U16, "RW", F_MS,
      "单位ms", "Unit ms")
    o(0x6067, 0, "定位窗口", "Pos_Window", U32, "RW", F_POS,
      "位置误差小于此值视为到达目标", "Target reached when the position error is below this value")
    o(0x6068, 0, "定位窗口时间", "Pos_Window_Time", U16, "RW", F_MS,
      "位置误差在窗口内持续此时间后置位目标到达,单位ms",
      "Time inside the window before target reached is set, unit ms")
    o(0x6069, 0, "速度传感器值", "Speed_Sensor", I32, "RO", F_VEL,
      "编码器测得的未滤波速度", "Unfiltered speed measured by the encoder")
    o(0x606B, 0, "速度指令", "Speed_Demand", I32, "ROM", F_VEL,
      "速度环的速度指令", "Speed demand of the velocity loop")
    o(0x606C, 0, "实际速度", "Speed_Real", I32, "ROM", F_VEL,
      "滤波后的电机实际速度", "Filtered actual motor speed")
    o(0x606D, 0, "速度到达窗口", "Speed_Window", U16, "RW", F_RPM,
      "速度误差小于此值视为速度到达,单位rpm", "Speed reached when the speed error is below this value, unit rpm")
    o(0x606E, 0, "速度到达时间", "Speed_Window_Time", U16, "RW", F_MS,
      "单位ms", "Unit ms")
    o(0x606F, 0, "零速阈值", "Zero_Speed_Threshold", U16, "RW", F_RPM,
      "速度低于此值视为零速,单位rpm", "Speeds below this value count as zero, unit rpm")
    o(0x6070, 0, "零速判定时间", "Zero_Speed_Time", U16, "RW", F_MS,
      "单位ms", "Unit ms")
    o(0x6071, 0, "目标转矩", "Target_Torque", I16, "RWM", F_TRQ,
      "转矩模式的目标转矩,单位0.1%额定转矩", "Target torque of the torque modes, unit 0.1% of rated torque")
    o(0x6072, 0, "最大转矩", "Max_Torque", U16, "RW", F_TRQ,
      "转矩限制,单位0.1%额定转矩,默认3000", "Torque limit, unit 0.1% of rated torque, default 3000")
    o(0x6073, 0, "最大电流", "Max_Current", U16, "RW", F_CURPM,
      "电流限制,单位0.1%额定电流,默认3000", "Current limit, unit 0.1% of rated current, default 3000")
    o(0x6074, 0, "转矩指令", "Torque_Demand", I16, "ROM", F_TRQ,
      "电流环的转矩指令,单位0.1%额定转矩", "Torque demand of the current loop, unit 0.1% of rated torque")
    o(0x6075, 0, "电机额定电流", "Motor_Rated_Current", U32, "RW", F_IRMS,
      "电机额定电流(有效值),单位mA", "Rated motor current (rms), unit mA")
    o(0x6076, 0, "电机额定转矩", "Motor_Rated_Torque", U32, "RW", lines("[DEC Nm]N/1000", "[Nm DEC]N*1000"),
      "电机额定转矩,单位mNm", "Rated motor torque, unit mNm")
    o(0x6077, 0, "实际转矩", "Torque_Actual", I16, "ROM", F_TRQ,
      "实际转矩,单位0.1%额定转矩", "Actual torque, unit 0.1% of rated torque")
    o(0x6078, 0, "q轴电流", "I_q", I16, "ROM", cur,
      f"实际q轴(转矩)电流,单位{cu_ch}", f"Actual q-axis (torque) current, unit {cu_en}")
    o(0x607A, 0, "目标位置", "Target_Position", I32, "RWM", F_POS,
      "位置模式的目标位置", "Target position of the position modes")
    o(0x607C, 0, "原点偏移", "Home_Offset", I32, "RW", F_POS,
      "回零完成后零点与原点开关的距离", "Distance between the home switch and the zero position after homing")
    o(0x607D, 0, "软件限位条目数", "SW_Limit_Entries", U8, "RO", F_DEC, "最高子索引,2", "Highest subindex, 2")
    o(0x607D, 1, "软件负限位", "SW_Limit_Min", I32, "RW", F_POS,
      "最小位置,与最大位置相等时关闭软件限位", "Smallest position; equal limits switch the software limits off")
    o(0x607D, 2, "软件正限位", "SW_Limit_Max", I32, "RW", F_POS,
      "最大位置", "Largest position")
    o(0x607E, 0, "极性", "Polarity", U8, "RW", F_HEX,
      "位7位置指令取反,位6速度指令取反", "Bit 7 inverts position commands, bit 6 velocity commands")
    o(0x607F, 0, "最大轮廓速度", "Max_Profile_Speed", U32, "RW", F_VEL,
      "轮廓运动的速度上限", "Upper limit of the profile speed")
    o(0x6080, 0, "电机最高转速", "Max_Motor_Speed", U32, "RW", F_RPM,
      "电机允许的最高转速,单位rpm", "Highest permitted motor speed, unit rpm")
    o(0x6081, 0, "轮廓速度", "Profile_Speed", U32, "RWM", F_VEL,
      "位置模式的运行速度", "Travel speed of the position modes")
    o(0x6083, 0, "轮廓加速度", "Profile_Acc", U32, "RW", F_ACC,
      "轮廓运动加速度", "Profile acceleration")
    o(0x6084, 0, "轮廓减速度", "Profile_Dec", U32, "RW", F_ACC,
      "轮廓运动减速度", "Profile deceleration")
    o(0x6085, 0, "快速停止减速度", "Quick_Stop_Dec", U32, "RW", F_ACC,
      "快速停止时的减速度", "Deceleration of a quick stop")
    o(0x6086, 0, "运动曲线类型", "Motion_Profile_Type", I16, "RW", F_DEC,
      "0:梯形曲线;1:S形曲线", "0: trapezoidal; 1: S-curve")
    o(0x6087, 0, "转矩斜率", "Torque_Slope", U32, "RW", lines("[DEC %/s]N/10", "[%/s DEC]N*10"),
      "转矩指令变化率,单位0.1%额定转矩/s", "Rate of change of the torque command, unit 0.1% of rated torque per s")
    o(0x6088, 0, "转矩曲线类型", "Torque_Profile_Type", I16, "RW", F_DEC,
      "0:线性", "0: linear")
    o(0x608F, 0, "编码器分辨率条目数", "Encoder_Entries", U8, "RO", F_DEC, "最高子索引,2", "Highest subindex, 2")
    o(0x608F, 1, "编码器分辨率", "Encoder_Increments", U32, "RW", F_DEC,
      f"电机每转编码器增量数。{m.enc_ch}", f"Encoder increments per motor revolution. {m.enc_en}")
    o(0x608F, 2, "编码器对应电机圈数", "Encoder_Motor_Revs", U32, "RW", F_DEC,
      "与编码器增量数对应的电机圈数,默认1", "Motor revolutions for the encoder increments, default 1")
    o(0x6091, 0, "齿轮比条目数", "Gear_Ratio_Entries", U8, "RO", F_DEC, "最高子索引,2", "Highest subindex, 2")
    o(0x6091, 1, "齿轮比电机圈数", "Gear_Motor_Revs", U32, "RW", F_DEC,
      "齿轮比分子:电机圈数", "Gear ratio numerator: motor revolutions")
    o(0x6091, 2, "齿轮比输出轴圈数", "Gear_Shaft_Revs", U32, "RW", F_DEC,
      "齿轮比分母:输出轴圈数", "Gear ratio denominator: shaft revolutions")
    o(0x6092, 0, "进给常数条目数", "Feed_Entries", U8, "RO", F_DEC, "最高子索引,2", "Highest subindex, 2")
    o(0x6092, 1, "进给量", "Feed", U32, "RW", F_DEC,
      "输出轴每转的进给量(用户单位)", "Feed per shaft revolution (user units)")
    o(0x6092, 2, "进给对应轴圈数", "Feed_Shaft_Revs", U32, "RW", F_DEC,
      "与进给量对应的输出轴圈数", "Shaft revolutions for the feed")
    o(0x6098, 0, "回零方式", "Homing_Method", I8, "RW", F_DEC,
      "CiA 402回零方式1-35;-1/-2:正/负方向机械限位回零",
      "CiA 402 homing methods 1-35; -1/-2: hard stop in positive/negative direction")
    o(0x6099, 0, "回零速度条目数", "Homing_Speed_Entries", U8, "RO", F_DEC, "最高子索引,2", "Highest subindex, 2")
    o(0x6099, 1, "寻找开关速度", "Homing_Speed_Switch", U32, "RW", F_VEL,
      "寻找原点开关的速度", "Speed while searching the switch")
    o(0x6099, 2, "寻找零点速度", "Homing_Speed_Zero", U32, "RW", F_VEL,
      "寻找零位脉冲的速度", "Speed while searching the index pulse")
    o(0x609A, 0, "回零加速度", "Homing_Acc", U32, "RW", F_ACC,
      "回零加减速度", "Acceleration and deceleration during homing")
    o(0x60B0, 0, "位置偏置", "Pos_Offset", I32, "RWM", F_POS,
      "CSP模式下叠加到目标位置的偏置", "Offset added to the target position in CSP")
    o(0x60B1, 0, "速度偏置", "Speed_Offset", I32, "RWM", F_VEL,
      "速度前馈或CSV模式下的速度偏置", "Velocity offset in CSP and CSV")
    o(0x60B2, 0, "转矩偏置", "Torque_Offset", I16, "RWM", F_TRQ,
      "转矩前馈,单位0.1%额定转矩", "Torque feed-forward, unit 0.1% of rated torque")
    o(0x60F4, 0, "跟随误差", "Following_Error", I32, "ROM", F_POS,
      "位置指令与实际位置之差", "Difference between position demand and actual position")

    entries(0x60F6, "电流环参数条目数", "Current_Loop_Entries", 0x0C, None)
    o(0x60F6, 0x01, "电流环比例增益", "Current_Loop_Kp", U16, "RW", F_DEC,
      "q轴电流环比例增益", "Proportional gain of the q-axis current loop")
    o(0x60F6, 0x02, "电流环积分增益", "Current_Loop_Ki", U16, "RW", F_DEC,
      "q轴电流环积分增益", "Integral gain of the q-axis current loop")
    o(0x60F6, 0x03, "d轴电流环比例增益", "Current_Loop_Kp_d", U16, "RW", F_DEC,
      "d轴电流环比例增益", "Proportional gain of the d-axis current loop")
    o(0x60F6, 0x04, "d轴电流环积分增益", "Current_Loop_Ki_d", U16, "RW", F_DEC,
      "d轴电流环积分增益", "Integral gain of the d-axis current loop")
    o(0x60F6, 0x05, "电流指令滤波", "Current_Ref_Filter", U16, "RW", F_HZ,
      "电流指令低通滤波截止频率,单位Hz", "Cut-off of the current command low-pass, unit Hz")
    o(0x60F6, 0x06, "死区补偿", "Deadtime_Comp", U8, "RW", F_PCT,
      "死区补偿量,单位%", "Dead-time compensation, unit %")
    o(0x60F6, 0x07, "电流环带宽", "Current_Bandwidth", U16, "RO", F_HZ,
      "按当前增益估算的电流环带宽,单位Hz", "Current loop bandwidth estimated from the gains, unit Hz")
    o(0x60F6, 0x08, "d轴电流", "I_d", I16, "ROM", cur,
      f"实际d轴(励磁)电流,单位{cu_ch}", f"Actual d-axis (flux) current, unit {cu_en}")
    o(0x60F6, 0x09, "U相电流", "I_u", I16, "ROM", cur, f"U相电流,单位{cu_ch}", f"Phase U current, unit {cu_en}")
    o(0x60F6, 0x0A, "V相电流", "I_v", I16, "ROM", cur, f"V相电流,单位{cu_ch}", f"Phase V current, unit {cu_en}")
    o(0x60F6, 0x0B, "q轴电压", "V_q", I16, "ROM", F_V01, "q轴电压指令,单位0.1 V", "q-axis voltage command, unit 0.1 V")
    o(0x60F6, 0x0C, "d轴电压", "V_d", I16, "ROM", F_V01, "d轴电压指令,单位0.1 V", "d-axis voltage command, unit 0.1 V")

    entries(0x60F9, "速度环参数条目数", "Speed_Loop_Entries", 0x1A, None)
    o(0x60F9, 0x01, "速度环比例增益", "Speed_Loop_Kp", U16, "RW", F_DEC,
      "速度环比例增益(增益组1)", "Proportional gain of the velocity loop (gain set 1)")
    o(0x60F9, 0x02, "速度环积分增益", "Speed_Loop_Ki", U16, "RW", F_DEC,
      "速度环积分增益(增益组1)", "Integral gain of the velocity loop (gain set 1)")
    o(0x60F9, 0x03, "速度环比例增益2", "Speed_Loop_Kp2", U16, "RW", F_DEC,
      "速度环比例增益(增益组2)", "Proportional gain of the velocity loop (gain set 2)")
    o(0x60F9, 0x04, "速度环积分增益2", "Speed_Loop_Ki2", U16, "RW", F_DEC,
      "速度环积分增益(增益组2)", "Integral gain of the velocity loop (gain set 2)")
    o(0x60F9, 0x05, "速度反馈滤波", "Speed_Feedback_Filter", U16, "RW", F_HZ,
      "速度反馈低通滤波截止频率,单位Hz", "Cut-off of the speed feedback low-pass, unit Hz")
    o(0x60F9, 0x06, "速度指令滤波", "Speed_Ref_Filter", U16, "RW", F_HZ,
      "速度指令低通滤波截止频率,单位Hz", "Cut-off of the speed command low-pass, unit Hz")
    o(0x60F9, 0x07, "转矩指令滤波", "Torque_Ref_Filter", U16, "RW", F_HZ,
      "速度环输出低通滤波截止频率,单位Hz", "Cut-off of the velocity loop output low-pass, unit Hz")
    o(0x60F9, 0x08, "速度环积分限幅", "Speed_Integral_Limit", U16, "RW", F_PM,
      "积分项上限,单位0.1%额定转矩", "Upper limit of the integral part, unit 0.1% of rated torque")
    o(0x60F9, 0x09, "增益切换条件", "Gain_Switch_Mode", U8, "RW", F_DEC,
      "0:固定增益组1;1:输入\"增益切换\";2:速度高于切换值;3:定位完成",
      "0: gain set 1 always; 1: input \"Gain switch\"; 2: speed above the level; 3: in position")
    o(0x60F9, 0x0A, "增益切换速度", "Gain_Switch_Level", U16, "RW", F_RPM,
      "增益切换速度阈值,单位rpm", "Speed level of the gain switch, unit rpm")
    o(0x60F9, 0x0B, "增益切换时间", "Gain_Switch_Time", U16, "RW", F_MS,
      "增益平滑切换时间,单位ms", "Blend time between the gain sets, unit ms")
    for n, base in ((1, 0x0C), (2, 0x0F)):
        o(0x60F9, base, f"陷波器{n}频率", f"Notch{n}_Freq", U16, "RW", F_HZ,
          f"陷波器{n}中心频率,单位Hz,0为关闭", f"Centre frequency of notch filter {n}, unit Hz, 0 = off")
        o(0x60F9, base + 1, f"陷波器{n}宽度", f"Notch{n}_Width", U8, "RW", F_DEC,
          f"陷波器{n}宽度等级0-20", f"Width level of notch filter {n}, 0-20")
        o(0x60F9, base + 2, f"陷波器{n}深度", f"Notch{n}_Depth", U8, "RW", F_DEC,
          f"陷波器{n}深度等级0-99", f"Depth level of notch filter {n}, 0-99")
    o(0x60F9, 0x1A, "上位机在线计数", "PC_Keep_Alive", U16, "RO", F_DEC,
      "每毫秒加1的自由计数器。调试软件持续读取此对象以维持连接,读取无副作用",
      "Free-running counter, +1 every millisecond. The commissioning tool reads it "
      "continuously to keep the link alive; reading has no side effect")

    entries(0x60FB, "位置环参数条目数", "Pos_Loop_Entries", 8, None)
    o(0x60FB, 0x01, "位置环比例增益", "Pos_Loop_Kp", U16, "RW", F_KP,
      "位置环增益,单位0.1/s", "Position loop gain, unit 0.1/s")
    o(0x60FB, 0x02, "位置环比例增益2", "Pos_Loop_Kp2", U16, "RW", F_KP,
      "增益组2的位置环增益,单位0.1/s", "Position loop gain of gain set 2, unit 0.1/s")
    o(0x60FB, 0x03, "速度前馈", "Speed_Feedforward", U16, "RW", F_PM,
      "速度前馈比例,单位0.1%", "Velocity feed-forward, unit 0.1%")
    o(0x60FB, 0x04, "速度前馈滤波", "Speed_FF_Filter", U16, "RW", F_MS01,
      "速度前馈滤波时间,单位0.1 ms", "Filter time of the velocity feed-forward, unit 0.1 ms")
    o(0x60FB, 0x05, "加速度前馈", "Acc_Feedforward", U16, "RW", F_PM,
      "加速度前馈比例,单位0.1%", "Acceleration feed-forward, unit 0.1%")
    o(0x60FB, 0x06, "位置指令平滑", "Pos_Cmd_Filter", U16, "RW", F_MS01,
      "位置指令一阶平滑时间,单位0.1 ms", "First-order smoothing of the position command, unit 0.1 ms")
    o(0x60FB, 0x07, "位置指令平均", "Pos_Cmd_Average", U16, "RW", F_MS,
      "位置指令滑动平均时间,单位ms", "Moving-average time of the position command, unit ms")
    o(0x60FB, 0x08, "位置环输出限幅", "Pos_Loop_Out_Limit", U32, "RW", F_VEL,
      "位置环输出的最大速度", "Largest speed the position loop may command")

    o(0x60FC, 0, "内部位置指令", "Pos_Demand_Internal", I32, "ROM", F_POS,
      "位置指令(内部单位inc)", "Position demand in internal increments")
    o(0x60FD, 0, "数字输入", "Digital_Inputs", U32, "ROM", F_HEX,
      "位0负限位,位1正限位,位2原点开关,位16-22输入1-7", "Bit 0 negative limit, bit 1 positive limit, "
      "bit 2 home switch, bits 16-22 inputs 1-7")
    o(0x60FE, 0, "数字输出条目数", "Digital_Outputs_Entries", U8, "RO", F_DEC, "最高子索引,2", "Highest subindex, 2")
    o(0x60FE, 1, "数字输出", "Digital_Outputs", U32, "RWM", F_HEX,
      "位0抱闸,位16-20输出1-5(功能为\"通信控制输出\"时有效)",
      "Bit 0 brake, bits 16-20 outputs 1-5 (for outputs with the function \"Output set by communication\")")
    o(0x60FE, 2, "数字输出掩码", "Digital_Outputs_Mask", U32, "RW", F_HEX,
      "1表示对应位由60FE.01控制", "1: the bit is set by 60FE.01")
    o(0x60FF, 0, "目标速度", "Target_Speed", I32, "RWM", F_VEL,
      "速度模式的目标速度", "Target speed of the velocity modes")

    # Motor data
    entries(0x6410, "电机参数条目数", "Motor_Entries", 0x10, None)
    o(0x6410, 0x01, "电机型号代码", "Motor_Type_Code", U32, "RW", F_ASCII,
      "电机型号的4字符代码,例如M60A", "Four-character code of the motor model, e.g. M60A")
    o(0x6410, 0x02, "电机极对数", "Pole_Pairs", U8, "RW", F_DEC,
      "电机极对数,默认4", "Pole pairs of the motor, default 4")
    o(0x6410, 0x03, "电机峰值电流", "Motor_Peak_Current", U16, "RW", cur,
      f"电机允许的最大电流,单位{cu_ch}", f"Largest permitted motor current, unit {cu_en}")
    o(0x6410, 0x04, "电机额定转速", "Motor_Rated_Speed", U16, "RW", F_RPM,
      "单位rpm", "Unit rpm")
    o(0x6410, 0x05, "电机铭牌最高转速", "Motor_Max_Speed", U16, "RW", F_RPM,
      "电机铭牌最高转速,单位rpm", "Maximum speed on the motor plate, unit rpm")
    o(0x6410, 0x06, "转矩常数", "Torque_Constant", U16, "RW", F_KT,
      "单位0.001 Nm/A", "Unit 0.001 Nm/A")
    o(0x6410, 0x07, "反电势常数", "BackEMF_Constant", U16, "RW", F_KE,
      "线反电势常数,单位0.1 V/krpm", "Line-to-line back-EMF constant, unit 0.1 V/krpm")
    o(0x6410, 0x08, "转子惯量", "Rotor_Inertia", U16, "RW", F_INERTIA,
      "单位0.01 kgcm2", "Unit 0.01 kgcm2")
    o(0x6410, 0x09, "编码器类型", "Encoder_Type", U8, "RW", F_DEC,
      "0:增量式ABZ+UVW;1:单圈绝对值;2:多圈绝对值", "0: incremental ABZ and UVW; 1: single-turn absolute; "
      "2: multi-turn absolute")
    o(0x6410, 0x0A, "换相偏移角", "Commutation_Offset", U16, "RW", F_ANGLE,
      "编码器零点与转子磁极的电角度偏移,65536对应360度",
      "Electrical angle between encoder zero and rotor flux, 65536 = 360 degrees")
    o(0x6410, 0x0B, "电机热时间常数", "Motor_Thermal_Time", U16, "RW", F_S,
      "电机I2t热时间常数,单位s", "Thermal time constant for the motor I2t, unit s")
    o(0x6410, 0x0C, "电机电感", "L_Motor", U16, "RW", F_MH,
      "相电感,单位0.01 mH", "Phase inductance, unit 0.01 mH")
    o(0x6410, 0x0D, "电机电阻", "R_Motor", U8, "RW", F_OHM01,
      "相电阻,单位0.1 Ohm", "Phase resistance, unit 0.1 Ohm")
    o(0x6410, 0x0E, "抱闸配置", "Brake_Present", U8, "RW", F_DEC,
      "0:无抱闸;1:电机带抱闸", "0: no brake; 1: motor with holding brake")
    o(0x6410, 0x0F, "电机相序", "Phase_Order", U8, "RW", F_DEC,
      "0:UVW;1:UWV", "0: UVW; 1: UWV")
    o(0x6410, 0x10, "电机过温阈值", "Motor_Over_Temp", U16, "RW", F_TEMP,
      "电机过温报警温度,单位0.1°C,默认1200", "Motor over-temperature level, unit 0.1 °C, default 1200")
    o(0x6502, 0, "支持的运行模式", "Supported_Modes", U32, "RO", F_HEX,
      "位0轮廓位置,位2轮廓速度,位3轮廓转矩,位5回零,位6插补,位7-9 CSP/CSV/CST,位16-19厂家模式",
      "Bit 0 profile position, bit 2 profile velocity, bit 3 profile torque, bit 5 homing, "
      "bit 6 interpolated position, bits 7-9 CSP, CSV, CST, bits 16-19 manufacturer modes")

    # ---------------- model specific objects ----------------
    if m is RV1X5:
        entries(0x2220, "STO条目数", "STO_Entries", 3, None)
        o(0x2220, 1, "STO状态", "STO_State", U8, "ROM", F_HEX,
          "位0 STO1输入,位1 STO2输入,位2 STO动作", "Bit 0 STO1 input, bit 1 STO2 input, bit 2 STO active")
        o(0x2220, 2, "STO复位延时", "STO_Reset_Delay", U16, "RW", F_MS,
          "STO输入恢复后允许再次使能的延时,单位ms", "Delay after the STO inputs return before enabling "
          "is allowed, unit ms")
        o(0x2220, 3, "STO输入差异时间", "STO_Discrepancy_Time", U16, "RW", F_MS,
          "两路STO输入不一致超过此时间报错,单位ms", "Fault when the two STO inputs disagree longer "
          "than this, unit ms")
        o(0x2700, 0x0F, "风扇转速", "Fan_Speed", U16, "RO", F_RPM,
          "散热风扇转速,单位rpm", "Speed of the cooling fan, unit rpm")

    return [x for x in objs if x.od not in m.missing]


# --------------------------------------------------------------------------
# Modbus register numbers (decimal): one block per group of objects, 32-bit
# objects take two registers.  Numbered over both models so that an object
# has the same register in either database.
# --------------------------------------------------------------------------
MODBUS_BLOCKS = [  # (first index, last index, first register)
    (0x2010, 0x2010, 1000), (0x2020, 0x2020, 1100), (0x2030, 0x2030, 1200),
    (0x2040, 0x2040, 1300), (0x2050, 0x2050, 1400), (0x2060, 0x2060, 1500),
    (0x2070, 0x2070, 1600), (0x2080, 0x2080, 1700), (0x2090, 0x2090, 1800),
    (0x2100, 0x2100, 1900), (0x2200, 0x2200, 2000), (0x2220, 0x2220, 2100),
    (0x2601, 0x2605, 2200), (0x2610, 0x2617, 2300), (0x2620, 0x2681, 2450),
    (0x2700, 0x2700, 2500), (0x2F80, 0x2F83, 2600), (0x2FF0, 0x2FFF, 2700),
    (0x603F, 0x60FF, 3000), (0x6410, 0x6410, 4000), (0x6502, 0x6502, 4100),
]


def assign_modbus(all_objs):
    by_od = {}
    for ob in all_objs:
        by_od.setdefault(ob.od, ob)
    addr = {}
    for lo, hi, first in MODBUS_BLOCKS:
        reg = first
        for od in sorted(by_od):
            ob = by_od[od]
            if lo <= ob.index <= hi and ob.modbus != "N":
                addr[od] = str(reg)
                reg += 2 if BITS[ob.dtype] == 32 else 1
    return addr


# --------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------
def sql_text(value):
    parts = value.split("\n")
    return " || char(10) || ".join("'" + p.replace("'", "''") + "'" for p in parts)


SECTIONS = [  # (first index, heading)
    (0x1000, "Communication objects"),
    (0x1400, "Receive PDO communication parameters"),
    (0x1600, "Receive PDO mapping"),
    (0x1800, "Transmit PDO communication parameters"),
    (0x1A00, "Transmit PDO mapping"),
    (0x1F50, "Program download"),
    (0x2010, "Digital inputs and outputs"),
    (0x2020, "Analog inputs"),
    (0x2030, "Pulse train input"),
    (0x2040, "I/O mode and start-up"),
    (0x2050, "DIN position mode"),
    (0x2060, "DIN velocity mode"),
    (0x2070, "Auto reverse"),
    (0x2080, "Auto tuning"),
    (0x2090, "Homing, manufacturer part"),
    (0x2100, "CAN and serial settings"),
    (0x2200, "Driver configuration"),
    (0x2220, "Safe torque off"),
    (0x2300, "Oscilloscope sampled by the drive"),
    (0x2601, "Error words, masks and warnings"),
    (0x2610, "Error history"),
    (0x2620, "Error history clear and warnings"),
    (0x2700, "Live values of the drive"),
    (0x2F80, "Identification, save and restart"),
    (0x603F, "Drive profile"),
    (0x60F6, "Current loop parameters"),
    (0x60F9, "Velocity loop parameters"),
    (0x60FB, "Position loop parameters"),
    (0x60FC, "Drive profile, continued"),
    (0x6410, "Motor data"),
    (0x6502, "Supported modes"),
]


def write_sql(m, objs, modbus):
    out = [f"-- MarloServo3 parameter database: {m.title}.",
           f"-- Generated by scripts/gen-data.py; load with: sqlite3 {m.out[:-4]}.dat3 < {m.out}",
           "-- Formula: one \"[KEY]expression\" per line; [IIIIIISS] is the value of object",
           "-- IIIIII (SS: its bit length). Size: bit length in hexadecimal.",
           "",
           "BEGIN TRANSACTION;",
           "CREATE TABLE Sheet1 (\"Index\" TEXT, \"SubIndex\" TEXT, \"ObjectNameCh\" TEXT, "
           "\"ObjectName\" TEXT, \"DataType\" TEXT, \"Attribute\" TEXT, \"Size\" TEXT, "
           "\"CommentCh\" TEXT, \"Comment\" TEXT, \"Formula\" TEXT, \"Modbus\" TEXT);"]
    headings = dict(SECTIONS)
    for ob in sorted(objs, key=lambda x: x.od):
        if ob.index in headings:
            out += ["", f"-- {headings.pop(ob.index)}"]
        mb = "N" if ob.modbus == "N" else modbus[ob.od]
        vals = [f"{ob.index:04X}", f"{ob.sub:02X}", ob.ch, ob.en, ob.dtype, ob.attr,
                SIZE[ob.dtype], ob.cch, ob.cen, ob.formula, mb]
        out.append("INSERT INTO Sheet1 VALUES (" + ", ".join(sql_text(v) for v in vals) + ");")
    out += ["", "COMMIT;", ""]
    path = os.path.join(ROOT, "data", "db", m.out)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))
    return path


# --------------------------------------------------------------------------
# Parameter tables: name -> object numbers, in row order.  A table file is
# "[Name]" followed by "1=606000", "2=...": no blank lines, no comments, and
# a line feed after the last key (the table reads line count - 2 keys).
# Every object listed here must exist in both databases.
# --------------------------------------------------------------------------
def subs(index, first, last):
    return [(index << 8) | s for s in range(first, last + 1)]


TABLES = {
    "BasicOperation": [0x606000, 0x606100, 0x604000, 0x604100, 0x607A00, 0x60FF00, 0x607100,
                       0x608100, 0x608300, 0x608400, 0x606300, 0x606400, 0x606200, 0x60F400,
                       0x606C00, 0x606B00, 0x607700, 0x607800, 0x607300, 0x607200, 0x607F00,
                       0x603F00, 0x260100, 0x260200, 0x268000, 0x270001, 0x270002],
    "PositionLoop": subs(0x60FB, 1, 8) + [0x606500, 0x606600, 0x606700, 0x606800, 0x60F400,
                                          0x606200, 0x606300],
    "VelocityLoop": subs(0x60F9, 1, 0x11) + [0x606D00, 0x606E00, 0x606F00, 0x607000,
                                             0x606B00, 0x606C00],
    "CurrentLoop": subs(0x60F6, 1, 0x0C) + [0x607300, 0x607200, 0x607400, 0x607800],
    "PulseMode": subs(0x2030, 1, 0x0A) + [0x606000, 0x606300, 0x60F400],
    "AnalogVelocityMode": subs(0x2020, 1, 4) + [0x202009, 0x20200A, 0x20200E, 0x606000,
                                                0x608300, 0x608400, 0x606B00, 0x606C00],
    "AnalogTorqueMode": subs(0x2020, 5, 8) + [0x20200B, 0x20200C, 0x20200D, 0x606000,
                                              0x608700, 0x607400, 0x607700, 0x607800],
    "DINPositionMode": subs(0x2050, 1, 0x0A) + [0x606000, 0x608300, 0x608400, 0x606400,
                                                0x20100B],
    "DINVelocityMode": subs(0x2060, 1, 8) + [0x606000, 0x608300, 0x608400, 0x606C00,
                                             0x20100B],
    "HomingMode": [0x609800, 0x609901, 0x609902, 0x609A00, 0x607C00] + subs(0x2090, 1, 4)
                  + [0x606000, 0x604100, 0x606400],
    "AutoTuning": subs(0x2080, 1, 8) + [0x60F901, 0x60F902, 0x60FB01, 0x641008],
    "AutoReverse": subs(0x2070, 1, 7) + [0x608300, 0x608400, 0x606400],
    "DriverConfiguration": subs(0x2040, 1, 4) + subs(0x2200, 1, 0x0E)
                           + [0x607E00, 0x605A00, 0x605B00, 0x605C00, 0x605D00, 0x605E00,
                              0x608500, 0x607D01, 0x607D02],
    "ECANSettings": subs(0x2100, 1, 8) + [0x101700, 0x100C00, 0x100D00, 0x100500, 0x101400],
    "F002": [0x60FB01, 0x60FB03, 0x60FB06, 0x60F901, 0x60F902, 0x60F905, 0x60F907,
             0x60F90C, 0x60F601, 0x60F602, 0x208002, 0x208003],
    "F003": subs(0x2010, 3, 9) + subs(0x2010, 0x0F, 0x13) + [0x201001, 0x20100D, 0x606000,
                                                             0x204001, 0x204002, 0x204003],
    "F004": [0x641001, 0x641002, 0x641003, 0x607500, 0x607600, 0x641004, 0x641005, 0x641006,
             0x641008, 0x641009, 0x64100C, 0x64100D, 0x608F01],
    "F005": [0x210001, 0x210002, 0x210004, 0x210005, 0x210006, 0x210007, 0x220001, 0x220002,
             0x220003, 0x220007, 0x220008, 0x2FF001],
    "MotorSettings": subs(0x6410, 1, 0x10) + [0x607500, 0x607600, 0x608000, 0x608F01,
                                              0x608F02],
    "DriverProperties": [0x100800, 0x100900, 0x100A00, 0x101801, 0x101802, 0x101803, 0x101804,
                         0x2F8000, 0x2F8100, 0x2F8200, 0x2F8300, 0x1F5601, 0x270001, 0x270002,
                         0x270003, 0x270004, 0x270005, 0x270006, 0x270007, 0x27000E, 0x650200],
}
for _n in range(1, 9):
    TABLES[f"RPDO{_n}"] = subs(0x1400 + _n - 1, 0, 2) + subs(0x1600 + _n - 1, 0, 8)
    TABLES[f"TPDO{_n}"] = (subs(0x1800 + _n - 1, 0, 3) + [((0x1800 + _n - 1) << 8) | 5]
                           + subs(0x1A00 + _n - 1, 0, 8))

SCOPE_CHANNELS = [0x606300, 0x606400, 0x606200, 0x60FC00, 0x607A00, 0x60F400, 0x606C00,
                  0x606B00, 0x606900, 0x60FF00, 0x607700, 0x607400, 0x607100, 0x607800,
                  0x60F608, 0x60F609, 0x60F60A, 0x604100, 0x604000, 0x606100, 0x60FD00,
                  0x20100A, 0x20100B, 0x201014, 0x202001, 0x202005, 0x203006, 0x270001,
                  0x270002, 0x270006]
SCOPE_TRIGGERS = [0x604100, 0x604000, 0x606300, 0x606400, 0x606C00, 0x607800, 0x60F400,
                  0x607700, 0x60FD00, 0x20100A, 0x260100, 0x260200, 0x202001]


def write_ini(name, group, values):
    text = f"[{group}]\n" + "".join(f"{i}={v}\n" for i, v in enumerate(values, 1))
    with open(os.path.join(ROOT, "data", "sys", name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_tables():
    for name, ods in TABLES.items():
        write_ini(name + ".ini", name, [f"{od:06X}" for od in ods])
    text = ("[trigger]\n" + "".join(f"{i}={od:06X}\n" for i, od in enumerate(SCOPE_TRIGGERS, 1))
            + "[channel]\n" + "".join(f"{i}={od:06X}\n" for i, od in enumerate(SCOPE_CHANNELS, 1)))
    with open(os.path.join(ROOT, "data", "sys", "Oscilloscope.ini"), "w",
              encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_digit_io():
    for suffix, col in (("CN", 0), ("EN", 1)):
        out = ["[DigitIN]"] + [f"{f[col]}/0x{f[2]:04X}" for f in DIN_FUNCS]
        out += ["[DigitOUT]"] + [f"{f[col]}/0x{f[2]:04X}" for f in DOUT_FUNCS]
        path = os.path.join(ROOT, "data", "sys", f"DigitIOSettings_{suffix}.ini")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(out) + "\n")


def main():
    os.makedirs(os.path.join(ROOT, "data", "db"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "data", "sys"), exist_ok=True)
    models = [(m, build(m)) for m in (RV1X2, RV1X5)]
    modbus = assign_modbus([ob for _, objs in models for ob in objs])
    for m, objs in models:
        path = write_sql(m, objs, modbus)
        print(f"{os.path.relpath(path, ROOT)}: {len(objs)} objects")
    write_tables()
    write_digit_io()
    return 0


if __name__ == "__main__":
    sys.exit(main())
