-- A small parameter database for the simulator tests: one object of every
-- value type, read-only and write-only objects, and a string.
CREATE TABLE Sheet1 ("Index" TEXT, SubIndex TEXT, ObjectNameCh TEXT, ObjectName TEXT, DataType TEXT,
                     Attribute TEXT, Size TEXT, CommentCh TEXT, Comment TEXT, Formula TEXT, Modbus TEXT);
INSERT INTO Sheet1 VALUES ('1000','00','设备类型','Device_Type','Unsigned32','RO','4','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('100A','00','软件版本','Software_Version','Visible String','RO','0','','','[String]','N');
INSERT INTO Sheet1 VALUES ('2000','00','测试条目','Test_Entries','Unsigned8','RO','1','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','01','测试U8','Test_U8','Unsigned8','RW','1','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','02','测试I8','Test_I8','Integer8','RW','1','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','03','测试U16','Test_U16','Unsigned16','RW','2','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','04','测试I16','Test_I16','Integer16','RW','2','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','05','测试U32','Test_U32','Unsigned32','RW','4','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','06','测试I32','Test_I32','Integer32','RW','4','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','07','只读','Test_RO','Unsigned16','RO','2','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','08','只写','Test_WO','Unsigned16','WO','2','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('2000','09','名称','Test_Name','Visible String','RW','0','','','[String]','N');
INSERT INTO Sheet1 VALUES ('6040','00','控制字','Control_Word','Unsigned16','RWM','2','','','[HEX]','N');
INSERT INTO Sheet1 VALUES ('6041','00','状态字','Status_Word','Unsigned16','ROM','2','','','[HEX]','N');
INSERT INTO Sheet1 VALUES ('6060','00','运行模式','Operation_Mode','Integer8','RWM','1','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('6063','00','实际位置','Pos_Actual','Integer32','ROM','4','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('606C','00','实际速度','Speed_Real','Integer32','ROM','4','','','[DEC]','N');
INSERT INTO Sheet1 VALUES ('60FF','00','目标速度','Target_Speed','Integer32','RWM','4','','','[DEC]','N');
