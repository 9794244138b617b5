#pragma once

// Shared helpers of the simulator tests: a parameter database built from the
// fixture, frames built by hand from the frame layouts, and a serial client
// on the simulator's pseudo-terminal.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace simtest {

// Builds the fixture database at path; false on any failure.
inline bool makeDatabase(const QString &path)
{
    QFile sql(QStringLiteral(MARLO_SOURCE_DIR "/tests/sim/fixture.sql"));
    if (!sql.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(sql.readAll());
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (QString stmt : text.split(QLatin1Char(';'))) {
            QStringList lines = stmt.split(QLatin1Char('\n'));
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString &l) { return l.trimmed().startsWith(QLatin1String("--")); }),
                        lines.end());
            stmt = lines.join(QLatin1Char('\n')).trimmed();
            if (ok && !stmt.isEmpty() && !q.exec(stmt)) {
                qWarning() << q.lastError().text() << stmt;
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline quint8 sum8(const QByteArray &b, int n)
{
    quint8 s = 0;
    for (int i = 0; i < n; ++i)
        s = static_cast<quint8>(s + static_cast<quint8>(b.at(i)));
    return s;
}

// [cmd, index lo, index hi, sub, d0..d3]
inline QByteArray sdo(quint8 cmd, quint32 od, quint32 data)
{
    QByteArray b(8, '\0');
    b[0] = static_cast<char>(cmd);
    b[1] = static_cast<char>((od >> 8) & 0xFF);
    b[2] = static_cast<char>((od >> 16) & 0xFF);
    b[3] = static_cast<char>(od & 0xFF);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<char>((data >> (8 * i)) & 0xFF);
    return b;
}

// [node, 8 bytes, checksum making the sum of all ten 0 mod 256]
inline QByteArray serial(quint8 node, const QByteArray &eight)
{
    QByteArray f(1, static_cast<char>(node));
    f.append(eight);
    f.append(static_cast<char>(static_cast<quint8>(0x100 - sum8(f, 9))));
    return f;
}
inline QByteArray serial(quint8 node, quint8 cmd, quint32 od, quint32 data)
{
    return serial(node, sdo(cmd, od, data));
}

inline quint32 le32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b.at(at + i));
    return v;
}

// CRC-32 (IEEE 802.3, reflected, init and final xor all ones).
inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A serial client on the simulator's port.
class SerialClient
{
public:
    bool open(const QString &path)
    {
        m_port.setPortName(path);
        return m_port.open(QIODevice::ReadWrite);
    }
    void send(const QByteArray &bytes)
    {
        m_port.write(bytes);
        m_port.flush();
    }
    // Waits until at least n bytes arrived (or the timeout), returns all received.
    QByteArray receive(int n, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (m_rx.size() < n && t.elapsed() < timeoutMs) {
            // The simulator may run in this thread: keep its events going.
            QTest::qWait(1);
            m_rx += m_port.readAll();
        }
        const QByteArray out = m_rx;
        m_rx.clear();
        return out;
    }
    // Everything that arrives within ms (for checks that nothing comes).
    QByteArray collect(int ms) { return receive(1 << 30, ms); }
    QByteArray receiveUntil(const QByteArray &ending, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_rx.endsWith(ending) && t.elapsed() < timeoutMs) {
            // The simulator may run in this thread: keep its events going.
            QTest::qWait(1);
            m_rx += m_port.readAll();
        }
        const QByteArray out = m_rx;
        m_rx.clear();
        return out;
    }
    QByteArray transact(const QByteArray &request, int replyLength = 10)
    {
        send(request);
        return receive(replyLength);
    }

private:
    QSerialPort m_port;
    QByteArray m_rx;
};

} // namespace simtest
