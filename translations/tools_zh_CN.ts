<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BackupCommand</name>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="69" />
        <source>link lost: drive %1 on %2 does not answer</source>
        <translation>连接丢失: %2 上的驱动器 %1 无应答</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="113" />
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1: %2</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="122" />
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="129" />
        <source>%1: skipped: %2</source>
        <translation>%1: 已跳过: %2</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="136" />
        <source>usage: backup CDO_FILE --out FILE.cdi</source>
        <translation>用法: backup CDO_FILE --out FILE.cdi</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="157" />
        <location filename="../src/cli/BackupCommand.cpp" line="226" />
        <location filename="../src/cli/BackupCommand.cpp" line="288" />
        <source>FAILED	%1	%2	%3</source>
        <translation>失败	%1	%2	%3</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="162" />
        <source>%1 objects saved to %2, %3 failed</source>
        <translation>%1 个对象已保存到 %2, %3 个失败</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="168" />
        <source>changed</source>
        <translation>不同</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="168" />
        <source>same</source>
        <translation>相同</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="174" />
        <source>usage: restore FILE.cdi [--store] [--dry-run] [--all]</source>
        <translation>用法: restore FILE.cdi [--store] [--dry-run] [--all]</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="183" />
        <source># saved from %1 (software %2, node %3) at %4</source>
        <translation># 保存自 %1 (软件 %2, 节点 %3), 时间 %4</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="191" />
        <source>refused	%1	%2</source>
        <translation>拒绝	%1	%2</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="212" />
        <source>%1 of %2 objects differ</source>
        <translation>%2 个对象中有 %1 个不同</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="231" />
        <source>NOT WRITTEN	%1</source>
        <translation>未写入	%1</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="233" />
        <source>%1 written, %2 failed</source>
        <translation>已写入 %1 个, %2 个失败</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="248" />
        <source>parameters stored in EEPROM</source>
        <translation>参数已保存到EEPROM</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="248" />
        <source>FAILED	101001	store: %1</source>
        <translation>失败	101001	保存: %1</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="262" />
        <source>usage: dcf CDO_FILE --out FILE.dcf</source>
        <translation>用法: dcf CDO_FILE --out FILE.dcf</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="273" />
        <source>%1: not in the parameter database, left out</source>
        <translation>%1: 参数数据库中没有, 已略去</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="296" />
        <source>%1 objects read, %2 failed, DCF saved to %3</source>
        <translation>已读取 %1 个对象, %2 个失败, DCF已保存到 %3</translation>
    </message>
</context>
<context>
    <name>BackupPlan</name>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="23" />
        <source>not in the parameter database</source>
        <translation>参数数据库中没有此对象</translation>
    </message>
</context>
<context>
    <name>ChangeDatWidget</name>
    <message>
        <location filename="../src/tools/pages/ChangeDatWidget.cpp" line="62" />
        <source>Current Dat:  </source>
        <translation>当前Dat:  </translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ChangeDatWidget.cpp" line="63" />
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ChangeDatWidget.cpp" line="64" />
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=" font-weight:700;"&gt;Note:&lt;/span&gt;&lt;/p&gt;&lt;p&gt;Click &amp;quot;OK&amp;quot; to switch the dat file. After switching, the program&lt;/p&gt;&lt;p&gt;will not automatically switch the dat file based on the software&lt;/p&gt;&lt;p&gt;version during this session. &lt;/p&gt;&lt;/body&gt;&lt;/html&gt;
</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=" font-weight:700;"&gt;注意:&lt;/span&gt;&lt;/p&gt;&lt;p&gt;点击&amp;quot;确定&amp;quot;切换dat文件。切换后, 本次运行期间&lt;/p&gt;&lt;p&gt;程序不再根据软件版本&lt;/p&gt;&lt;p&gt;自动切换dat文件。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;
</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ChangeDatWidget.cpp" line="104" />
        <source>Select File</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ChangeDatWidget.cpp" line="115" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ChangeDatWidget.cpp" line="115" />
        <source>The selected file does not exist.</source>
        <translation>所选文件不存在。</translation>
    </message>
</context>
<context>
    <name>DCF_ConverterWidget</name>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="79" />
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="80" />
        <source>Read From
 Driver</source>
        <translation>从驱动器
读取</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="81" />
        <source>Save to File</source>
        <translation>保存到文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="82" />
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="82" />
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="82" />
        <source>Driver Value</source>
        <translation>驱动器值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="82" />
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="102" />
        <source>Select CDO File</source>
        <translation>选择CDO文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="134" />
        <source>%1 objects to read.</source>
        <translation>待读取 %1 个对象。</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="140" />
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="148" />
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="152" />
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="173" />
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="210" />
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="217" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="148" />
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="217" />
        <source>You should load cdo file first!</source>
        <translation>请先加载cdo文件!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="152" />
        <source>You should connect to driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="207" />
        <source>Read complete.</source>
        <translation>读取完成。</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="223" />
        <source>Save DCF File</source>
        <translation>保存DCF文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="228" />
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="228" />
        <source>File saved successfully!</source>
        <translation>文件保存成功!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="243" />
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="243" />
        <source>Failed to clear the existing file.</source>
        <translation>无法清空已有文件。</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="246" />
        <source>Saved to %1</source>
        <translation>已保存到 %1</translation>
    </message>
