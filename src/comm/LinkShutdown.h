#pragma once

// Closes every drive link that is open: the serial port and the three CAN
// adapters. A program calls this once its event loop has ended and before
// the application object goes: the links' threads and the adapter layer's
// I/O thread are ended by exit routines, and a link closed only by those
// would depend on the order in which they run.
void closeAllLinks();
