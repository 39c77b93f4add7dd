<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>About</name>
    <message>
        <source>About Load Monitor</source>
        <translation>关于负载监控软件</translation>
    </message>
    <message>
        <source>&lt;Title1&gt;Load Monitor V&lt;Version&gt;</source>
        <translation>&lt;Title1&gt;负载监控软件 V&lt;Version&gt;</translation>
    </message>
    <message>
        <source>&lt;Title2&gt;Main Function Module</source>
        <translation>&lt;Title2&gt;主要功能模块</translation>
    </message>
    <message>
        <source>&lt;Text1&gt;System Configuration</source>
        <translation>&lt;Text1&gt;系统参数设置</translation>
    </message>
    <message>
        <source>Battery Test</source>
        <translation>电池测试功能</translation>
    </message>
    <message>
        <source>Hotkeys Setting</source>
        <translation>热键快速设置</translation>
    </message>
    <message>
        <source>Current Transition Test</source>
        <translation>电流动态测试</translation>
    </message>
    <message>
        <source>Quick Scan Function</source>
        <translation>快速扫描功能</translation>
    </message>
    <message>
        <source>LIST Programming Function</source>
        <translation>LIST编程功能</translation>
    </message>
    <message>
        <source>AutoTest Function</source>
        <translation>自动测试功能</translation>
    </message>
    <message>
        <source>Graph Management Function</source>
        <translation>图表管理功能</translation>
    </message>
    <message>
        <source>Query And Print Function</source>
        <translation>查询打印功能</translation>
    </message>
    <message>
        <source>&lt;Title2&gt;User&apos;s Guide</source>
        <translation>&lt;Title2&gt;使用说明</translation>
    </message>
    <message>
        <source>&lt;Text1&gt;Please refer to the software manual.</source>
        <translation>&lt;Text1&gt;请参阅软件相关操作手册</translation>
    </message>
    <message>
        <source>&lt;Title2&gt;</source>
        <translation>&lt;Title2&gt;</translation>
    </message>
    <message>
        <source>Thanks for buying products!</source>
        <translation>感谢您选择本公司系列产品！</translation>
    </message>
</context>
<context>
    <name>AutoTestPage</name>
    <message>
        <source>Test Steps</source>
        <translation>测试步骤总数</translation>
    </message>
    <message>
        <source>Begin Step</source>
        <translation>起始步骤</translation>
    </message>
    <message>
        <source>End Step</source>
        <translation>截止步骤</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Meas.Item</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>Max Value</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min Value</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Database Filename</source>
        <translation>保存的数据库名称</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <source>Clear Result</source>
        <translation>清除实测</translation>
    </message>
    <message>
        <source>Open Scheme</source>
        <translation>打开方案</translation>
    </message>
    <message>
        <source>Save Scheme</source>
        <translation>保存方案</translation>
    </message>
    <message>
        <source>Show Report</source>
        <translation>报表操作</translation>
    </message>
    <message>
        <source> ~</source>
        <translation> ～</translation>
    </message>
    <message>
        <source>Database Name</source>
        <translation>数据库名称</translation>
    </message>
    <message>
        <source>Open Auto Test Scheme File</source>
        <translation>打开自动测试方案文件</translation>
    </message>
    <message>
        <source>Save Auto Test Scheme As</source>
        <translation>自动测试方案另存为</translation>
    </message>
    <message>
        <source>Step %1: unknown mode &quot;%2&quot;</source>
        <translation>第%1步：未知模式&quot;%2&quot;</translation>
    </message>
    <message>
        <source>The load stopped answering, the test ended: link lost</source>
        <translation>负载停止应答，测试中止：连接中断</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Pass the test!</source>
        <translation>测试通过！</translation>
    </message>
    <message>
        <source>Fail the test! Failed steps: </source>
        <translation>测试失败！失败步骤：</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>File error, save failed!</source>
        <translation>文件错误，保存失败！</translation>
    </message>
    <message>
        <source>Step</source>
        <comment>column</comment>
        <translation>步骤</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <comment>column</comment>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Set Value</source>
        <comment>column</comment>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Meas. Item</source>
        <comment>column</comment>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Actual Value</source>
        <comment>column</comment>
        <translation>实际值</translation>
    </message>
    <message>
        <source>Max Value</source>
        <comment>column</comment>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min Value</source>
        <comment>column</comment>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <comment>column</comment>
        <translation>延时(S)</translation>
    </message>
    <message>
        <source>Pass</source>
        <comment>column</comment>
        <translation>通过</translation>
    </message>
