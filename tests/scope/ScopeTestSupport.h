#pragma once

// Shared pieces of the oscilloscope tests: a parameter database with the
// recorder's objects, test objects of every width and a velocity shown in
// rpm through a formula object; waiting for an acquisition to end.

#include "../sim/SimTestSupport.h"
#include "ScopeAcquisition.h"
#include "dictionary/Global.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace scopetest {

constexpr quint32 kU8 = 0x200001;
constexpr quint32 kI8 = 0x200002;
constexpr quint32 kU16 = 0x200003;
constexpr quint32 kI16 = 0x200004;
constexpr quint32 kU32 = 0x200005;
constexpr quint32 kI32 = 0x200006;
constexpr quint32 kPosition = 0x606300;
constexpr quint32 kVelocity = 0x606C00;
constexpr quint32 kScale = 0x200101; // the formula object of kSpeed's rpm
constexpr quint32 kSpeed = 0x200102; // Integer32, rpm = N * 60 / scale

// The simulator test database plus the recorder's objects and a formula unit.
class ScopeDatabase
{
public:
    ScopeDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("scope.dat3"));
        m_ok = m_dir.isValid() && simtest::makeDatabase(m_path) && addRows();
    }
    bool isValid() const { return m_ok; }
    QString path() const { return m_path; }

private:
    bool addRows()
    {
        const QString lf = QStringLiteral("' || char(10) || '");
        const QStringList rows{
            "'2001','01','比例','Test_Scale','Unsigned32','RW','4','','','[DEC]','N'",
            "'2001','02','速度','Test_Speed','Integer32','RW','4','','','[DEC rpm]N*60/[20010120]" + lf
                + "[rpm DEC]N*[20010120]/60" + lf + "[DEC]N" + lf + "[HEX]N','N'",
            "'2300','01','示波器通道1','Scope_CH1','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','02','示波器通道2','Scope_CH2','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','03','示波器通道3','Scope_CH3','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','04','示波器通道4','Scope_CH4','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','05','示波器32位通道A','Scope_CH12_32bit','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','06','示波器32位通道B','Scope_CH34_32bit','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','07','示波器控制','Scope_Control','Unsigned8','RW','1','','','[DEC]','N'",
            "'2300','08','示波器采样周期','Scope_Sample_Time','Unsigned16','RW','2','','','[DEC]','N'",
            "'2300','09','示波器触发偏移','Scope_Trigger_Offset','Integer16','RW','2','','','[DEC]','N'",
            "'2300','0A','示波器采样点数','Scope_Samples','Unsigned16','RW','2','','','[DEC]','N'",
            "'2300','0B','示波器触发方式','Scope_Trigger_Mode','Unsigned8','RW','1','','','[DEC]','N'",
            "'2300','0C','示波器触发源','Scope_Trigger_Source','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','0D','示波器触发电平','Scope_Trigger_Level','Integer32','RW','4','','','[DEC]','N'",
            "'2300','0E','示波器触发掩码','Scope_Trigger_Mask','Unsigned32','RW','4','','','[HEX]','N'",
            "'2300','10','示波器数据','Scope_Data','Visible String','RO','0','','','[String]','N'",
        };
        const QString name = QUuid::createUuid().toString();
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            ok = db.open();
            QSqlQuery q(db);
            for (const QString &row : rows)
                ok = ok && q.exec(QStringLiteral("INSERT INTO Sheet1 VALUES (%1)").arg(row));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// A set-up of the given channel objects (0: off), free running.
inline ScopeSetup setupOf(ScopeMode mode, std::initializer_list<quint32> ods, int samples = 50, int sampleTime = 1)
{
    ScopeSetup s;
    s.mode = mode;
    int c = 0;
    for (quint32 od : ods)
        s.channelOd[c++] = od;
    s.samples = QString::number(samples);
    s.sampleTime = QString::number(sampleTime);
    return s;
}

// Waits until the acquisition is idle again; false on timeout.
inline bool waitIdle(ScopeAcquisition &a, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (a.isRunning() && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    return !a.isRunning();
}

// Queues writes and waits until each has been answered: Global holds the
// value and no write is left in the queue.
inline bool writeValues(const QList<QPair<quint32, QString>> &values, int timeoutMs = 10000)
{
    Global *g = Global::getInstance();
    for (const auto &v : values)
        if (!g->insertWriteOD(v.first, v.second, QStringLiteral("DEC")))
            return false;
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool all = true;
        {
            MySpinLockGuard guard(g->m_spinLock);
            all = g->m_writeODHash.isEmpty();
        }
        for (const auto &v : values)
            all = all && g->getCurrentValue(v.first) == v.second;
        if (all)
            return true;
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
}

} // namespace scopetest
