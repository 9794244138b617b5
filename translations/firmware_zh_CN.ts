<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DownloadPanel</name>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="128"/>
        <source>RS232 Download </source>
        <translation>RS232 下载 </translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="130"/>
        <source>RS485 Download</source>
        <translation>RS485 下载</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="132"/>
        <source>CAN Download</source>
        <translation>CAN 下载</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="133"/>
        <source>Load File</source>
        <translation>加载文件</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="134"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="251"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="257"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="287"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="134"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="251"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="257"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="287"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="135"/>
        <source>SoftWare Version:</source>
        <translation>软件版本：</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="136"/>
        <source>Current FW CRC:</source>
        <translation>当前固件 CRC：</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="137"/>
        <source>Note: if the communication break while downloading, please first power-on
 again, then press [Download] button, and finally connect. Otherwise will fail.</source>
        <translation>注意：如果下载过程中通讯中断，请先重新上电，
 然后按 [下载] 按钮，最后再连接。否则会失败。</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="139"/>
        <source>To boost download speed with 485, adjust the 485 port as follows: 
1.Device Manager -&gt; 2.Port Properties -&gt; 3.Port Settings -&gt; 4.Advanced
 -&gt; 5.Set Latency Timer(milliseconds) to 1.</source>
        <translation>要提高 485 下载速度，请按如下方式设置 485 端口：
1.设备管理器 -&gt; 2.端口属性 -&gt; 3.端口设置 -&gt; 4.高级
 -&gt; 5.将延迟计时器（毫秒）设为 1。</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="176"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="208"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="212"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="237"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="268"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="279"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="325"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="189"/>
        <source>Select Marlo File</source>
        <translation>选择 Marlo 文件</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="189"/>
        <source>Marlo Files(*.Marlo)</source>
        <translation>Marlo 文件(*.Marlo)</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="208"/>
        <source>You should load firmware first!</source>
        <translation>请先加载固件！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="212"/>
        <source>Please connect driver first!</source>
        <translation>请先连接驱动器！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="225"/>
        <source>The drive did not give its software version.</source>
        <translation>驱动器未返回软件版本。</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="225"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="230"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="240"/>
        <location filename="../src/firmware/DownloadWidget.cpp" line="271"/>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="226"/>
        <source>The drive did not give its software version: it cannot be told whether the firmware &quot;%1&quot; fits. Download it anyway?</source>
        <translation>驱动器未返回软件版本：无法判断固件“%1”是否匹配。仍要下载吗？</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="231"/>
        <source>Drive software version: %1; firmware in the file: %2.</source>
        <translation>驱动器软件版本：%1；文件中的固件：%2。</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="233"/>
        <source>The firmware &quot;%1&quot; does not fit the connected drive (%2). Download it anyway?</source>
        <translation>固件“%1”与所连接的驱动器（%2）不匹配。仍要下载吗？</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="240"/>
        <source>Download stopped!</source>
        <translation>下载已停止！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="265"/>
        <source>Download Status</source>
        <translation>下载状态</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="297"/>
        <source>%1 of %2 bytes</source>
        <translation>%1 / %2 字节</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="299"/>
        <source>%1 bytes/s</source>
        <translation>%1 字节/秒</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="301"/>
        <source>%1 s left</source>
        <translation>剩余 %1 秒</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadWidget.cpp" line="325"/>
        <source>The connection closed during the download.</source>
        <translation>下载过程中连接已关闭。</translation>
    </message>
</context>
<context>
    <name>FirmwareCommand</name>
    <message>
        <location filename="../src/cli/FirmwareCommand.cpp" line="72"/>
        <source>firmware needs one FILE</source>
        <translation>firmware 需要一个文件（FILE）</translation>
    </message>
    <message>
        <location filename="../src/cli/FirmwareCommand.cpp" line="109"/>
        <source>the drive gives no software version; give --yes to load the file anyway</source>
        <translation>驱动器未返回软件版本；如仍要加载该文件，请加 --yes</translation>
    </message>
    <message>
        <location filename="../src/cli/FirmwareCommand.cpp" line="113"/>
        <source>drive: %1</source>
        <translation>驱动器：%1</translation>
    </message>
    <message>
        <location filename="../src/cli/FirmwareCommand.cpp" line="114"/>
        <source>file: %1 (firmware %2, %3 bytes)</source>
        <translation>文件：%1（固件 %2，%3 字节）</translation>
    </message>
    <message>
        <location filename="../src/cli/FirmwareCommand.cpp" line="117"/>
        <source>firmware %1 does not fit the drive (%2); give --yes to load it anyway</source>
        <translation>固件 %1 与驱动器（%2）不匹配；如仍要加载，请加 --yes</translation>
    </message>
