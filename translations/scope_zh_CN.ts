<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ScopeAcquisition</name>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="105"/>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="173"/>
        <source>A recording is already running.</source>
        <translation>已有一次采集正在进行。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="107"/>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="110"/>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="173"/>
        <source>You should connect driver first!</source>
        <translation>请先连接驱动器！</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="149"/>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="150"/>
        <source>The set-up could not be written to %1.</source>
        <translation>无法写入采样设置 %1。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="232"/>
        <source>The drive&apos;s recording cannot be read: %1</source>
        <translation>无法读取驱动器的采样数据：%1</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="245"/>
        <source>The recording could not be started.</source>
        <translation>无法启动采集。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="283"/>
        <source>The drive refused the set-up of %1: %2</source>
        <translation>驱动器拒绝了 %1 的设置：%2</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="295"/>
        <source>The drive refused to start a recording: %1</source>
        <translation>驱动器拒绝启动采集：%1</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="304"/>
        <source>The drive refused to give its recording set-up: %1</source>
        <translation>驱动器拒绝提供采样设置：%1</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="341"/>
        <source>The drive refused a channel read: %1</source>
        <translation>驱动器拒绝读取通道：%1</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="348"/>
        <source>The drive refused the upload: %1</source>
        <translation>驱动器拒绝上传采样数据：%1</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="349"/>
        <source>The recording arrived incomplete.</source>
        <translation>采样数据不完整。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeAcquisition.cpp" line="400"/>
        <source>The link to the drive was closed or lost.</source>
        <translation>与驱动器的连接已关闭或丢失。</translation>
    </message>
</context>
<context>
    <name>ScopeCommand</name>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="52"/>
        <source>--mode is driver or computer, not &quot;%1&quot;</source>
        <translation>--mode 只能是 driver 或 computer，而不是“%1”</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="56"/>
        <source>--channels names 1 to 4 objects, e.g. --channels 606C00,606300</source>
        <translation>--channels 需给出 1 到 4 个对象，例如 --channels 606C00,606300</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="63"/>
        <location filename="../src/cli/ScopeCommand.cpp" line="93"/>
        <source>unknown object %1</source>
        <translation>未知对象 %1</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="67"/>
        <source>at most two objects wider than 16 bits can be recorded at once</source>
        <translation>一次最多只能采集两个超过 16 位的对象</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="84"/>
        <source>--sample-time is a whole number of 62.5 us steps, at least 1</source>
        <translation>--sample-time 是以 62.5 us 为单位的整数，至少为 1</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="87"/>
        <source>--samples is a whole number, at least 1</source>
        <translation>--samples 是整数，至少为 1</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="90"/>
        <source>computer mode needs --seconds S or --samples N</source>
        <translation>computer 模式需要 --seconds S 或 --samples N</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="106"/>
        <source>--edge is rising, falling or both, not &quot;%1&quot;</source>
        <translation>--edge 只能是 rising、falling 或 both，而不是“%1”</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="123"/>
        <source>--out names a .scope3 file</source>
        <translation>--out 需为 .scope3 文件</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="172"/>
        <source>link lost: drive %1 on %2 does not answer</source>
        <translation>连接丢失：%2 上的驱动器 %1 无应答</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="182"/>
        <source>no recording within %1 s</source>
        <translation>%1 秒内没有得到采样数据</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="205"/>
        <source>%1 samples per channel, channels: %2, duration: %3%4</source>
        <translation>每通道 %1 个采样点，通道数：%2，时长：%3%4</translation>
    </message>
    <message>
        <location filename="../src/cli/ScopeCommand.cpp" line="208"/>
        <source>, written to %1</source>
        <translation>，已写入 %1</translation>
    </message>
</context>
<context>
    <name>ScopeData</name>
    <message>
        <location filename="../src/scope/ScopeData.cpp" line="153"/>
        <source>time (ms)</source>
        <translation>时间 (ms)</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeData.cpp" line="154"/>
        <source>sample</source>
        <translation>采样点</translation>
    </message>
</context>
<context>
    <name>ScopeFile</name>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="52"/>
        <source>Line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="68"/>
        <source>The scope file is not compatible. Please check!</source>
        <translation>示波器文件不兼容，请检查！</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="79"/>
        <source>The scope3 file is not compatible. Please use version 1.0.4 beta or earlier to open it!</source>
        <translation>scope3 文件不兼容，请使用 1.0.4 beta 或更早的版本打开！</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="84"/>
        <source>the trigger mode &quot;%1&quot; is not a number.</source>
        <translation>触发方式“%1”不是数字。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="89"/>
        <source>field 4 must be 0 or 1, not &quot;%1&quot;.</source>
        <translation>第 4 个字段必须为 0 或 1，而不是“%1”。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="94"/>
        <source>the trigger object &quot;%1&quot; is not a hexadecimal number.</source>
        <translation>触发对象“%1”不是十六进制数。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="120"/>
        <source>&quot;%1&quot; is not a formula value (od(value)).</source>
        <translation>“%1”不是公式值（od(value)）。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="135"/>
        <source>a channel line has 2 fields, this one has %1.</source>
        <translation>通道行应有 2 个字段，此行有 %1 个。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="139"/>
        <source>the channel object &quot;%1&quot; is not a number.</source>
        <translation>通道对象“%1”不是数字。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="143"/>
        <source>a channel in use names no object.</source>
        <translation>启用的通道没有指定对象。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="151"/>
        <source>a sample row has %1 fields, this one has %2.</source>
        <translation>采样行应有 %1 个字段，此行有 %2 个。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="160"/>
        <source>CH%1 holds &quot;%2&quot;, which is not a whole number.</source>
        <translation>CH%1 的值“%2”不是整数。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="162"/>
        <source>CH%1 has a sample after its last one.</source>
        <translation>CH%1 在最后一个采样点之后仍有数据。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="176"/>
        <location filename="../src/scope/ScopeFile.cpp" line="188"/>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="201"/>
        <source>Cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="219"/>
        <source>the file is empty.</source>
        <translation>文件为空。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeFile.cpp" line="242"/>
        <source>the file ends before its four channel lines.</source>
        <translation>文件在四个通道行之前就结束了。</translation>
    </message>
