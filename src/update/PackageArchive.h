#pragma once

#include <QString>

// Update packages are zip archives (tar and tar.gz are read too). Before a
// single byte is written, every entry is checked; the whole package is
// refused when any entry
//   - has an empty or absolute path, a drive letter or a backslash,
//   - has a ".." component,
//   - is a symbolic link whose target is absolute or, followed through the
//     package's other links, leads outside the target folder,
//   - would be written through one of the package's links,
//   - is a hard link, device, pipe or socket.
// Unpacking then writes only below the target folder (libarchive's secure
// extraction flags guard the same rules once more).

// Empty when the package may be unpacked, else the reason for refusing it.
QString checkPackageArchive(const QString &archivePath);

// Checks, then unpacks into targetDir (which must exist). Returns false with
// a message when the package is refused or unpacking fails; the target
// folder may then hold part of the package and is the caller's to discard.
bool unpackPackageArchive(const QString &archivePath, const QString &targetDir, QString *error);
