<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutWidget</name>
    <message>
        <location filename="../src/update/AboutWidget.cpp" line="45"/>
        <location filename="../src/update/UpdatePages.cpp" line="31"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location filename="../src/update/AboutWidget.cpp" line="46"/>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <location filename="../src/update/AboutWidget.cpp" line="48"/>
        <source>No change log is installed.</source>
        <translation>未安装更新日志。</translation>
    </message>
    <message>
        <location filename="../src/update/AboutWidget.cpp" line="50"/>
        <source>Latest change log:</source>
        <translation>最新更新日志：</translation>
    </message>
    <message>
        <location filename="../src/update/AboutWidget.cpp" line="52"/>
        <source>Copyright %1 Marlo. All rights reserved.</source>
        <translation>版权所有 %1 Marlo。保留所有权利。</translation>
    </message>
    <message>
        <location filename="../src/update/AboutWidget.cpp" line="53"/>
        <source>This program uses the Qt framework under the &lt;a href=&apos;https://www.gnu.org/licenses/lgpl-3.0.html&apos;&gt;GNU Lesser General Public License version 3&lt;/a&gt;; see &lt;a href=&apos;https://www.qt.io/&apos;&gt;qt.io&lt;/a&gt;.</source>
        <translation>本程序使用 Qt 框架，遵循 &lt;a href=&apos;https://www.gnu.org/licenses/lgpl-3.0.html&apos;&gt;GNU 宽通用公共许可证第 3 版&lt;/a&gt;；详见 &lt;a href=&apos;https://www.qt.io/&apos;&gt;qt.io&lt;/a&gt;。</translation>
    </message>
</context>
<context>
    <name>ChangeLogDialog</name>
    <message>
        <location filename="../src/update/ChangeLogDialog.cpp" line="45"/>
        <source>No change log was found in %1.</source>
        <translation>在 %1 中未找到更新日志。</translation>
    </message>
    <message>
        <location filename="../src/update/ChangeLogDialog.cpp" line="55"/>
        <source>Change Log</source>
        <translation>更新日志</translation>
    </message>
    <message>
        <location filename="../src/update/ChangeLogDialog.cpp" line="56"/>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <location filename="../src/update/ChangeLogDialog.cpp" line="80"/>
        <source>Cannot read %1.</source>
        <translation>无法读取 %1。</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <location filename="../src/update/Downloader.cpp" line="75"/>
        <location filename="../src/update/Downloader.cpp" line="199"/>
        <location filename="../src/update/Downloader.cpp" line="269"/>
        <source>Updater</source>
        <translation>更新程序</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="76"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="77"/>
        <location filename="../src/update/Downloader.cpp" line="99"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="77"/>
        <location filename="../src/update/Downloader.cpp" line="157"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="100"/>
        <location filename="../src/update/Downloader.cpp" line="142"/>
        <location filename="../src/update/Downloader.cpp" line="148"/>
        <source>Downloading updates</source>
        <translation>正在下载更新</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="101"/>
        <location filename="../src/update/Downloader.cpp" line="152"/>
        <source>Time remaining</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="101"/>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="112"/>
        <source>%1 bytes</source>
        <translation>%1 字节</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="114"/>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="115"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="126"/>
        <source>about one hour</source>
        <translation>约一小时</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="126"/>
        <source>about %1 hours</source>
        <translation>约 %1 小时</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="130"/>
        <source>1 minute</source>
        <translation>1 分钟</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="130"/>
        <source>%1 minutes</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="133"/>
        <source>1 second</source>
        <translation>1 秒</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="133"/>
        <source>%1 seconds</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="143"/>
        <source>of</source>
        <translation>/</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="161"/>
        <source>The update was not downloaded.</source>
        <translation>更新未下载。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="171"/>
        <source>Verified: the package matches the SHA-256 checksum named by the update server.</source>
        <translation>已验证：更新包与更新服务器给出的 SHA-256 校验值一致。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="172"/>
        <source>Not verified: the update server names no checksum for this package.</source>
        <translation>未验证：更新服务器未给出此更新包的校验值。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="192"/>
        <source>Download complete!</source>
        <translation>下载完成！</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="193"/>
        <source>The installer will open separately</source>
        <translation>安装程序将单独打开</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="195"/>
        <source>In order to install the update, you may need to quit the application. This is a mandatory update, exiting now will close the application</source>
        <translation>安装更新可能需要退出程序。这是强制更新，现在退出将关闭程序</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="197"/>
        <source>In order to install the update, you may need to quit the application.</source>
        <translation>安装更新可能需要退出程序。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="201"/>
        <source>Click &quot;OK&quot; to begin installing the update</source>
        <translation>点击“OK”开始安装更新</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="212"/>
        <source>Click the &quot;Open&quot; button to apply the update</source>
        <translation>点击“打开”按钮应用更新</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="221"/>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="221"/>
        <source>Cannot find downloaded update!</source>
        <translation>找不到已下载的更新！</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="241"/>
        <source>The update was not installed; the program is unchanged.</source>
        <translation>更新未安装，程序保持不变。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="247"/>
        <source>The update is installed.</source>
        <translation>更新已安装。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="250"/>
        <source>Please start the program again.</source>
        <translation>请重新启动程序。</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="266"/>
        <source>Are you sure you want to cancel the download? This is a mandatory update, exiting now will close the application</source>
        <translation>确定要取消下载吗？这是强制更新，现在退出将关闭程序</translation>
    </message>
    <message>
        <location filename="../src/update/Downloader.cpp" line="268"/>
        <source>Are you sure you want to cancel the download?</source>
        <translation>确定要取消下载吗？</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/update/UpdatePages.cpp" line="16"/>
        <source>Change Log</source>
        <translation>更新日志</translation>
    </message>