</context>
<context>
    <name>ScopePlotWidget</name>
    <message>
        <location filename="../src/scope/ScopePlotWidget.cpp" line="42"/>
        <source>Samples</source>
        <translation>采样点数</translation>
    </message>
</context>
<context>
    <name>ScopeSetup</name>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="54"/>
        <source>You should select at least one channel</source>
        <translation>请至少选择一个通道</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="67"/>
        <source>%1 in channels CH%2</source>
        <translation>%1 位于通道 CH%2</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="70"/>
        <source>Duplicate channels detected: %1.</source>
        <translation>检测到重复通道：%1。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="74"/>
        <source>CH%1: %2 cannot be recorded (only objects of 8, 16 or 32 bits).</source>
        <translation>CH%1：无法采集 %2（只能采集 8、16 或 32 位对象）。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="80"/>
        <source>CH%1 and CH%2 share one 32-bit slot: only one of them can record a 32-bit object.</source>
        <translation>CH%1 与 CH%2 共用一个 32 位通道，只有其中一个可以采集 32 位对象。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="116"/>
        <source>Trigger level: %1</source>
        <translation>触发电平：%1</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeSetup.cpp" line="128"/>
        <source>Please input a Hex Value, and the value cannot greater than FFFFFFFF!</source>
        <translation>请输入十六进制数，且不能大于 FFFFFFFF！</translation>
    </message>
</context>
<context>
    <name>ScopeWidget</name>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="71"/>
        <source>Waiting for the drive&apos;s recording…</source>
        <translation>等待驱动器采集完成…</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="73"/>
        <source>Uploading the recording…</source>
        <translation>正在上传采样数据…</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="75"/>
        <source>Sampling…</source>
        <translation>正在采样…</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="117"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="619"/>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="118"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="620"/>
        <source>Reread</source>
        <translation>重读</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="121"/>
        <source>Single</source>
        <translation>单次</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="124"/>
        <source>Sample mode</source>
        <translation>采样模式</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="134"/>
        <source>Drive recorder</source>
        <translation>驱动器采样设置</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="147"/>
        <source>Trigger</source>
        <translation>触发</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="162"/>
        <source>Using Mask</source>
        <translation>使用掩码</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="165"/>
        <source>Sample time (x62.5us)</source>
        <translation>采样周期 (x62.5us)</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="168"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="793"/>
        <source>Samples</source>
        <translation>采样点数</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="174"/>
        <source>Level</source>
        <translation>电平</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="177"/>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="210"/>
        <source>Object</source>
        <translation>对象</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="210"/>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="210"/>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="210"/>
        <source>Visible</source>
        <translation>显示</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="211"/>
        <source>Y/div</source>
        <translation>Y/格</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="211"/>
        <source>Y centre</source>
        <translation>Y 中心</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="236"/>
        <source>Fit</source>
        <translation>适应</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="328"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="329"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="330"/>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="331"/>
        <source>CSV…</source>
        <translation>CSV…</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="332"/>
        <source>PNG…</source>
        <translation>PNG…</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="333"/>
        <source>Keep shown</source>
        <translation>保留当前</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="334"/>
        <source>From file…</source>
        <translation>从文件…</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="335"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="341"/>
        <source>Reference curve:</source>
        <translation>参考曲线：</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="346"/>
        <source>Export CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="348"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="353"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="364"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="660"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="686"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="1079"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="351"/>
        <source>Export PNG</source>
        <translation>导出 PNG</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="359"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="1072"/>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="424"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="619"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="620"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="425"/>
        <source>Driver</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="426"/>
        <source>Computer</source>
        <translation>电脑</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="427"/>
        <source>Signed</source>
        <translation>有符号</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="428"/>
        <source>Unsigned</source>
        <translation>无符号</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="429"/>
        <source>Scope Mode: Import. Switch to Normal Mode press &lt;a href=&apos;here&apos; style=&apos;color:red;&apos;&gt;here&lt;/a&gt;.</source>
        <translation>示波器模式：导入。切换到正常模式请点击&lt;a href=&apos;here&apos; style=&apos;color:red;&apos;&gt;这里&lt;/a&gt;。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="430"/>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="431"/>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="431"/>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="431"/>
        <source>RMS</source>
        <translation>有效值</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="431"/>
        <source>P-P</source>
        <translation>峰峰值</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="452"/>
        <source>Both edges</source>
        <translation>双边沿</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="454"/>
        <source>Rising edge</source>
        <translation>上升沿</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="456"/>
        <source>Falling edge</source>
        <translation>下降沿</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="761"/>
        <source>CH%1 is shown in DEC: %2</source>
        <translation>CH%1 以 DEC 显示：%2</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="810"/>
        <source>Time (%1)</source>
        <translation>时间 (%1)</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="937"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="977"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="1053"/>
        <source>There is no data to save.</source>
        <translation>没有可保存的数据。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="941"/>
        <source>The file type is not supported.</source>
        <translation>不支持该文件类型。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="1002"/>
        <source>Cannot write %1.</source>
        <translation>无法写入 %1。</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="1053"/>
        <location filename="../src/scope/ScopeWidget.cpp" line="1064"/>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="../src/scope/ScopeWidget.cpp" line="1058"/>
        <source>Save Data</source>
        <translation>保存数据</translation>
    </message>
</context>
</TS>