</context>
<context>
    <name>BatteryPlot</name>
    <message>
        <source>Battery Capacity Plot</source>
        <translation>放电容量图表</translation>
    </message>
    <message>
        <source>Capacity(AH)</source>
        <translation>容量(AH)</translation>
    </message>
    <message>
        <source>Voltage Value (V)</source>
        <translation>电压值(V)</translation>
    </message>
    <message>
        <source>Current Value (A)</source>
        <translation>电流值(A)</translation>
    </message>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>a test is running</source>
        <translation>测试正在进行</translation>
    </message>
</context>
<context>
    <name>BatteryTestForm</name>
    <message>
        <source>Voltage</source>
        <translation>当前电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>当前电流</translation>
    </message>
    <message>
        <source>Capacity(AH)</source>
        <translation>容量(AH)</translation>
    </message>
    <message>
        <source>Starting Voltage</source>
        <translation>开始电压</translation>
    </message>
    <message>
        <source>Running Time</source>
        <translation>消耗时间</translation>
    </message>
    <message>
        <source>Discharge List</source>
        <translation>放电列表</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>终止条件</translation>
    </message>
    <message>
        <source>Safe Voltage</source>
        <translation>安全电压</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>容量</translation>
    </message>
    <message>
        <source>Timing Save</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Save Interval</source>
        <translation>定时保存间隔时间</translation>
    </message>
    <message>
        <source>Save Filename</source>
        <translation>保存的数据库名称</translation>
    </message>
    <message>
        <source>Repeat List</source>
        <translation>重复执行列表</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报表</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Battery Discharge</source>
        <translation>电池放电</translation>
    </message>
    <message>
        <source> H</source>
        <translation> 时</translation>
    </message>
    <message>
        <source> M</source>
        <translation> 分</translation>
    </message>
    <message>
        <source> S</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
    <message>
        <source>Database Name</source>
        <translation>数据库名称</translation>
    </message>
    <message>
        <source>The load did not confirm the input-off: it may still be discharging!</source>
        <translation>负载未确认关断输入，可能仍在放电！</translation>
    </message>
    <message>
        <source>Test ended: </source>
        <translation>测试结束：</translation>
    </message>
    <message>
        <source>File error, save failed!</source>
        <translation>文件错误，保存数据失败！</translation>
    </message>
    <message>
        <source>Discharging</source>
        <translation>放电中</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>Discharge</name>
    <message>
        <source>safe voltage reached</source>
        <translation>已到安全电压</translation>
    </message>
    <message>
        <source>time up</source>
        <translation>放电时间到</translation>
    </message>
    <message>
        <source>capacity reached</source>
        <translation>已到放电容量</translation>
    </message>
    <message>
        <source>stopped by the operator</source>
        <translation>操作员停止</translation>
    </message>
    <message>
        <source>link lost</source>
        <translation>通讯中断</translation>
    </message>
    <message>
        <source>protection tripped</source>
        <translation>保护动作</translation>
    </message>
    <message>
        <source>the capacity could not be read</source>
        <translation>无法读取放电容量</translation>
    </message>
