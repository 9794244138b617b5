<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Global</name>
    <message>
        <source>Pos_Actual</source>
        <translation>实际位置</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;red&apos;&gt; Offline &lt;/font&gt;</source>
        <translation>&lt;font color=&apos;red&apos;&gt; 离线 &lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;green&apos;&gt; Opened &lt;/font&gt;</source>
        <translation>&lt;font color=&apos;green&apos;&gt; 已连接 &lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;gray&apos;&gt; Closed &lt;/font&gt;</source>
        <translation>&lt;font color=&apos;gray&apos;&gt; 已关闭 &lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;red&apos;&gt; Error &lt;/font&gt;</source>
        <translation>&lt;font color=&apos;red&apos;&gt; 错误 &lt;/font&gt;</translation>
    </message>
</context>
<context>
    <name>CliSession</name>
    <message>
        <source>cannot read parameter database %1</source>
        <translation>无法读取参数数据库 %1</translation>
    </message>
    <message>
        <source>usage: read OD [--unit U]</source>
        <translation>用法: read OD [--unit U]</translation>
    </message>
    <message>
        <source>usage: write OD VALUE [--unit U]</source>
        <translation>用法: write OD VALUE [--unit U]</translation>
    </message>
    <message>
        <source>object %1 cannot be written by value</source>
        <translation>对象 %1 不能按数值写入</translation>
    </message>
    <message>
        <source>usage: poll OD... --seconds S</source>
        <translation>用法: poll OD... --seconds S</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot; (objects, read, write, poll)</source>
        <translation>未知命令 &quot;%1&quot; (objects, read, write, poll)</translation>
    </message>
    <message>
        <source>link lost: drive %1 on %2 does not answer</source>
        <translation>连接丢失: %2 上的驱动器 %1 无应答</translation>
    </message>
    <message>
        <source>no answer for object %1 within %2 s</source>
        <translation>对象 %1 在 %2 秒内无应答</translation>
    </message>
    <message>
        <source>unknown object %1</source>
        <translation>未知对象 %1</translation>
    </message>
    <message>
        <source>unknown unit %1 for object %2 (units: %3)</source>
        <translation>对象 %2 没有单位 %1 (可用单位: %3)</translation>
    </message>
    <message>
        <source>no such port %1</source>
        <translation>端口 %1 不存在</translation>
    </message>
    <message>
        <source>cannot open port %1: %2</source>
        <translation>无法打开端口 %1: %2</translation>
    </message>
    <message>
        <source>link %1 is not available in this version</source>
        <translation>此版本不支持连接方式 %1</translation>
    </message>
    <message>
        <source>unknown link &quot;%1&quot; (rs232, rs485)</source>
        <translation>未知连接方式 &quot;%1&quot; (rs232, rs485)</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>被拒绝: %1</translation>
    </message>
    <message>
        <source>drive refused reading %1: %2</source>
        <translation>驱动器拒绝读取 %1: %2</translation>
    </message>
    <message>
        <source>value &quot;%1&quot; does not convert in unit %2</source>
        <translation>数值 &quot;%1&quot; 无法按单位 %2 转换</translation>
    </message>
    <message>
        <source>drive refused writing %1: %2</source>
        <translation>驱动器拒绝写入 %1: %2</translation>
    </message>
    <message>
        <source>%1 requests in %2 s: %3 requests per second</source>
        <translation>%2 秒内 %1 次请求: 每秒 %3 次请求</translation>
    </message>
</context>
<context>
    <name>CommDialog</name>
    <message>
        <source>Communication Settings</source>
        <translation>通讯设置</translation>
    </message>
    <message>
        <source>RS232</source>
        <translation>RS232</translation>
    </message>
    <message>
        <source>RS485</source>
        <translation>RS485</translation>
    </message>
    <message>
        <source>CAN</source>
        <translation>CAN</translation>
    </message>
    <message>
        <source>COM:</source>
        <translation>串口:</translation>
    </message>
    <message>
        <source>Baud:</source>
        <translation>波特率:</translation>
    </message>
    <message>
        <source>COM ID:</source>
        <translation>站号:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>协议:</translation>
    </message>
    <message>
        <source>CANType:</source>
        <translation>CAN类型:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口:</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>站号:</translation>
    </message>
    <message>
        <source>+ H600</source>
        <translation>+ H600</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please switch the scope mode to normal!</source>
        <translation>请将示波器切换到正常模式!</translation>
    </message>
    <message>
        <source>Serial open failed!</source>
        <translation>串口打开失败!</translation>
    </message>
    <message>
        <source>Connection failed, please check device!</source>
        <translation>连接失败,请检查设备!</translation>
    </message>
</context>
</TS>
