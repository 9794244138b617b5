/*
 * Parses an update manifest body into the entry for one platform, and refuses it with a translated
 * message at the first check that fails. The checks run in this order: size, JSON object,
 * "updates" object, platform object, the four required string members, version form, at least one
 * address, address schemes, then the optional "mandatory-update" and "sha256". Each refusal
 * returns a result whose error is set and whose entry is empty. Only a body that passes every
 * check gets its entry set, and its error stays empty. defaultPlatformKey supplies the key this
 * build looks up.
 */
#include "UpdateManifest.h"

#include "UpdateVersion.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Messages of the manifest check, translated in the context "UpdateManifest".
struct Texts
{
    // Q_DECLARE_TR_FUNCTIONS gives Texts a static tr() that looks up translations under the
    // context "UpdateManifest", so the struct needs no QObject base.
    Q_DECLARE_TR_FUNCTIONS(UpdateManifest)
};

// Only web addresses: a manifest must not make the program open or fetch
// local files or other schemes.
bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Both validity and a non-empty host are required, so text such as "https:page" with no host
    // is refused. Comparing the lower-cased scheme makes "HTTPS" and "https" equal.
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

QString defaultPlatformKey()
{
    return QStringLiteral("linux");
}

ManifestParseResult parseManifest(const QByteArray &body, const QString &platformKey)
{
    ManifestParseResult result;
    // The size is tested before any parsing, so an oversized body costs no JSON work. A body of
    // exactly kMaxManifestBytes is still read.
    if (body.size() > kMaxManifestBytes) {
        result.error = Texts::tr("The update manifest is too large (%1 bytes).").arg(body.size());
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A well-formed JSON array or scalar at the top level is refused too, because only an object
    // can hold "updates".
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = Texts::tr("The update manifest is not a JSON document.");
        return result;
    }
    const QJsonValue updates = document.object().value(QLatin1String("updates"));
    if (!updates.isObject()) {
        result.error = Texts::tr("The update manifest has no \"updates\" object.");
        return result;
    }
    // A missing platform key yields an undefined value, which fails the object test below just as
    // a wrong type does.
    const QJsonValue platform = updates.toObject().value(platformKey);
    if (!platform.isObject()) {
        result.error = Texts::tr("The update manifest has no entry for \"%1\".").arg(platformKey);
        return result;
    }
    const QJsonObject entryObject = platform.toObject();

    ManifestEntry entry;
    // Binds each required member name to the field it fills, so one loop checks presence and type
    // for all four. An empty string passes here; emptiness is judged later.
    const struct { const char *name; QString *field; } texts[] = {
        {"latest-version", &entry.latestVersion},
        {"download-url", &entry.downloadUrl},
        {"open-url", &entry.openUrl},
        {"changelog", &entry.changelog},
    };
    for (const auto &text : texts) {
        const QJsonValue value = entryObject.value(QLatin1String(text.name));
        if (!value.isString()) {
            result.error = Texts::tr("The update manifest lacks the text member \"%1\".").arg(QLatin1String(text.name));
            return result;
        }
        *text.field = value.toString();
    }
    // Only the announced version is checked for form. The message quotes at most 40 characters of
    // a bad value.
    if (!isWellFormedVersion(entry.latestVersion)) {
        result.error = Texts::tr("The update manifest names a malformed version \"%1\".").arg(entry.latestVersion.left(40));
        return result;
    }
    if (entry.downloadUrl.isEmpty() && entry.openUrl.isEmpty()) {
        result.error = Texts::tr("The update manifest names neither a package nor a page.");
        return result;
    }
    // An empty address is skipped, and any non-empty one must be http or https. The message quotes
    // at most 200 characters.
    for (const QString *address : {&entry.downloadUrl, &entry.openUrl}) {
        if (!address->isEmpty() && !isWebAddress(*address)) {
            result.error = Texts::tr("The update manifest names an address that is not a web address: \"%1\".").arg(address->left(200));
            return result;
        }
    }

    const QJsonValue mandatory = entryObject.value(QLatin1String("mandatory-update"));
    // When the key is absent, entry.mandatory stays empty, so callers can tell "not stated" from
    // false. A present non-boolean such as the string "true" is refused.
    if (!mandatory.isUndefined()) {
        if (!mandatory.isBool()) {
            result.error = Texts::tr("\"mandatory-update\" in the update manifest is not true or false.");
            return result;
        }
        entry.mandatory = mandatory.toBool();
    }

    const QJsonValue sha256 = entryObject.value(QLatin1String("sha256"));
    if (!sha256.isUndefined()) {
        // The \A and \z anchors cover the whole string, so 63 or 65 digits, or a trailing newline,
        // fail. The static pattern is compiled once.
        static const QRegularExpression hex(QStringLiteral("\\A[0-9A-Fa-f]{64}\\z"));
        if (!sha256.isString() || !hex.match(sha256.toString()).hasMatch()) {
            result.error = Texts::tr("\"sha256\" in the update manifest is not 64 hexadecimal digits.");
            return result;
        }
        // Upper-case digits are accepted but stored in lower case, so "AB12…" becomes "ab12…".
        // Only hex digits reach this line, so the Latin-1 conversion loses nothing.
        entry.sha256 = sha256.toString().toLatin1().toLower();
    }
    result.entry = entry;
    return result;
}