</context>
<context>
    <name>PackageArchive</name>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="36"/>
        <source>The package cannot be read: %1</source>
        <translation>无法读取更新包：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="65"/>
        <location filename="../src/update/PackageArchive.cpp" line="83"/>
        <source>The package holds an entry without a name.</source>
        <translation>更新包中有无名称的条目。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="70"/>
        <source>The package holds an absolute path: %1</source>
        <translation>更新包中含有绝对路径：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="76"/>
        <source>The package holds a path that leaves its folder: %1</source>
        <translation>更新包中含有超出其文件夹的路径：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="136"/>
        <source>The package holds too many entries.</source>
        <translation>更新包中的条目过多。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="142"/>
        <source>The package holds a hard link: %1</source>
        <translation>更新包中含有硬链接：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="153"/>
        <source>The package holds a link without a target: %1</source>
        <translation>更新包中含有无目标的链接：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="158"/>
        <source>The package holds a special file: %1</source>
        <translation>更新包中含有特殊文件：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="163"/>
        <source>The package is damaged: %1</source>
        <translation>更新包已损坏：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="165"/>
        <source>The package is empty.</source>
        <translation>更新包为空。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="173"/>
        <source>The package writes through a link: %1</source>
        <translation>更新包经由链接写入：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="176"/>
        <source>The package holds a link pointing outside its folder: %1 -&gt; %2</source>
        <translation>更新包中含有指向其文件夹之外的链接：%1 -&gt; %2</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="208"/>
        <source>The folder %1 does not exist.</source>
        <translation>文件夹 %1 不存在。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="219"/>
        <source>The package changed while it was unpacked.</source>
        <translation>更新包在解压过程中被改动。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="227"/>
        <location filename="../src/update/PackageArchive.cpp" line="241"/>
        <location filename="../src/update/PackageArchive.cpp" line="246"/>
        <source>Cannot unpack %1: %2</source>
        <translation>无法解压 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="237"/>
        <source>The package unpacks to more than %1 bytes.</source>
        <translation>更新包解压后超过 %1 字节。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageArchive.cpp" line="251"/>
        <source>Cannot finish unpacking: %1</source>
        <translation>无法完成解压：%1</translation>
    </message>
</context>
<context>
    <name>PackageDownload</name>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="72"/>
        <source>A package without a SHA-256 checksum is only downloaded over https.</source>
        <translation>没有 SHA-256 校验值的更新包只能通过 https 下载。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="76"/>
        <source>Cannot create the download folder %1.</source>
        <translation>无法创建下载文件夹 %1。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="111"/>
        <location filename="../src/update/PackageDownload.cpp" line="123"/>
        <location filename="../src/update/PackageDownload.cpp" line="149"/>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="118"/>
        <source>The package is larger than %1 bytes.</source>
        <translation>更新包大于 %1 字节。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="136"/>
        <source>The download failed: %1</source>
        <translation>下载失败：%1</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="141"/>
        <source>The download ended after %1 of %2 bytes.</source>
        <translation>下载在 %2 字节中的 %1 字节处中断。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="156"/>
        <source>The package does not match its SHA-256 checksum and was deleted.</source>
        <translation>更新包与其 SHA-256 校验值不符，已删除。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageDownload.cpp" line="163"/>
        <source>Cannot move the package to %1.</source>
        <translation>无法将更新包移动到 %1。</translation>
    </message>