</context>
<context>
    <name>FirmwareDownload</name>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="61"/>
        <source>Shake hands with no response! Please Check Connection!</source>
        <translation>握手无响应！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="62"/>
        <source>Firmware not match!</source>
        <translation>固件不匹配！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="63"/>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="75"/>
        <source>Erase with no response! Please Check Connection!</source>
        <translation>擦除无响应！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="64"/>
        <source>Write command with no response! Please Check Connection!</source>
        <translation>写命令无响应！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="65"/>
        <source>Programming overtime! Please Check Connection!</source>
        <translation>编程超时！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="74"/>
        <source>Bootloader with no response! Please Check Connection!</source>
        <translation>引导程序无响应！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="76"/>
        <source>Downloading with no response! Please Check Connection!</source>
        <translation>下载无响应！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="77"/>
        <source>Download finished but no response! Please Check Connection!</source>
        <translation>下载完成但无响应！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/DownloadConnectionChecker.cpp" line="78"/>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="183"/>
        <source>Unknown error during download! Please Check Connection!</source>
        <translation>下载过程中发生未知错误！请检查连接！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="76"/>
        <source>You should load firmware first!</source>
        <translation>请先加载固件！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="80"/>
        <source>You should connect to driver first!</source>
        <translation>请先连接驱动器！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="121"/>
        <source>Download stopped!</source>
        <translation>下载已停止！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="255"/>
        <source>The drive did not give its software version after the download.</source>
        <translation>下载后驱动器未返回软件版本。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="260"/>
        <source>The drive now runs the new firmware: %1.</source>
        <translation>驱动器现在运行新固件：%1。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="263"/>
        <source>The drive reports %1, not the version of the image (%2): it does not run the new firmware.</source>
        <translation>驱动器报告 %1，而不是镜像的版本（%2）：驱动器没有运行新固件。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="267"/>
        <source>The drive still reports %1; the image names no version to compare.</source>
        <translation>驱动器仍报告 %1；镜像未注明可比较的版本。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareDownload.cpp" line="269"/>
        <source>The drive now reports software version %1.</source>
        <translation>驱动器现在报告软件版本 %1。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareTransfer.cpp" line="17"/>
        <source>Download Finished!</source>
        <translation>下载完成！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareTransfer.cpp" line="18"/>
        <source>Firmware version error!</source>
        <translation>固件版本错误！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareTransfer.cpp" line="20"/>
        <source>Firmware data is wrong, please check!</source>
        <translation>固件数据错误，请检查！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareTransfer.cpp" line="22"/>
        <source>Programming error! Please Check Connection and Firmware!</source>
        <translation>编程错误！请检查连接和固件！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareTransfer.cpp" line="23"/>
        <source>The drive refused the download:</source>
        <translation>驱动器拒绝了下载：</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareTransfer.cpp" line="25"/>
        <source>The image is shorter than one block of the serial bootloader (4120 characters).</source>
        <translation>镜像短于串口引导程序的一个数据块（4120 个字符）。</translation>
    </message>
</context>
<context>
    <name>FirmwareFile</name>
    <message>
        <location filename="../src/firmware/FirmwareFile.cpp" line="27"/>
        <source>Error opening *.Marlo file!</source>
        <translation>打开 *.Marlo 文件出错！</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareFile.cpp" line="40"/>
        <source>The firmware file has no header line.</source>
        <translation>固件文件没有标题行。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareFile.cpp" line="44"/>
        <source>The header line names no firmware.</source>
        <translation>标题行未注明固件名称。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareFile.cpp" line="46"/>
        <source>The firmware file has no image line.</source>
        <translation>固件文件没有镜像行。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareFile.cpp" line="50"/>
        <source>The image line of the firmware file is empty.</source>
        <translation>固件文件的镜像行为空。</translation>
    </message>
    <message>
        <location filename="../src/firmware/FirmwareFile.cpp" line="56"/>
        <source>The image line holds characters a firmware image cannot have.</source>
        <translation>镜像行含有固件镜像中不可能出现的字符。</translation>
    </message>
</context>
</TS>
