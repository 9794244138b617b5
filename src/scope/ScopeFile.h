#pragma once

#include "ScopeRecording.h"

// Scope files. ".scope3" (written and read):
//   line 1  "Computer", or the Driver set-up: trigger mode bits, sample time,
//           samples, "0" (no trigger source, line ends) or "1", trigger od
//           (hex), level unit, level, offset, "1"/"0" mask used, mask;
//   line 2  the values the unit formulas refer to, "od(value)" or "0";
//   lines 3-6  per channel: data type or "NULL", the od in decimal;
//   then one row per sample: four raw whole numbers, "0" for a channel
//   without samples, empty past a channel's end.
// ".scope" (read only): line 1 is sample time and samples; the rest as above,
// a second line that is not a formula line is skipped, and the samples are
// shown without unit conversion.
namespace ScopeFile {

// Writes a .scope3 file through a temporary file renamed into place, so an
// interrupted save never leaves half a file under the name.
bool write(const QString &path, const ScopeRecording &recording, QString *error);

// Reads a scope file whole. A file that does not parse is refused with a
// sentence naming the line; out is changed only on success.
// legacy is set for ".scope" files.
bool read(const QString &path, ScopeRecording *out, bool *legacy, QString *error);

// Gives the dictionary the recorded values of the formula objects, so that
// units convert as they did when recording.
void applyFormulaValues(const ScopeRecording &recording);

} // namespace ScopeFile