</context>
<context>
    <name>DcfAboutWidget</name>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="255" />
        <source>This is Version 1.0.0</source>
        <translation>当前版本 1.0.0</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/DCF_ConverterWidget.cpp" line="256" />
        <source>Version 1.0.0</source>
        <translation>版本 1.0.0</translation>
    </message>
</context>
<context>
    <name>DcfModel</name>
    <message>
        <location filename="../src/tools/DcfModel.cpp" line="57" />
        <source>The size of %1 in line %2 should be %3!</source>
        <translation>第 %2 行的 %1 长度应为 %3!</translation>
    </message>
</context>
<context>
    <name>ParameterFiles</name>
    <message>
        <location filename="../src/tools/ParameterFiles.cpp" line="61" />
        <source>The length of %1 in line %2 is not 8!</source>
        <translation>第 %2 行的 %1 长度不是8!</translation>
    </message>
    <message>
        <location filename="../src/tools/ParameterFiles.cpp" line="65" />
        <source>%1 in line %2 is not hexadecimal.</source>
        <translation>第 %2 行的 %1 不是十六进制。</translation>
    </message>
    <message>
        <location filename="../src/tools/ParameterFiles.cpp" line="116" />
        <source>Line %1 does not have three fields (key,value,result).</source>
        <translation>第 %1 行不是三个字段(键,值,结果)。</translation>
    </message>
    <message>
        <location filename="../src/tools/ParameterFiles.cpp" line="121" />
        <source>The key %1 in line %2 is not eight hexadecimal characters.</source>
        <translation>第 %2 行的键 %1 不是8个十六进制字符。</translation>
    </message>
    <message>
        <location filename="../src/tools/ParameterFiles.cpp" line="126" />
        <source>The result %1 in line %2 is neither True nor False.</source>
        <translation>第 %2 行的结果 %1 既不是True也不是False。</translation>
    </message>
    <message>
        <location filename="../src/tools/ParameterFiles.cpp" line="136" />
        <source>The value of %1 in line %2 is empty.</source>
        <translation>第 %2 行 %1 的值为空。</translation>
    </message>
</context>
<context>
    <name>ReadSettingsWidget</name>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="153" />
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="154" />
        <source>Read From
 Driver</source>
        <translation>从驱动器
读取</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="155" />
        <source>Save to File</source>
        <translation>保存到文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="156" />
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="157" />
        <source>Fail Only</source>
        <translation>仅显示失败</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="158" />
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="158" />
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="158" />
        <source>Driver Value</source>
        <translation>驱动器值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="158" />
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="186" />
        <source>Select CDO File</source>
        <translation>选择CDO文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="226" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="234" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="238" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="256" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="298" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="312" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="332" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="234" />
        <source>You should load cdo file first!</source>
        <translation>请先加载cdo文件!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="238" />
        <source>You should connect to driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="252" />
        <source>Reading...</source>
        <translation>正在读取...</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="292" />
        <source>Finished! Fail num: %1</source>
        <translation>完成! 失败数: %1</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="312" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="332" />
        <source>Please read data first!</source>
        <translation>请先读取数据!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="318" />
        <source>Save cdi File</source>
        <translation>保存cdi文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="339" />
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="339" />
        <source>Failed to open the file for writing.</source>
        <translation>无法打开文件进行写入。</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="342" />
        <source>Saved to %1</source>
        <translation>已保存到 %1</translation>
    </message>
</context>
<context>
    <name>RestorePlan</name>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="105" />
        <location filename="../src/tools/TransferPlans.cpp" line="284" />
        <source>Invalid</source>
        <translation>无效</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="108" />
        <source>not in the parameter database</source>
        <translation>参数数据库中没有此对象</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="111" />
        <source>read-only</source>
        <translation>只读</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="114" />
        <source>cannot be written by value</source>
        <translation>不能按数值写入</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="122" />
        <source>line %1: %2</source>
        <translation>第 %1 行: %2</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="206" />
        <source>written, but not read back: %1</source>
        <translation>已写入, 但未能读回: %1</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="207" />
        <location filename="../src/tools/TransferPlans.cpp" line="289" />
        <source>refused: %1</source>
        <translation>被拒绝: %1</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="213" />
        <source>the drive keeps %1 instead of %2</source>
        <translation>驱动器保持 %1 而不是 %2</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="273" />
        <source>the drive's answer was not a value</source>
        <translation>驱动器的应答不是数值</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="287" />
        <source>not written: %1</source>
        <translation>未写入: %1</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="295" />
        <source>differs</source>
        <translation>不同</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="295" />
        <source>same</source>
        <translation>相同</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="297" />
        <source>same, not written</source>
        <translation>相同, 未写入</translation>
    </message>
    <message>
        <location filename="../src/tools/TransferPlans.cpp" line="301" />
        <source>False: %1</source>
        <translation>False: %1</translation>
    </message>
