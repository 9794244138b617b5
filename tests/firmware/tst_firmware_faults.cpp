// A segmented firmware download over RS485 against a scripted drive on a
// real pseudo-terminal that loses, repeats, delays or misdirects its
// acknowledgements, or falls silent at one step: the image still arrives
// byte for byte, or the download ends with that step's message after the
// silence check's two resends. The RS232 dialogue with a drive that does not
// know the firmware's name ends with "Firmware not match!".
#include "../serial/SerialTestSupport.h"
#include "FirmwareTestSupport.h"

#include <QtTest>

using namespace serialtest;
using namespace firmwaretest;
using Kind = FirmwareDownload::MessageKind;

namespace {
constexpr int kCheckMs = 300;

// The drive's side of the segmented download to 0x1F50/1, as a bootloader
// keeps it: a repeated segment (same bytes, same toggle) is answered again
// without being taken twice.
class ScriptedBootloader
{
public:
    enum class Fate { Answer, Drop, Duplicate, Late, OtherObject, Silent };
    // Decides what happens to the answer of a request; segment is the
    // number of a download segment (from 0) or -1.
    std::function<Fate(const QByteArray &request, int segment)> fate = [](const QByteArray &, int) { return Fate::Answer; };

    QByteArray image;
    bool complete = false;

    explicit ScriptedBootloader(ScriptedPeer &peer) : m_peer(peer)
    {
        peer.onRequest = [this](const QByteArray &frame) { handle(frame); };
    }

private:
    void handle(const QByteArray &frame)
    {
        const quint8 cmd = SerialFrame::command(frame);
        const quint32 od = SerialFrame::od(frame);
        const QByteArray body = frame.mid(1, 8);
        QByteArray reply;
        int segment = -1;
        Fate decided = Fate::Answer;
        bool isDecided = false;
        if ((cmd & 0xE0) == 0x00) {
            const int toggle = (cmd >> 4) & 1;
            if (body == m_lastSegment && (!m_active || toggle != m_expectedToggle)) {
                reply = m_lastReply; // the same segment again: the same answer
                segment = m_segments - 1;
            } else if (m_active && toggle == m_expectedToggle) {
                decided = fate(frame, m_segments);
                isDecided = true;
                if (decided == Fate::OtherObject) {
                    // Another object's answer; the segment is not taken.
                    m_peer.send(SerialFrame::build(1, static_cast<quint8>(0x20 | (toggle << 4)), 0, 0));
                    return;
                }
                const int n = 7 - ((cmd >> 1) & 7);
                m_data.append(body.mid(1, n));
                m_expectedToggle ^= 1;
                m_lastSegment = body;
                segment = m_segments++;
                reply = SerialFrame::build(1, static_cast<quint8>(0x20 | (toggle << 4)), 0x1F5001, 0);
                m_lastReply = reply;
                if (cmd & 0x01) {
                    m_active = false;
                    image = m_data;
                    complete = true;
                }
            } else {
                reply = SerialFrame::build(1, 0x80, 0x1F5001, 0x05030000);
            }
        } else if (cmd == 0x40 && od == 0x100A00) {
            reply = SerialFrame::build(1, 0x4F, od, 'X'); // the software version, "X" after the download too
        } else if (cmd == 0x40) {
            reply = SerialFrame::build(1, 0x43, od, 1000);
        } else if (cmd == 0x20 && od == 0x1F5001) {
            m_active = true;
            m_expectedToggle = 0;
            m_data.clear();
            reply = SerialFrame::build(1, 0x60, od, 0);
        } else {
            reply = SerialFrame::build(1, 0x60, od, SerialFrame::data(frame));
        }
        switch (isDecided ? decided : fate(frame, segment)) {
        case Fate::Answer:
            m_peer.send(reply);
            break;
        case Fate::Drop:
        case Fate::Silent:
            break;
        case Fate::Duplicate:
            m_peer.send(reply);
            m_peer.send(reply);
            break;
        case Fate::Late:
            QTimer::singleShot(kCheckMs * 3 / 2, &m_peer, [this, reply] { m_peer.send(reply); });
            break;
        case Fate::OtherObject: // decided before the segment is taken
            m_peer.send(reply);
            break;
        }
    }

    ScriptedPeer &m_peer;
    bool m_active = false;
    int m_expectedToggle = 0;
    int m_segments = 0;
    QByteArray m_data;
    QByteArray m_lastSegment;
    QByteArray m_lastReply;
};
} // namespace