</context>
<context>
    <name>DisplayPlot</name>
    <message>
        <source>Plot</source>
        <translation>图表</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Voltage/Resistance/Power</source>
        <translation>电压/电阻/功率</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Resistance(Oh)</source>
        <translation>电阻(Oh)</translation>
    </message>
    <message>
        <source>Power(W)</source>
        <translation>功率(W)</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>               Value</source>
        <translation>               测量值</translation>
    </message>
    <message>
        <source>          Max</source>
        <translation>          最大值</translation>
    </message>
    <message>
        <source>          Min</source>
        <translation>          最小值</translation>
    </message>
    <message>
        <source>          Mean</source>
        <translation>          平均值</translation>
    </message>
    <message>
        <source>Display Voltage</source>
        <translation>显示电压曲线</translation>
    </message>
    <message>
        <source>Display Resistance</source>
        <translation>显示电阻曲线</translation>
    </message>
    <message>
        <source>Display Power</source>
        <translation>显示功率曲线</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Vertical Marker</source>
        <translation>纵轴标记</translation>
    </message>
    <message>
        <source>Horizontal Marker</source>
        <translation>横轴标记</translation>
    </message>
    <message>
        <source>XY Value Marker</source>
        <translation>XY值标记</translation>
    </message>
    <message>
        <source>Scroll Axis Mode</source>
        <translation>卷动坐标模式</translation>
    </message>
    <message>
        <source>Zoom Axis Mode</source>
        <translation>缩放坐标模式</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom the selected area</source>
        <translation>缩放范围</translation>
    </message>
    <message>
        <source>Auto Scale</source>
        <translation>自动刻度</translation>
    </message>
    <message>
        <source>Resume Tracking</source>
        <translation>自动跟踪</translation>
    </message>
    <message>
        <source>Clear all data</source>
        <translation>清除所有数据</translation>
    </message>
    <message>
        <source>Print Plot</source>
        <translation>打印图表</translation>
    </message>
    <message>
        <source>Save plot as a bmp format file</source>
        <translation>保存图表为BMP图像</translation>
    </message>
    <message>
        <source>Load plot from file</source>
        <translation>从文件装载图表</translation>
    </message>
    <message>
        <source>Save plot to file</source>
        <translation>保存图表到文件</translation>
    </message>
    <message>
        <source>Open Plot File</source>
        <translation>打开图表文件</translation>
    </message>
    <message>
        <source>Save Plot File As</source>
        <translation>保存图表到文件</translation>
    </message>
    <message>
        <source>Save Plot As Picture</source>
        <translation>保存图表为图像</translation>
    </message>
    <message>
        <source>plot files (*.plt)</source>
        <translation>plot files (*.plt)</translation>
    </message>
    <message>
        <source>BMP picture (*.bmp);;PNG picture (*.png)</source>
        <translation>BMP 图像 (*.bmp);;PNG 图像 (*.png)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Error Saving Data - </source>
        <translation>Error Saving Data - </translation>
    </message>
    <message>
        <source>Error Loading Data - </source>
        <translation>Error Loading Data - </translation>
    </message>
    <message>
        <source>Error Saving Picture - </source>
        <translation>Error Saving Picture - </translation>
    </message>
    <message>
        <source>Error Printing - </source>
        <translation>Error Printing - </translation>
    </message>
    <message>
        <source>Saving the plot file…</source>
        <translation>正在保存图表文件…</translation>
    </message>
    <message>
        <source>Loading the plot file…</source>
        <translation>正在装载图表文件…</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>目录</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>&lt;p&gt;The help file is missing: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;找不到帮助文件：%1&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Link</name>
    <message>
        <source>Comm Sucessful</source>
        <translation>通信正常</translation>
    </message>
    <message>
        <source>Comm Waiting... (readings stale)</source>
        <translation>通信等待...（读数已过时）</translation>
    </message>
    <message>
        <source>Comm Waiting...</source>
        <translation>通信等待...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Communction failed,please retry it after debugging.</source>
        <translation>通讯失败，请排除故障后再试！</translation>
    </message>
    <message>
        <source>RV</source>
        <translation>反接</translation>
    </message>
    <message>
        <source>reverse-voltage</source>
        <translation>反接</translation>
    </message>
    <message>
        <source>OV</source>
        <translation>过压</translation>
    </message>
    <message>
        <source>over-voltage</source>
        <translation>过压</translation>
    </message>
    <message>
        <source>OC</source>
        <translation>过流</translation>
    </message>
    <message>
        <source>over-current</source>
        <translation>过流</translation>
    </message>
    <message>
        <source>OP</source>
        <translation>过功率</translation>
    </message>
    <message>
        <source>over-power</source>
        <translation>过功率</translation>
    </message>
    <message>
        <source>OT</source>
        <translation>过温</translation>
    </message>
    <message>
        <source>over-temperature</source>
        <translation>过温</translation>
    </message>
    <message>
        <source>, </source>
        <comment>list separator</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>Protection: %1</source>
        <translation>保护：%1</translation>
    </message>
    <message>
        <source>Stopped: %1 protection tripped</source>
        <translation>已停止：%1保护动作</translation>
    </message>
    <message>
        <source>The load did not answer: the set value was not written. The window shows the load&apos;s setting again: %1 %2.</source>
        <translation>负载没有应答，设定值未写入；显示恢复为负载的设定：%1 %2。</translation>
    </message>
    <message>
        <source>The load did not answer: &quot;%1&quot; was not set, the switch stays as it was.</source>
        <translation>负载没有应答，未能切换到“%1”，开关保持原状态。</translation>
    </message>
