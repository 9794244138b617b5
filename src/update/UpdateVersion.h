#pragma once

#include <QString>

// Dotted version numbers of the program ("1.2.10").

// True when x is newer than y. Both are split at "."; parts are compared as
// base-10 integers position by position up to the shorter length (a part that
// is not a number counts as 0); the first difference decides. When all common
// parts are equal, x is newer exactly when it has more parts (1.2.0 is newer
// than 1.2).
bool isNewerVersion(const QString &x, const QString &y);

// A version a manifest may announce: one to four dot-separated runs of at
// most nine decimal digits, nothing else ("1.2.10"; not "1.2-beta", "v1", "1..2").
bool isWellFormedVersion(const QString &version);
