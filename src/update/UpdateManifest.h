#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The entry of one platform in an update manifest:
//   { "updates": { "linux": { "latest-version": "1.2.0", "download-url": "...",
//     "open-url": "", "changelog": "...", "mandatory-update": false,
//     "sha256": "<64 hex digits>" } } }
struct ManifestEntry
{
    QString latestVersion;
    QString downloadUrl;        // package to download; may be empty when openUrl is given
    QString openUrl;            // page to open in the browser instead of downloading
    QString changelog;          // Markdown
    std::optional<bool> mandatory; // only when the manifest says so
    QByteArray sha256;          // lower-case hex digest of the package; empty when not given
};

struct ManifestParseResult
{
    std::optional<ManifestEntry> entry; // set when the manifest was accepted
    QString error;                      // why it was refused, for the user
};

// Manifests larger than this are refused unread.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;

// Reads and checks a manifest. Refused with a message: a body over
// kMaxManifestBytes, text that is not a JSON object, a missing "updates" or
// platform entry, a missing or non-string member, a malformed latest version,
// a "mandatory-update" that is not a boolean, a "sha256" that is not 64
// hexadecimal digits, and addresses that are not http or https.
ManifestParseResult parseManifest(const QByteArray &body, const QString &platformKey);

// The platform key of this build's entries in the manifest.
QString defaultPlatformKey();
