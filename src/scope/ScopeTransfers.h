#pragma once

#include "ScopeRecording.h"
#include "dictionary/DriveTransfer.h"

#include <QMutex>
#include <atomic>
#include <functional>

// Uploads the drive's record buffer (0x230010) in one segmented upload and
// decodes it record by record as the segments arrive. Runs in receive state
// 3. The recording it fills is handed over by takeRecording() once finished.
class ScopeDriverUpload : public DriveTransfer
{
public:
    // recording: channels (od, type, enabled) of the set-up the drive recorded with.
    explicit ScopeDriverUpload(const ScopeRecording &recording);

    int receiveState() const override { return 3; }
    void start(Link &link) override;
    void handleReply(const Reply &reply, Link &link) override;

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_abortCode == 0 && !m_malformed; }
    quint32 abortCode() const { return m_abortCode; }
    qint64 bytesReceived() const { return m_bytes; }
    qint64 bytesAnnounced() const { return m_announced; }
    // The decoded recording; call after the transfer finished.
    ScopeRecording takeRecording();

private:
    void finish(Link &link);

    ScopeRecording m_recording;
    ScopeRecordDecoder m_decoder;
    quint8 m_nextSegmentCmd = 0x60;
    std::atomic<qint64> m_bytes{0};
    std::atomic<qint64> m_announced{0};
    quint32 m_abortCode = 0;
    bool m_malformed = false;
    std::atomic<bool> m_finished{false};
};

// "Computer" sampling: the channel objects are read one after another, and
// every reply is the next sample of its channel. Runs in receive state 2
// until stop() or the sample limit; a write queued meanwhile (a set-point
// step while recording) goes out between two reads.
class ScopeComputerSampling : public DriveTransfer
{
public:
    // Called on the protocol thread with each sample: channel (0-3), raw
    // value as its data type means it.
    using SampleSink = std::function<void(int channel, double value)>;

    // samplesPerChannel: stop after so many samples of every channel (0: no limit).
    ScopeComputerSampling(const ScopeSetup &setup, SampleSink sink, int samplesPerChannel = 0);

    int receiveState() const override { return 2; }
    void start(Link &link) override;
    void handleReply(const Reply &reply, Link &link) override;

    // Ends the sampling at the next reply.
    void stop() { m_stopRequested = true; }
    bool isFinished() const { return m_finished; }
    quint32 lastAbortCode() const { return m_abortCode; }

private:
    void readNextChannel(Link &link);
    bool sendQueuedWrite(Link &link);

    struct Channel
    {
        int number;
        quint32 od;
        int bytes;
        bool isSigned;
        int count = 0;
    };
    QList<Channel> m_channels;
    SampleSink m_sink;
    int m_limit;
    int m_index = 0;
    bool m_writing = false;
    quint32 m_abortCode = 0;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
};
