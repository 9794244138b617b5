// Manifest text as a server might send it: refused with a reason, or
// accepted with a well-formed version, web addresses only and a checksum that
// is either absent or 64 lower-case hexadecimal digits.
#include "update/UpdateManifest.h"
#include "update/UpdateVersion.h"

#include <QUrl>
#include <cstdio>
#include <cstdlib>

// Qt's JSON parser leaks the earlier value of a key that appears twice in one
// object; full stacks let fuzz/lsan.supp recognise that leak as Qt's.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {
[[noreturn]] void fail(const char *what, const QString &detail)
{
    fprintf(stderr, "PROPERTY FAILED: %s\n  %s\n", what, qPrintable(detail));
    std::abort();
}

bool isWebAddressOrEmpty(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QString scheme = QUrl(text).scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const ManifestParseResult result = parseManifest(body, QStringLiteral("linux"));
    if (!result.entry) {
        if (result.error.isEmpty())
            fail("refused without a reason", QString::fromUtf8(body.left(200)));
        return 0;
    }
    const ManifestEntry &entry = *result.entry;
    if (!isWellFormedVersion(entry.latestVersion))
        fail("malformed version accepted", entry.latestVersion);
    if (!isWebAddressOrEmpty(entry.downloadUrl) || !isWebAddressOrEmpty(entry.openUrl))
        fail("address that is not a web address accepted", entry.downloadUrl + QLatin1Char(' ') + entry.openUrl);
    if (entry.downloadUrl.isEmpty() && entry.openUrl.isEmpty())
        fail("nothing to download or open", QString());
    if (!entry.sha256.isEmpty()
        && (entry.sha256.size() != 64 || entry.sha256 != entry.sha256.toLower()
            || QByteArray::fromHex(entry.sha256).toHex() != entry.sha256))
        fail("malformed checksum accepted", QString::fromLatin1(entry.sha256));
    // Comparing against itself never finds it newer.
    if (isNewerVersion(entry.latestVersion, entry.latestVersion))
        fail("version newer than itself", entry.latestVersion);
    return 0;
}
