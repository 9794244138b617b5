// Any ten bytes taken apart and built again: a frame that passes the
// checksum check must come back byte for byte from its own fields.
#include "comm/SerialFrame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size != SerialFrame::kLength)
        return 0;
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    if (!SerialFrame::hasValidChecksum(frame))
        return 0;
    const QByteArray rebuilt = SerialFrame::build(SerialFrame::nodeId(frame), SerialFrame::command(frame),
                                                  SerialFrame::od(frame), SerialFrame::data(frame));
    if (rebuilt != frame)
        std::abort();
    return 0;
}