class TestFirmwareFaults : public QObject
{
    Q_OBJECT

private:
    FixtureDatabase m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // Lost, repeated, late and misdirected acknowledgements in the middle
    // of the segments never skip or repeat image bytes.
    void faultyAcknowledgementsKeepTheImageExact()
    {
        ScriptedPeer peer;
        QVERIFY(peer.isValid());
        ScriptedBootloader drive(peer);
        QSet<int> done; // each fault once; the repeated segment is answered
        drive.fate = [&done](const QByteArray &, int segment) {
            using F = ScriptedBootloader::Fate;
            if (segment < 0 || done.contains(segment))
                return F::Answer;
            done.insert(segment);
            switch (segment) {
            case 3: return F::Drop;
            case 5: return F::Duplicate;
            case 8: return F::Late;
            case 11: return F::OtherObject;
            default: return F::Answer;
            }
        };
        LinkHarness h;
        QVERIFY(h.connectTo(peer.slavePath(), {}));
        h.g->connectionType = 1;
        QTRY_COMPARE_WITH_TIMEOUT(h.g->commState.load(), 0, 5000);

        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(150, QStringLiteral("X")))));
        FirmwareDownload download(h.protocol);
        download.setCheckInterval(kCheckMs);
        download.setVerifyDelay(0);
        Recorder r(download);
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 30000);
        QVERIFY2(r.texts(Kind::Warning).isEmpty(), qPrintable(r.texts(Kind::Warning).join(QLatin1Char('|'))));
        QCOMPARE(r.ended.at(0).at(0).toBool(), true);
        QCOMPARE(r.finished.at(0).at(0).toBool(), true);
        QVERIFY(drive.complete);
        QCOMPARE(drive.image, file.image());
    }

    void silenceAtAStep_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("text");
        QTest::newRow("stop program") << 0x2F << 0 << -1 << "Bootloader with no response! Please Check Connection!";
        QTest::newRow("erase") << 0x2F << 3 << -1 << "Erase with no response! Please Check Connection!";
        QTest::newRow("segments") << -1 << 0 << 4 << "Downloading with no response! Please Check Connection!";
        QTest::newRow("last segment") << -1 << 0 << 7 << "Download finished but no response! Please Check Connection!";
    }
    void silenceAtAStep()
    {
        QFETCH(int, cmd);
        QFETCH(int, data);
        QFETCH(int, segment);
        QFETCH(QString, text);
        ScriptedPeer peer;
        QVERIFY(peer.isValid());
        ScriptedBootloader drive(peer);
        QByteArray silentRequest;
        drive.fate = [&](const QByteArray &request, int seg) {
            const bool silent = silentRequest == request
                                || (cmd >= 0 ? SerialFrame::command(request) == cmd && SerialFrame::od(request) == 0x1F5101
                                                   && SerialFrame::data(request) == quint32(data)
                                             : seg == segment);
            if (!silent)
                return ScriptedBootloader::Fate::Answer;
            silentRequest = request;
            return ScriptedBootloader::Fate::Silent;
        };
        LinkHarness h;
        QVERIFY(h.connectTo(peer.slavePath(), {}));
        h.g->connectionType = 1;
        QTRY_COMPARE_WITH_TIMEOUT(h.g->commState.load(), 0, 5000);

        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(52, QStringLiteral("X"))))); // 53 bytes: 7 full segments and a last one
        FirmwareDownload download(h.protocol);
        download.setCheckInterval(kCheckMs);
        Recorder r(download);
        QSignalSpy disconnected(h.g, &Global::sigDisconnected);
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 30000);
        QCOMPARE(r.texts(Kind::Warning), QStringList{text});
        QCOMPARE(r.texts(Kind::Status), QStringList());
        QCOMPARE(r.ended.at(0).at(0).toBool(), false);
        QCOMPARE(disconnected.size(), 1);
        // The silent request went out three times: once and two resends.
        QCOMPARE(peer.requests().count(silentRequest), 3);
        // Only the last segment reached the drive before it fell silent.
        QCOMPARE(drive.complete, segment == 7);
    }

    // The bootloader does not answer a firmware name it does not know.
    void unknownFirmwareNameOverRs232()
    {
        SimProcess sim(m_db.path(), {QStringLiteral("--firmware-name"), QStringLiteral("OTHER")});
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kPosActual}));
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kPosActual).isEmpty(), 10000);
        FirmwareFile file;
        QVERIFY(file.parse(fileContents(imageLine(4120, QStringLiteral("X")))));
        FirmwareDownload download(h.protocol);
        download.setCheckInterval(kCheckMs);
        Recorder r(download);
        QVERIFY(download.start(file));
        QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 30000);
        QCOMPARE(r.texts(Kind::Warning), QStringList{QStringLiteral("Firmware not match!")});
        QCOMPARE(r.ended.at(0).at(0).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareFaults)
#include "tst_firmware_faults.moc"
