#pragma once

#include <QByteArray>

// One segment of the segmented download of a firmware image: the command
// byte (toggle, unused byte count, last-segment bit) and seven bytes.
struct DownloadSegment
{
    QByteArray bytes;  // eight bytes: command, then seven data bytes (unused ones 0)
    bool last = false;
    int nextPos = 0;   // image position of the segment after this one
    int progress = 0;  // percent of the image sent once this segment is out

    // The segment that starts at image position pos (a multiple of 7). The
    // toggle alternates from 0; the last segment carries the 0 to 6 bytes
    // left, so an image whose length is a multiple of seven ends with an
    // empty last segment. Letters are lower-cased.
    static DownloadSegment at(const QByteArray &image, int pos);

    // The request fields (object, data) that put the seven data bytes on
    // the wire in the frame layout both links share: bytes 1-2 index (low
    // first), byte 3 subindex, bytes 4-7 data (least significant first).
    quint32 frameOd() const;
    quint32 frameData() const;
    quint8 command() const { return static_cast<quint8>(bytes.at(0)); }
};
