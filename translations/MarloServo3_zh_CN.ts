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
</TS>