</context>
<context>
    <name>LoadCtl</name>
    <message>
        <source>--baud needs a whole number from 1200 to 4000000</source>
        <translation>--baud 需要 1200 .. 4000000 之间的整数</translation>
    </message>
    <message>
        <source>--address needs a whole number from 0 to 255</source>
        <translation>--address 需要 0 .. 255 之间的整数</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>无法打开串口 %1：%2</translation>
    </message>
    <message>
        <source>the load did not answer (%1)</source>
        <translation>负载没有应答（%1）</translation>
    </message>
    <message>
        <source>the load stopped answering (%1)</source>
        <translation>负载停止应答（%1）</translation>
    </message>
    <message>
        <source>interrupted: nothing was sent after it</source>
        <translation>已中断，此后未发送任何命令</translation>
    </message>
    <message>
        <source>%1, %2 baud, address %3</source>
        <translation>%1，%2 波特，地址 %3</translation>
    </message>
    <message>
        <source>usage: set cc|cv|cr|cw VALUE, a number of at least 0 with &quot;.&quot; as the decimal separator</source>
        <translation>用法：set cc|cv|cr|cw 数值（数值不小于 0，小数点用 &quot;.&quot;）</translation>
    </message>
    <message>
        <source>%1 %2 %3 is above the maximum %4 %3: nothing was sent</source>
        <translation>%1 %2 %3 超过最大值 %4 %3，未发送任何命令</translation>
    </message>
    <message>
        <source>the load did not confirm the write of %1 (%2)</source>
        <translation>负载没有确认 %1 的写入（%2）</translation>
    </message>
    <message>
        <source>usage: input on|off</source>
        <translation>用法：input on|off</translation>
    </message>
    <message>
        <source>the load did not confirm the input switch (%1)</source>
        <translation>负载没有确认输入开关（%1）</translation>
    </message>
    <message>
        <source>usage: remote on|off</source>
        <translation>用法：remote on|off</translation>
    </message>
    <message>
        <source>the load did not confirm PC control (%1)</source>
        <translation>负载没有确认远程控制（%1）</translation>
    </message>
    <message>
        <source>--interval needs a number of seconds, at least 0.01</source>
        <translation>--interval 需要至少 0.01 秒</translation>
    </message>
    <message>
        <source>--duration needs a number of seconds, at least 0</source>
        <translation>--duration 需要不小于 0 的秒数</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>cannot write the rows</source>
        <translation>无法写入数据</translation>
    </message>
    <message>
        <source>run needs --mode cc|cv|cr|cw</source>
        <translation>run 需要 --mode cc|cv|cr|cw</translation>
    </message>
    <message>
        <source>--loop needs a whole number, at least 0</source>
        <translation>--loop 需要不小于 0 的整数</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 line %2: needs &quot;set value,hold seconds&quot;, two numbers of at least 0</source>
        <translation>%1 第 %2 行：需要 &quot;设定值,保持秒数&quot;，两个不小于 0 的数</translation>
    </message>
    <message>
        <source>%1: needs 1 to 200 rows</source>
        <translation>%1：需要 1 .. 200 行</translation>
    </message>
    <message>
        <source>step %1: %2 %3 %4 is above the maximum %5 %4: nothing was sent</source>
        <translation>第 %1 步 %2 %3 %4 超过最大值 %5 %4，未发送任何命令</translation>
    </message>
    <message>
        <source>the load did not confirm the write of step %1 (%2)</source>
        <translation>负载没有确认第 %1 步的写入（%2）</translation>
    </message>
    <message>
        <source>the port failed (%1)</source>
        <translation>串口失效（%1）</translation>
    </message>
    <message>
        <source>interrupted before the list was through</source>
        <translation>已中断，未完成</translation>
    </message>
    <message>
        <source>battery needs --current A and --cutoff V</source>
        <translation>battery 需要 --current A 和 --cutoff V</translation>
    </message>
    <message>
        <source>--current needs a current in A, at least 0</source>
        <translation>--current 需要不小于 0 的电流（A）</translation>
    </message>
    <message>
        <source>--cutoff needs a voltage in V, at least 0</source>
        <translation>--cutoff 需要不小于 0 的电压（V）</translation>
    </message>
    <message>
        <source>--capacity needs a capacity in AH, at least 0</source>
        <translation>--capacity 需要不小于 0 的容量（AH）</translation>
    </message>
    <message>
        <source>--time needs H:M:S (0..99:0..59:0..59)</source>
        <translation>--time 需要 时:分:秒（0..99:0..59:0..59）</translation>
    </message>
    <message>
        <source>current %1 A is above the maximum %2 A: nothing was sent</source>
        <translation>放电电流 %1 A 超过最大值 %2 A，未发送任何命令</translation>
    </message>
    <message>
        <source>the load did not confirm the start of the discharge (%1)</source>
        <translation>负载没有确认放电的开始（%1）</translation>
    </message>
    <message>
        <source>the load did not confirm the input-off: it may still be discharging</source>
        <translation>负载未确认关断输入：可能仍在放电</translation>
    </message>
