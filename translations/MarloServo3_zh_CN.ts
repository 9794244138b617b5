<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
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
        <source>refused: %1</source>
        <translation>被拒绝: %1</translation>
    </message>
    <message>
        <source>drive refused reading %1: %2</source>
        <translation>驱动器拒绝读取 %1: %2</translation>
    </message>
    <message>
        <source>drive refused writing %1: %2</source>
        <translation>驱动器拒绝写入 %1: %2</translation>
    </message>
    <message>
        <source>%1 requests in %2 s: %3 requests per second</source>
        <translation>%2 秒内 %1 次请求: 每秒 %3 次请求</translation>
    </message>
    <message>
        <source>--port for chuangxin is the channel 1 or 2, got &quot;%1&quot;</source>
        <translation>chuangxin 的 --port 是通道 1 或 2，收到的是“%1”</translation>
    </message>
    <message>
        <source>cannot open CAN link %1 on %2 at %3 kbit/s</source>
        <translation>无法以 %3 kbit/s 在 %2 上打开 CAN 连接 %1</translation>
    </message>
    <message>
        <source>unknown link &quot;%1&quot; (rs232, rs485, peak, chuangxin, socketcan)</source>
        <translation>未知连接“%1”（rs232、rs485、peak、chuangxin、socketcan）</translation>
    </message>
    <message>
        <source>cannot show: %1</source>
        <translation>无法显示: %1</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
    <message>
        <source>cannot show %1 in %2: %3</source>
        <translation>无法以 %2 显示 %1: %3</translation>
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
    <message>
        <source>Drive ID &quot;%1&quot; is not valid: enter a number from 1 to %2.</source>
        <translation>驱动器 ID“%1”无效：请输入 1 到 %2 之间的数字。</translation>
    </message>
