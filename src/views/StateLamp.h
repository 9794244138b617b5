#pragma once

#include <QIcon>

// Round lamps of the I/O and error pages, drawn rather than loaded, so that
// the pages look the same wherever they are built into.
namespace StateLamp {

enum class Colour { Grey, Red, Green };
QIcon icon(Colour colour, int size = 16);
QPixmap pixmap(Colour colour, int size = 16);

} // namespace StateLamp