</context>
<context>
    <name>LongWork</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>Load Monitor Software</source>
        <translation>负载监控软件</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>电池放电</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存配置</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开配置</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>QuickSet</source>
        <translation>快速设置</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>AutoTest</source>
        <translation>自动测试</translation>
    </message>
    <message>
        <source>Working Normally</source>
        <translation>系统正常</translation>
    </message>
    <message>
        <source>Model: </source>
        <translation>负载类型: </translation>
    </message>
    <message>
        <source>Model: DC Electronic Load</source>
        <translation>负载类型: 可编程直流负载</translation>
    </message>
    <message>
        <source>Save System Config As</source>
        <translation>系统配置另存为</translation>
    </message>
    <message>
        <source>Open System Config File</source>
        <translation>打开配置文件</translation>
    </message>
    <message>
        <source>Param files (*.Par)</source>
        <translation>Param files (*.Par)</translation>
    </message>
    <message>
        <source>Error opening serial port(%1)!</source>
        <translation>打开串口出错(%1)！
此串口不存在或被其他程序占用！</translation>
    </message>
    <message>
        <source>Error opening serial port(%1)!
The user %4 may not use %2: it belongs to the group &quot;%3&quot;.
Add the user to that group: sudo usermod -aG %3 %4
then log out and log in again.</source>
        <translation>打开串口出错(%1)！
当前用户(%4)无权使用 %2：该设备属于用户组“%3”。
请将用户加入该组：sudo usermod -aG %3 %4
然后注销并重新登录。</translation>
    </message>
    <message>
        <source>Error opening serial port(%1)!
Neither the user %4 nor the group &quot;%3&quot; may use %2.
The device should belong to the group dialout (a udev rule), with the user in it: sudo usermod -aG dialout %4</source>
        <translation>打开串口出错(%1)！
当前用户(%4)和用户组“%3”都无权使用 %2。
请管理员用 udev 规则将该设备交给 dialout 用户组，再将用户加入该组：sudo usermod -aG dialout %4</translation>
    </message>