</context>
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
    <message>
        <source>The drive is not connected.</source>
        <translation>驱动器未连接。</translation>
    </message>
    <message>
        <source>This object cannot be written.</source>
        <translation>此对象不可写。</translation>
    </message>
    <message>
        <source>unit %1 needs the value of %2, which the drive has not given.</source>
        <translation>单位 %1 需要 %2 的值，但驱动器尚未给出。</translation>
    </message>
    <message>
        <source>the formula of unit %1 does not evaluate: %2.</source>
        <translation>单位 %1 的公式无法计算：%2。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number.</source>
        <translation>“%1”不是整数。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number.</source>
        <translation>“%1”不是数字。</translation>
    </message>
    <message>
        <source>%1 is out of range: %2 takes %3 to %4.</source>
        <translation>%1 超出范围：%2 的取值为 %3 到 %4。</translation>
    </message>
    <message>
        <source>%1 is out of range: %2 takes %3 to %4 in HEX.</source>
        <translation>%1 超出范围：%2 的取值为 %3 到 %4（十六进制）。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is out of range: %2 takes %3 characters at most.</source>
        <translation>“%1”超出范围：%2 最多 %3 个字符。</translation>
    </message>
    <message>
        <source>%1 %2 is out of range: %3 takes %4 to %5 %2.</source>
        <translation>%1 %2 超出范围：%3 的取值为 %4 到 %5 %2。</translation>
    </message>
    <message>
        <source>%1 %2 is out of range: %3 takes %4 to %5 (raw).</source>
        <translation>%1 %2 超出范围：%3 的取值为 %4 到 %5（原始值）。</translation>
    </message>
    <message>
        <source>object %1 is not in the parameter database.</source>
        <translation>对象 %1 不在参数数据库中。</translation>
    </message>
    <message>
        <source>object %1 (%2) holds no number.</source>
        <translation>对象 %1（%2）不含数值。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a hexadecimal number.</source>
        <translation>“%1”不是十六进制数。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a Latin-1 character.</source>
        <translation>“%1”不是 Latin-1 字符。</translation>
    </message>
    <message>
        <source>unit String shows text; it does not convert to a number.</source>
        <translation>单位 String 显示文本，不能转换为数字。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>通讯设置</translation>
    </message>
    <message>
        <source>Digital In</source>
        <translation>数字输入</translation>
    </message>
    <message>
        <source>Digital Out</source>
        <translation>数字输出</translation>
    </message>
    <message>
        <source>Scope</source>
        <translation>示波器</translation>
    </message>
    <message>
        <source>Error Display</source>
        <translation>错误显示</translation>
    </message>
    <message>
        <source>Error History</source>
        <translation>错误历史</translation>
    </message>
    <message>
        <source>Init Save Reboot</source>
        <translation>初始化 保存 重启</translation>
    </message>
    <message>
        <source>Load Firmware</source>
        <translation>固件下载</translation>
    </message>
    <message>
        <source>Motor Settings</source>
        <translation>电机设置</translation>
    </message>
    <message>
        <source>Basic Operation</source>
        <translation>基本操作</translation>
    </message>
    <message>
        <source>Position Loop</source>
        <translation>位置环</translation>
    </message>
    <message>
        <source>Velocity Loop</source>
        <translation>速度环</translation>
    </message>
    <message>
        <source>Current Loop</source>
        <translation>电流环</translation>
    </message>
    <message>
        <source>Pulse Mode</source>
        <translation>脉冲模式</translation>
    </message>
    <message>
        <source>Analog Velocity Mode</source>
        <translation>模拟速度模式</translation>
    </message>
    <message>
        <source>Analog Torque Mode</source>
        <translation>模拟转矩模式</translation>
    </message>
    <message>
        <source>DIN Position mode</source>
        <translation>DIN位置模式</translation>
    </message>
    <message>
        <source>DIN Velocity Mode</source>
        <translation>DIN速度模式</translation>
    </message>
    <message>
        <source>Homing Mode</source>
        <translation>回零模式</translation>
    </message>
    <message>
        <source>Auto Tuning</source>
        <translation>自整定</translation>
    </message>
    <message>
        <source>Auto Reverse</source>
        <translation>自动往复</translation>
    </message>
    <message>
        <source>Homing Definition</source>
        <translation>回零定义</translation>
    </message>
    <message>
        <source>Position Table Mode</source>
        <translation>位置表模式</translation>
    </message>
    <message>
        <source>Driver Configuration</source>
        <translation>驱动器配置</translation>
    </message>
    <message>
        <source>TPDO</source>
        <translation>TPDO</translation>
    </message>
    <message>
        <source>RPDO</source>
        <translation>RPDO</translation>
    </message>
    <message>
        <source>ECAN Settings</source>
        <translation>ECAN设置</translation>
    </message>
    <message>
        <source>(F002)Control Loop Setting</source>
        <translation>(F002)控制环设置</translation>
    </message>
    <message>
        <source>(F003)DI DO &amp;&amp; Operation Mode Setting</source>
        <translation>(F003)DI DO 与运行模式设置</translation>
    </message>
    <message>
        <source>(F004)Motor Setting</source>
        <translation>(F004)电机设置</translation>
    </message>
    <message>
        <source>(F005)Controller Setting</source>
        <translation>(F005)控制器设置</translation>
    </message>
    <message>
        <source>DCF Converter</source>
        <translation>DCF转换</translation>
    </message>
    <message>
        <source>R/W Driver Configuration</source>
        <translation>读写驱动器配置</translation>
    </message>
    <message>
        <source>Change Dat</source>
        <translation>切换参数库</translation>
    </message>
    <message>
        <source>Dev Mode</source>
        <translation>开发者模式</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Object Dictionary</source>
        <translation>对象字典</translation>
    </message>
    <message>
        <source>ErrorCode</source>
        <translation>错误代码</translation>
    </message>
    <message>
        <source>ModBusList</source>
        <translation>ModBus列表</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>About </source>
        <translation>关于 </translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Communication</source>
        <translation>通讯(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Driver</source>
        <translation>驱动器(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Motor</source>
        <translation>电机(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Specialist</source>
        <translation>专家(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>工具(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>Control Loops</source>
        <translation>控制环</translation>
    </message>
    <message>
        <source>Control Modes</source>
        <translation>控制模式</translation>
    </message>
    <message>
        <source>ECAN Configuration</source>
        <translation>ECAN配置</translation>
    </message>
    <message>
        <source>Panel Menu</source>
        <translation>面板菜单</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Not available in this version</source>
        <translation>此版本尚不提供</translation>
    </message>
    <message>
        <source>Status Word  </source>
        <translation>状态字  </translation>
    </message>
    <message>
        <source>Pos Actual </source>
        <translation>实际位置 </translation>
    </message>
    <message>
        <source>Speed Real </source>
        <translation>实际速度 </translation>
    </message>
    <message>
        <source>I_q   </source>
        <translation>I_q   </translation>
    </message>
    <message>
        <source>Work Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>No Warning</source>
        <translation>无警告</translation>
    </message>
    <message>
        <source>Write Settings to Driver</source>
        <translation>写入参数到驱动器</translation>
    </message>
    <message>
        <source>Read Settings from Driver</source>
        <translation>从驱动器读取参数</translation>
    </message>
    <message>
        <source>Driver Properties</source>
        <translation>驱动器属性</translation>
    </message>
    <message>
        <source>%1 Specialist</source>
        <translation>%1 专家</translation>
    </message>
    <message>
        <source>Warning %1</source>
        <translation>警告 %1</translation>
    </message>
    <message>
        <source>Work Mode %1</source>
        <translation>工作模式 %1</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Current Connection: RS232 </source>
        <translation>当前连接: RS232 </translation>
    </message>
    <message>
        <source>Current Connection: RS485 </source>
        <translation>当前连接: RS485 </translation>
    </message>
    <message>
        <source>Current Connection: PeakCAN </source>
        <translation>当前连接: PeakCAN </translation>
    </message>
    <message>
        <source>Current Connection: ChuangXinCAN </source>
        <translation>当前连接: ChuangXinCAN </translation>
    </message>
    <message>
        <source>Current Connection: ZlgCAN </source>
        <translation>当前连接: ZlgCAN </translation>
    </message>
    <message>
        <source>Normal Mode</source>
        <translation>普通模式</translation>
    </message>
    <message>
        <source>Switch to Normal Mode</source>
        <translation>切换到普通模式</translation>
    </message>
    <message>
        <source>Switch to Develop Mode</source>
        <translation>切换到开发者模式</translation>
    </message>
    <message>
        <source>ZP Files (*.zp)</source>
        <translation>ZP 文件 (*.zp)</translation>
    </message>
    <message>
        <source>Save Successfully!</source>
        <translation>保存成功！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Failed to save zp file!</source>
        <translation>保存 zp 文件失败！</translation>
    </message>
    <message>
        <source>Open Successfully!</source>
        <translation>打开成功！</translation>
    </message>
    <message>
        <source>Failed to open the ZP file.</source>
        <translation>打开 ZP 文件失败。</translation>
    </message>
    <message>
        <source>Warning word not read</source>
        <translation>警告字未读到</translation>
    </message>
    <message>
        <source>Work Mode not read</source>
        <translation>工作模式未读到</translation>
    </message>
    <message>
        <source>%1 not written (&quot;%2&quot;): %3</source>
        <translation>%1 未写入（“%2”）：%3</translation>
    </message>
    <message>
        <source>Opened without these entries, whose names are not plain table names:
%1</source>
        <translation>已打开，但以下条目被拒绝，其名称不是普通的表名：
%1</translation>
    </message>
</context>
<context>
    <name>MyObserver</name>
    <message>
        <source>The drive refused to read this object: %1</source>
        <translation>驱动器拒绝读取此对象：%1</translation>
    </message>
    <message>
        <source>Not a live value: the link to the drive is closed.</source>
        <translation>不是实时值：与驱动器的连接已关闭。</translation>
    </message>
</context>
<context>
    <name>SpecialistTable</name>
    <message>
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Context menu</source>
        <translation>右键菜单</translation>
    </message>
    <message>
        <source>Add Row</source>
        <translation>添加行</translation>
    </message>
    <message>
        <source>Delete Row</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Not a live value: the link to the drive is closed.</source>
        <translation>不是实时值：与驱动器的连接已关闭。</translation>
    </message>
    <message>
        <source>The drive refused to read this object: %1</source>
        <translation>驱动器拒绝读取此对象：%1</translation>
    </message>
</context>
<context>
    <name>SwitchModePasswordDialog</name>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>密码: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
