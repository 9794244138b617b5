<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DictionaryWidget</name>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="146"/>
        <source>Not a live value: the link to the drive is closed.</source>
        <translation>不是实时数值:与驱动器的连接已关闭。</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="165"/>
        <source>Index, name or Modbus address</source>
        <translation>索引、名称或ModBus地址</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="166"/>
        <source>Search</source>
        <translation>查找</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="167"/>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="168"/>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="170"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="171"/>
        <location filename="../src/views/DictionaryWidget.cpp" line="312"/>
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="171"/>
        <location filename="../src/views/DictionaryWidget.cpp" line="313"/>
        <source>Sub.</source>
        <translation>子索引</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="171"/>
        <location filename="../src/views/DictionaryWidget.cpp" line="313"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="307"/>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="314"/>
        <source>Data type</source>
        <translation>数据类型</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="314"/>
        <source>Attribute</source>
        <translation>属性</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="315"/>
        <source>Range (raw)</source>
        <translation>范围(原始值)</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="315"/>
        <source>Default unit</source>
        <translation>默认单位</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="316"/>
        <source>ModBus</source>
        <translation>ModBus</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="316"/>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="321"/>
        <source>Help: </source>
        <translation>帮助: </translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="322"/>
        <source>Units and formulas (N is the raw value):</source>
        <translation>单位及换算公式(N为原始值):</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="374"/>
        <source>Please connect driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/views/DictionaryWidget.cpp" line="378"/>
        <source>Type a new value first.</source>
        <translation>请先输入新数值。</translation>
    </message>
</context>
<context>
    <name>DigitalIoWidget</name>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="186"/>
        <source>Num</source>
        <translation>序号</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="186"/>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="186"/>
        <source>Simulate</source>
        <translation>仿真</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="186"/>
        <source>Real</source>
        <translation>实际</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="186"/>
        <source>Polarity</source>
        <translation>极性</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="186"/>
        <source>Internal</source>
        <translation>内部</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="190"/>
        <source>Clear All Functions</source>
        <translation>清除全部功能</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="192"/>
        <source>Choose functions</source>
        <translation>选择功能</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="193"/>
        <location filename="../src/views/DigitalIoWidget.cpp" line="290"/>
        <source>No function</source>
        <translation>无功能</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="240"/>
        <source>Please connect driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="260"/>
        <source>Not read from the drive yet; try again in a moment.</source>
        <translation>尚未从驱动器读到数值,请稍后再试。</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="290"/>
        <source>Unknown function %1</source>
        <translation>未知功能 %1</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="303"/>
        <source>Forced</source>
        <translation>强制</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="303"/>
        <source>Off</source>
        <translation>关</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="303"/>
        <source>Inverted</source>
        <translation>取反</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="303"/>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
</context>
<context>
    <name>DrivePages</name>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="41"/>
        <source>Object Dictionary</source>
        <translation>对象字典</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="60"/>
        <source>Error Display</source>
        <translation>错误显示</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="61"/>
        <source>Error History</source>
        <translation>错误历史</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="62"/>
        <source>Digital In</source>
        <translation>数字输入</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="64"/>
        <source>Digital Out</source>
        <translation>数字输出</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="66"/>
        <source>Init Save Reboot</source>
        <translation>初始化 保存 重启</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="67"/>
        <source>ModBus List</source>
        <translation>ModBus列表</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="68"/>
        <source>RPDOSetting Specialist</source>
        <translation>RPDO设置 专家</translation>
    </message>
    <message>
        <location filename="../src/views/DrivePages.cpp" line="70"/>
        <source>TPDOSetting Specialist</source>
        <translation>TPDO设置 专家</translation>
    </message>
</context>
<context>
    <name>ErrorDisplayWidget</name>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="100"/>
        <source>Error_State 1</source>
        <translation>错误状态字 1</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="101"/>
        <source>Error_State 2</source>
        <translation>错误状态字 2</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="102"/>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="242"/>
        <source>Errors seen while connected</source>
        <translation>连接期间出现的错误</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="103"/>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="104"/>
        <source>Appeared</source>
        <translation>出现时间</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="104"/>
        <source>Cleared</source>
        <translation>消除时间</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="104"/>
        <source>Bit</source>
        <translation>位</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="104"/>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="122"/>
        <source>The drive always reports this fault.</source>
        <translation>驱动器始终报告此故障,不可屏蔽。</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="151"/>
        <source>Mask</source>
        <translation>屏蔽</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="151"/>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="205"/>
        <source>Please connect driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="205"/>
        <source>The mask has not been read yet.</source>
        <translation>尚未读到屏蔽字。</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="228"/>
        <location filename="../src/views/ErrorDisplayWidget.cpp" line="243"/>
        <source>active</source>
        <translation>未消除</translation>
    </message>
</context>
<context>
    <name>ErrorHistoryWidget</name>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>Code</source>
        <translation>代码</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>DC V</source>
        <translation>母线 V</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>RPM</source>
        <translation>转速</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>Ap</source>
        <translation>电流 Ap</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>Operation Mode</source>
        <translation>运行模式</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>PWM State</source>
        <translation>PWM状态</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="43"/>
        <source>Time Min</source>
        <translation>时间 min</translation>
    </message>
    <message>
        <location filename="../src/views/ErrorHistoryWidget.cpp" line="49"/>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