</context>
<context>
    <name>SequenceRun</name>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="174" />
        <source>A transfer is running already.</source>
        <translation>已有传输正在进行。</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="178" />
        <source>You should connect to driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="183" />
        <source>The drive is still being read after connecting; try again in a moment.</source>
        <translation>连接后仍在读取驱动器, 请稍后再试。</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="187" />
        <source>The link is busy with the oscilloscope or a firmware download.</source>
        <translation>通信链路正被示波器或固件下载占用。</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="158" />
        <location filename="../src/tools/ObjectSequence.cpp" line="200" />
        <source>the link was lost</source>
        <translation>连接丢失</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="158" />
        <source>the link was closed</source>
        <translation>连接已关闭</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="185" />
        <source>The last transfer is still waiting for the drive's answer; try again in a moment.</source>
        <translation>上一次传输仍在等待驱动器应答, 请稍后再试。</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="206" />
        <source>the link was taken over by another request</source>
        <translation>链路被其他请求占用</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="225" />
        <source>Stopped at object %1 (%2 of %3 done): %4.</source>
        <translation>在对象 %1 处停止(已完成 %2/%3): %4。</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="230" />
        <source>Stopped: %1.</source>
        <translation>已停止: %1。</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="219" />
        <source>stopped by the user</source>
        <translation>用户停止</translation>
    </message>
    <message>
        <location filename="../src/tools/ObjectSequence.cpp" line="248" />
        <source>the transfer ended early</source>
        <translation>传输提前结束</translation>
    </message>
</context>
<context>
    <name>ToolPages</name>
    <message>
        <location filename="../src/tools/pages/ToolPages.cpp" line="17" />
        <source>Transfer Settings</source>
        <translation>传输设置</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ToolPages.cpp" line="34" />
        <source>DCF Generator</source>
        <translation>DCF生成器</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ToolPages.cpp" line="45" />
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/ToolPages.cpp" line="55" />
        <source>Change Dat</source>
        <translation>切换Dat</translation>
    </message>
</context>
<context>
    <name>TransferSettingsWidget</name>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="741" />
        <source>Write Settings to Driver</source>
        <translation>写入设置到驱动器</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="742" />
        <source>Read Settings from Driver</source>
        <translation>从驱动器读取设置</translation>
    </message>
</context>
<context>
    <name>WriteSettingsWidget</name>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="411" />
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="412" />
        <source>Compare with
Driver</source>
        <translation>与驱动器
比较</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="413" />
        <source>Write to
Driver</source>
        <translation>写入
驱动器</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="414" />
        <source>Retry
Failed</source>
        <translation>重试
失败项</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="415" />
        <source>Save in
 EEPROM</source>
        <translation>保存到
EEPROM</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="416" />
        <source>Reboot</source>
        <translation>重启</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="417" />
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="418" />
        <source>Write only what differs</source>
        <translation>只写入不同的值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="419" />
        <source>Fail Only</source>
        <translation>仅显示失败</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="420" />
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="420" />
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="420" />
        <source>Source Value</source>
        <translation>源值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="420" />
        <source>Check Value</source>
        <translation>校验值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="421" />
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="421" />
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="421" />
        <source>File Value</source>
        <translation>文件值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="421" />
        <source>Drive Value</source>
        <translation>驱动器值</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="453" />
        <source>Select CDI File</source>
        <translation>选择CDI文件</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="493" />
        <source>Saved from %1 (software %2, node %3) at %4.</source>
        <translation>保存自 %1 (软件 %2, 节点 %3), 时间 %4。</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="498" />
        <source>Line %1 skipped: %2</source>
        <translation>第 %1 行已跳过: %2</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="501" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="532" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="536" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="583" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="635" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="661" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="663" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="686" />
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="693" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="532" />
        <source>You should load cdi file first!</source>
        <translation>请先加载cdi文件!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="536" />
        <source>You should connect to driver first!</source>
        <translation>请先连接驱动器!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="554" />
        <source>Comparing...</source>
        <translation>正在比较...</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="592" />
        <source>Writing %1 objects...</source>
        <translation>正在写入 %1 个对象...</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="632" />
        <source>%1 of %2 objects differ from the drive.</source>
        <translation>%2 个对象中有 %1 个与驱动器不同。</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="645" />
        <source>Finished! Fail num: %1</source>
        <translation>完成! 失败数: %1</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="646" />
        <source>(%1 written)</source>
        <translation>(已写入 %1 个)</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="663" />
        <source>Writing to %1 failed!</source>
        <translation>写入 %1 失败!</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="686" />
        <source>Are you sure about saving parameters to EEPROM?</source>
        <translation>确定要将参数保存到EEPROM吗?</translation>
    </message>
    <message>
        <location filename="../src/tools/pages/TransferSettingsWidget.cpp" line="693" />
        <source>Are you sure about rebooting?</source>
        <translation>确定要重启吗?</translation>
    </message>
</context>
</TS>