</context>
<context>
    <name>PackageInstaller</name>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="69"/>
        <source>Cannot create the folder for %1.</source>
        <translation>无法为 %1 创建文件夹。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="76"/>
        <source>%1 would be written outside the program folder.</source>
        <translation>%1 将被写到程序文件夹之外。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="82"/>
        <source>Cannot move %1 aside.</source>
        <translation>无法移开 %1。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="88"/>
        <source>Cannot put %1 in place.</source>
        <translation>无法放置 %1。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="141"/>
        <source>The program folder %1 does not exist.</source>
        <translation>程序文件夹 %1 不存在。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="151"/>
        <source>Cannot create a folder in %1.</source>
        <translation>无法在 %1 中创建文件夹。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="164"/>
        <source>The package holds no files to install.</source>
        <translation>更新包中没有可安装的文件。</translation>
    </message>
    <message>
        <location filename="../src/update/PackageInstaller.cpp" line="175"/>
        <source>Cannot back up %1.</source>
        <translation>无法备份 %1。</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <location filename="../src/update/UpdateCheck.cpp" line="34"/>
        <source>No update location is set.</source>
        <translation>未设置更新地址。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateCheck.cpp" line="76"/>
        <source>The update manifest is too large.</source>
        <translation>更新清单过大。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateCheck.cpp" line="89"/>
        <source>The update server could not be reached: %1</source>
        <translation>无法连接更新服务器：%1</translation>
    </message>
</context>
<context>
    <name>UpdateCheckCommand</name>
    <message>
        <location filename="../src/cli/UpdateCheckCommand.cpp" line="59"/>
        <source>up to date</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <location filename="../src/cli/UpdateCheckCommand.cpp" line="69"/>
        <source>the update is offered as a web page, not as a package: %1</source>
        <translation>此更新以网页形式提供，而非更新包：%1</translation>
    </message>
</context>
<context>
    <name>UpdateManifest</name>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="40"/>
        <source>The update manifest is too large (%1 bytes).</source>
        <translation>更新清单过大（%1 字节）。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="46"/>
        <source>The update manifest is not a JSON document.</source>
        <translation>更新清单不是 JSON 文档。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="51"/>
        <source>The update manifest has no &quot;updates&quot; object.</source>
        <translation>更新清单中没有“updates”对象。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="56"/>
        <source>The update manifest has no entry for &quot;%1&quot;.</source>
        <translation>更新清单中没有“%1”的条目。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="71"/>
        <source>The update manifest lacks the text member &quot;%1&quot;.</source>
        <translation>更新清单缺少文本成员“%1”。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="77"/>
        <source>The update manifest names a malformed version &quot;%1&quot;.</source>
        <translation>更新清单中的版本“%1”格式错误。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="81"/>
        <source>The update manifest names neither a package nor a page.</source>
        <translation>更新清单既未给出更新包，也未给出网页。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="86"/>
        <source>The update manifest names an address that is not a web address: &quot;%1&quot;.</source>
        <translation>更新清单中的地址不是网址：“%1”。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="94"/>
        <source>&quot;mandatory-update&quot; in the update manifest is not true or false.</source>
        <translation>更新清单中的“mandatory-update”不是 true 或 false。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdateManifest.cpp" line="104"/>
        <source>&quot;sha256&quot; in the update manifest is not 64 hexadecimal digits.</source>
        <translation>更新清单中的“sha256”不是 64 位十六进制数。</translation>
    </message>
</context>
<context>
    <name>UpdaterDialog</name>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="90"/>
        <source>Remote Update</source>
        <translation>远程更新</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="91"/>
        <location filename="../src/update/UpdaterDialog.cpp" line="175"/>
        <source>New Version</source>
        <translation>新版本</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="92"/>
        <source>Update marlo.dat3</source>
        <translation>更新 marlo.dat3</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="94"/>
        <source>If your product is customized, please do not update marlo.dat3. If done mistakenly, go to the 
installation directory and replace the original marlo.dat3 with the marlo.dat3 from the backup folder.</source>
        <translation>如果您的产品是定制的，请不要更新 marlo.dat3。如果误操作，请到
安装目录下，用 backup 文件夹中的 marlo.dat3 替换原来的 marlo.dat3。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="96"/>
        <source>Check for updates when the program starts</source>
        <translation>程序启动时检查更新</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="97"/>
        <source>Skip This Version</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="98"/>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="99"/>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="122"/>
        <source>Checking for updates...</source>
        <translation>正在检查更新...</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="154"/>
        <source>The update check failed.</source>
        <translation>更新检查失败。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="165"/>
        <source>MarloServo3 is up to date!
</source>
        <translation>MarloServo3 已是最新版本！
</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="179"/>
        <source>The update server names no checksum: the package cannot be verified and is accepted over https only.</source>
        <translation>更新服务器未给出校验值：无法验证更新包，且只接受通过 https 下载。</translation>
    </message>
    <message>
        <location filename="../src/update/UpdaterDialog.cpp" line="180"/>
        <source>The package will be verified against its SHA-256 checksum.</source>
        <translation>将按 SHA-256 校验值验证更新包。</translation>
    </message>
</context>
</TS>