</context>
<context>
    <name>Panel</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Actual Value</source>
        <translation>实际值</translation>
    </message>
    <message>
        <source>Setting Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Use Mouse wheel , Arrow or Page Up/Down key to change the setting value</source>
        <translation>注意：你可以通过鼠标滚动及方向键或翻页键来设置值</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>Resistance</source>
        <translation>电阻</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <source>PC Control</source>
        <translation>PC 控制</translation>
    </message>
    <message>
        <source>Input ON</source>
        <translation>输入打开</translation>
    </message>
    <message>
        <source>Short-circuit</source>
        <translation>短路</translation>
    </message>
    <message>
        <source>Local Enable</source>
        <translation>本地允许</translation>
    </message>
    <message>
        <source>Remote Sense</source>
        <translation>远程量测</translation>
    </message>
    <message>
        <source>Panel Control</source>
        <translation>面板控制</translation>
    </message>
    <message>
        <source>Input OFF</source>
        <translation>输入关闭</translation>
    </message>
    <message>
        <source>Open-circuit</source>
        <translation>开路</translation>
    </message>
    <message>
        <source>Local Disable</source>
        <translation>本地禁止</translation>
    </message>
    <message>
        <source>Local Sense</source>
        <translation>本地量测</translation>
    </message>
    <message>
        <source>Please switch to PC control mode for operation!</source>
        <translation>请在PC控制模式下操作！</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Voltage/Resistance/Power</source>
        <translation>电压/电阻/功率</translation>
    </message>
    <message>
        <source>Time(S)</source>
        <translation>时间(S)</translation>
    </message>
    <message>
        <source>Volt.</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Res.</source>
        <translation>电阻</translation>
    </message>
    <message>
        <source>Resume Tracking(&amp;R)</source>
        <translation>自动跟踪(&amp;R)</translation>
    </message>
    <message>
        <source>AutoScale(&amp;S)</source>
        <translation>自动刻度(&amp;S)</translation>
    </message>
    <message>
        <source>Zoom In(&amp;I)</source>
        <translation>放大曲线(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom Out(&amp;O)</source>
        <translation>缩小曲线(&amp;O)</translation>
    </message>
    <message>
        <source>Display Plot(&amp;P)</source>
        <translation>放大图表(&amp;P)</translation>
    </message>
    <message>
        <source>%1 is above the maximum %2; %2 set</source>
        <translation>%1 超过最大值 %2，已设为 %2</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
</context>
<context>
    <name>ProgramPage</name>
    <message>
        <source>Program Steps</source>
        <translation>程序步骤总数</translation>
    </message>
    <message>
        <source>Begin Step</source>
        <translation>起始步骤</translation>
    </message>
    <message>
        <source>End Step</source>
        <translation>截止步骤</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source> ~</source>
        <translation> ～</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Work Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Step</source>
        <comment>work mode</comment>
        <translation>单步</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>连续</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>步骤</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
</context>
<context>
    <name>ProgramRunGauge</name>
    <message>
        <source>Running  %p%</source>
        <translation>运行中  %p%</translation>
    </message>
</context>
<context>
    <name>Query</name>
    <message>
        <source>Battery Test Query and Report</source>
        <translation>电池测试查询打印</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>DateTime</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Capacity(AH)</source>
        <translation>容量(AH)</translation>
    </message>
    <message>
        <source>BatteryTest Record</source>
        <translation>电池测试记录</translation>
    </message>
    <message>
        <source>The deleted battery test data cannot be recovered.<byte value="xd"/>
Do you want to continue?</source>
        <translation>删除电池测试数据不可恢复！<byte value="xd"/>
是否继续？</translation>
    </message>
    <message>
        <source>The deleted battery test file cannot be recovered.<byte value="xd"/>
Do you want to continue?</source>
        <translation>删除电池测试表文件不可恢复！<byte value="xd"/>
是否继续？</translation>
    </message>
    <message>
        <source>Query and Report</source>
        <translation>查询打印</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Meas. Item</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Actual Value</source>
        <translation>实际值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
    <message>
        <source>Pass</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>AutoTest Record</source>
        <translation>自动测试记录</translation>
    </message>
    <message>
        <source>The deleted autotest data cannot be recovered.<byte value="xd"/>
Do you want to continue?</source>
        <translation>删除自动测试数据不可恢复！<byte value="xd"/>
是否继续？</translation>
    </message>
    <message>
        <source>The deleted autotest file cannot be recovered.<byte value="xd"/>
Do you want to continue?</source>
        <translation>删除自动测试表文件不可恢复！<byte value="xd"/>
是否继续？</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工位</translation>
    </message>
</context>
<context>
    <name>QueryForm</name>
    <message>
        <source> Select File</source>
        <translation> 选择文件</translation>
    </message>
    <message>
        <source> Begin Date</source>
        <translation> 起始日期</translation>
    </message>
    <message>
        <source> End Date</source>
        <translation> 截止日期</translation>
    </message>
    <message>
        <source> Query</source>
        <translation> 重新查询</translation>
    </message>
    <message>
        <source> Delete Record</source>
        <translation> 删除记录</translation>
    </message>
    <message>
        <source> Delete Table</source>
        <translation> 删除表文件</translation>
    </message>
    <message>
        <source> Preview</source>
        <translation> 打印预览</translation>
    </message>
    <message>
        <source> Print</source>
        <translation> 快速打印</translation>
    </message>
    <message>
        <source>Save To PDF</source>
        <translation>导出到PDF</translation>
    </message>
    <message>
        <source>Save To Excel</source>
        <translation>导出到Excel</translation>
    </message>
    <message>
        <source>Save To Word</source>
        <translation>导出到Word</translation>
    </message>
    <message>
        <source>Save To CSV</source>
        <translation>导出到CSV</translation>
    </message>
    <message>
        <source>Querying…</source>
        <translation>正在查询…</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>No printer is installed.</source>
        <translation>没有可用的打印机。</translation>
    </message>
    <message>
        <source>Printing failed.</source>
        <translation>打印失败。</translation>
    </message>
    <message>
        <source>Printing…</source>
        <translation>正在打印…</translation>
    </message>
    <message>
        <source>Save Report As PDF</source>
        <translation>报表另存为PDF</translation>
    </message>
    <message>
        <source>Making the report…</source>
        <translation>正在生成报表…</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>正在导出…</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Saved to %1<byte value="xd"/>
No application is set up to open this file.</source>
        <translation>已保存到 %1<byte value="xd"/>
没有可以打开此文件的应用程序。</translation>
    </message>
    <message>
        <source>Local files</source>
        <translation>本地文件</translation>
    </message>
    <message>
        <source>Records server</source>
        <translation>记录服务器</translation>
    </message>
    <message>
        <source> Station</source>
        <translation> 工位</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>全部工位</translation>
    </message>
</context>
<context>
    <name>QuickSet</name>
    <message>
        <source>HotKey</source>
        <translation>热键</translation>
    </message>
    <message>
        <source>Transition</source>
        <translation>动态</translation>
    </message>
    <message>
        <source>LevelA WidthA Rising LevelB WidthB Falling</source>
        <translation>电流A  脉宽A  上升沿  电流B  脉宽B  下降沿</translation>
    </message>
    <message>
        <source>Trigger Set</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>连续</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>脉冲</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>翻转</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>触发一次</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>transition</comment>
        <translation>停止动态</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The input state is OFF presently.<byte value="xd"/>
Do you want to turn ON and continue?</source>
        <translation>当前是输入关闭状态！<byte value="xd"/>
是否输入打开？</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Begin Value</source>
        <translation>开始值</translation>
    </message>
    <message>
        <source>End Value</source>
        <translation>停止值</translation>
    </message>
    <message>
        <source>Step Value</source>
        <translation>电压步进</translation>
    </message>
    <message>
        <source>Delay Time</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>All Steps</source>
        <translation>所有步骤</translation>
    </message>
    <message>
        <source>Current Step</source>
        <translation>当前步骤</translation>
    </message>
    <message>
        <source>Current Scanning</source>
        <translation>当前扫描</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Ending value should be bigger than beginning value, please reset it.</source>
        <translation>停止值要大于开始值，请重新设置！</translation>
    </message>
    <message>
        <source>The step value should be bigger than 0, please reset it.</source>
        <translation>步进要大于0，请重新设置！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The parameter file could not be written: %1</source>
        <translation>参数文件写入失败：%1</translation>
    </message>
</context>
<context>
    <name>RecordsServerPanel</name>
    <message>
        <source>Records server (PostgreSQL)</source>
        <translation>记录服务器 (PostgreSQL)</translation>
    </message>
    <message>
        <source>Deliver the records to the server</source>
        <translation>将测试记录上传到服务器</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>服务名</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主机</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>数据库</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工位名</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>The password comes from libpq&apos;s password file (~/.pgpass).</source>
        <translation>密码由 libpq 的密码文件 (~/.pgpass) 提供。</translation>
    </message>
</context>
<context>
    <name>RecordsServerStatus</name>
    <message>
        <source>Server: connecting</source>
        <translation>服务器：连接中</translation>
    </message>
    <message>
        <source>Server: online</source>
        <translation>服务器：在线</translation>
    </message>
    <message>
        <source>Server: online, %1 waiting</source>
        <translation>服务器：在线，待传 %1</translation>
    </message>
    <message>
        <source>Server: offline, %1 waiting</source>
        <translation>服务器：离线，待传 %1</translation>
    </message>
    <message>
        <source>Records server (PostgreSQL), station %1</source>
        <translation>记录服务器 (PostgreSQL)，工位 %1</translation>
    </message>
</context>
<context>
    <name>ReportPreview</name>
    <message>
        <source>Previous Page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
</context>
<context>
    <name>RunSession</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>SetDynamicForm</name>
    <message>
        <source>Transition Setting</source>
        <translation>设置动态参数</translation>
    </message>
    <message>
        <source> LevelA</source>
        <translation> 电流A</translation>
    </message>
    <message>
        <source> WidthA</source>
        <translation> 脉宽A</translation>
    </message>
    <message>
        <source> Rising</source>
        <translation> 上升沿</translation>
    </message>
    <message>
        <source> LevelB</source>
        <translation> 电流B</translation>
    </message>
    <message>
        <source> WidthB</source>
        <translation> 脉宽B</translation>
    </message>
    <message>
        <source> Falling</source>
        <translation> 下降沿</translation>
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
<context>
    <name>SetHotKeyForm</name>
    <message>
        <source>HotKey Setting</source>
        <translation>设置热键</translation>
    </message>
    <message>
        <source> Voltage</source>
        <translation> 电压</translation>
    </message>
    <message>
        <source> Current</source>
        <translation> 电流</translation>
    </message>
    <message>
        <source> Resistance</source>
        <translation> 电阻</translation>
    </message>
    <message>
        <source> Power</source>
        <translation> 功率</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SharedFunctions</name>
    <message>
        <source>The database name &quot;%2&quot; in %1 is longer than %3 characters and would be read back cut: it was not taken, the records still go to &quot;%4&quot;.</source>
        <translation>%1 中的数据库名称 &quot;%2&quot; 超过 %3 个字符，读回时会被截断，未采用；记录仍存入 &quot;%4&quot;。</translation>
    </message>
</context>
<context>
    <name>StepGrid</name>
    <message>
        <source>Add A Row(&amp;X)</source>
        <translation>增加行(&amp;X)</translation>
    </message>
    <message>
        <source>Insert A Row(&amp;Y)</source>
        <translation>插入行(&amp;Y)</translation>
    </message>
    <message>
        <source>Delete A Row(&amp;Z)</source>
        <translation>删除行(&amp;Z)</translation>
    </message>
    <message>
        <source>Delete All Rows(&amp;A)</source>
        <translation>删除所有行(&amp;A)</translation>
    </message>
</context>
<context>
    <name>SysConfigForm</name>
    <message>
        <source>System Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Comm Set</source>
        <translation>通信端口</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>CommPort</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>校验位</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>奇</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>偶</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言设置</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>自动设置</translation>
    </message>
    <message>
        <source>Manual  Set</source>
        <translation>手动设置</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Key-Arrow</source>
        <translation>方向键</translation>
    </message>
    <message>
        <source>Key-Page</source>
        <translation>翻页键</translation>
    </message>
    <message>
        <source>Mouse-Wheel</source>
        <translation>鼠标滚动</translation>
    </message>
    <message>
        <source>Max Voltage</source>
        <translation>最大电压</translation>
    </message>
    <message>
        <source>Max Current</source>
        <translation>最大电流</translation>
    </message>
    <message>
        <source>Max Res.</source>
        <translation>最大电阻</translation>
    </message>
    <message>
        <source>Max Power</source>
        <translation>最大功率</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; 不是有效的整数值</translation>
    </message>
    <message>
        <source>The parameter file could not be written: %1</source>
        <translation>参数文件写入失败：%1</translation>
    </message>
</context>
</TS>