</context>
<context>
    <name>ErrorsCommand</name>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="69"/>
        <source>no answer from drive %1 on %2</source>
        <translation>驱动器 %1 在 %2 上无应答</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="108"/>
        <source>error word %1: not read (%2)</source>
        <translation>错误状态字 %1:未读到(%2)</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="115"/>
        <source>error word %1: %2  mask %3</source>
        <translation>错误状态字 %1:%2  屏蔽 %3</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="115"/>
        <source>not read</source>
        <translation>未读到</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="132"/>
        <source>error history: not read</source>
        <translation>错误历史:未读到</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>Code</source>
        <translation>代码</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>DC V</source>
        <translation>母线 V</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>RPM</source>
        <translation>转速</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>Ap</source>
        <translation>电流 Ap</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>Operation Mode</source>
        <translation>运行模式</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>PWM State</source>
        <translation>PWM状态</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="135"/>
        <source>Time Min</source>
        <translation>时间 min</translation>
    </message>
    <message>
        <location filename="../src/cli/ErrorsCommand.cpp" line="136"/>
        <source>error history, newest first:</source>
        <translation>错误历史(最新在前):</translation>
    </message>
</context>
<context>
    <name>FunctionSelectDialog</name>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="35"/>
        <source>Functions of %1</source>
        <translation>%1 的功能</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="37"/>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="37"/>
        <source>Item</source>
        <translation>项目</translation>
    </message>
    <message>
        <location filename="../src/views/DigitalIoWidget.cpp" line="82"/>
        <source>Can&apos;t configure like this!</source>
        <translation>不能这样配置!</translation>
    </message>
</context>
<context>
    <name>InitSaveRebootWidget</name>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="43"/>
        <source>Save Control Parameters</source>
        <translation>保存控制参数</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="44"/>
        <source>Save Motor Parameters</source>
        <translation>保存电机参数</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="45"/>
        <source>Init Control Parameters</source>
        <translation>初始化控制参数</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="46"/>
        <source>Reboot</source>
        <translation>重启</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="58"/>
        <source>Store the drive&apos;s control parameters in its memory, replacing the stored ones?</source>
        <translation>将驱动器的控制参数保存到其存储器中,覆盖已保存的参数?</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="60"/>
        <source>Store the drive&apos;s motor parameters in its memory, replacing the stored ones?</source>
        <translation>将驱动器的电机参数保存到其存储器中,覆盖已保存的参数?</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="62"/>
        <source>Reset the drive&apos;s control parameters to their factory values? The present tuning is lost unless it has been saved to a file.</source>
        <translation>将驱动器的控制参数恢复为出厂值?当前的调试结果若未保存到文件将会丢失。</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="65"/>
        <source>Restart the drive? The axis stops, and values not stored are lost.</source>
        <translation>重启驱动器?轴将停止,未保存的数值将丢失。</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="74"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="74"/>
        <source>Please connect driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="78"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="80"/>
        <source>Nothing was sent.</source>
        <translation>未发送任何命令。</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="94"/>
        <source>Restart sent; the drive answers again in a few seconds.</source>
        <translation>已发送重启命令,驱动器几秒后重新应答。</translation>
    </message>
    <message>
        <location filename="../src/views/InitSaveRebootWidget.cpp" line="95"/>
        <source>Sent.</source>
        <translation>已发送。</translation>
    </message>
</context>
<context>
    <name>ModBusTable</name>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="60"/>
        <source>ModBus</source>
        <translation>ModBus</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="60"/>
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="60"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="60"/>
        <source>ATTR</source>
        <translation>属性</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="60"/>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="61"/>
        <source>Save as CSV...</source>
        <translation>另存为CSV...</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="79"/>
        <source>Save the Modbus List</source>
        <translation>保存ModBus列表</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="80"/>
        <source>CSV files (*.csv)</source>
        <translation>CSV文件 (*.csv)</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="87"/>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/views/ModBusTable.cpp" line="87"/>
        <source>The list was not saved: %1</source>
        <translation>列表未保存:%1</translation>
    </message>
</context>
<context>
    <name>ModbusListCommand</name>
    <message>
        <location filename="../src/cli/ModbusListCommand.cpp" line="28"/>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1:%2</translation>
    </message>
    <message>
        <location filename="../src/cli/ModbusListCommand.cpp" line="31"/>
        <source>%1 objects written to %2</source>
        <translation>已将 %1 个对象写入 %2</translation>
    </message>
</context>
<context>
    <name>ObjectPicker</name>
    <message>
        <location filename="../src/views/ObjectPicker.cpp" line="24"/>
        <source>Choose an Object</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <location filename="../src/views/ObjectPicker.cpp" line="41"/>
        <source>Can&apos;t add a String!</source>
        <translation>不能添加字符串!</translation>
    </message>
</context>
<context>
    <name>PdoWidget</name>
    <message>
        <location filename="../src/views/PdoWidget.cpp" line="82"/>
        <source>(empty)</source>
        <translation>(空)</translation>
    </message>
    <message>
        <location filename="../src/views/PdoWidget.cpp" line="84"/>
        <source>Mapping: not read yet</source>
        <translation>映射:尚未读取</translation>
    </message>
    <message>
        <location filename="../src/views/PdoWidget.cpp" line="84"/>
        <source>Mapping:</source>
        <translation>映射:</translation>
    </message>
</context>
</TS>
