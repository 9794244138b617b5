/*
 * Checks and unpacks update packages, zip or tar, optionally gzip-compressed, with libarchive.
 * checkEntries reads every header once and rejects the package on unnamed, absolute or climbing
 * paths, hard links, special files, writes through a packaged link, links leading outside the
 * package, too many entries or a damaged archive. unpackPackageArchive runs that check, then reads
 * the archive a second time, requires each header to match the checked list in order, and writes
 * the entries under the target folder's canonical path while limiting the total unpacked size.
 */
#include "PackageArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct Texts
{
    // Gives the free functions below tr() under the translation context PackageArchive.
    Q_DECLARE_TR_FUNCTIONS(PackageArchive)
};

// 4 << 30 is 4294967296 bytes, counted over the data of all entries together.
constexpr qint64 kMaxUnpackedBytes = qint64(4) << 30;
constexpr int kMaxEntries = 100000;
// Bounds following links through each other, so a cycle such as a -> b, b -> a ends in a refusal.
constexpr int kMaxLinkHops = 40;

using ArchivePtr = std::unique_ptr<archive, int (*)(archive *)>;

ArchivePtr openArchive(const QString &path, QString *error)
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    // Only formats and filters that libarchive reads itself: no filter that
    // would run an external program.
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_gzip(reader.get());
    // Reads in 64 KiB blocks. On failure the reader is freed by its deleter and a null pointer is
    // returned with the error filled in.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = Texts::tr("The package cannot be read: %1").arg(QString::fromLocal8Bit(archive_error_string(reader.get())));
        return ArchivePtr(nullptr, archive_read_free);
    }
    return reader;
}

QString entryPath(archive_entry *entry)
{
    // Prefers the UTF-8 name and falls back to the raw name in the local encoding; an empty result
    // is later refused by pathComponents.
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char *raw = archive_entry_pathname(entry))
        return QFile::decodeName(raw);
    return QString();
}

QString linkTarget(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_symlink_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char *raw = archive_entry_symlink(entry))
        return QFile::decodeName(raw);
    return QString();
}

// The components of a relative entry path without "." and empty parts, or an
// error when the path is not allowed.
QStringList pathComponents(const QString &path, QString *error)
{
    if (path.isEmpty()) {
        *error = Texts::tr("The package holds an entry without a name.");
        return {};
    }
    // Refuses a leading slash, any backslash and a drive letter such as "C:" at the start.
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || (path.size() >= 2 && path.at(1) == QLatin1Char(':'))) {
        *error = Texts::tr("The package holds an absolute path: %1").arg(path);
        return {};
    }
    QStringList parts;
    // Empty parts are skipped, so "a//b/./c" gives a, b, c; ".." is refused anywhere, even in
    // "a/../b".
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))  {
            *error = Texts::tr("The package holds a path that leaves its folder: %1").arg(path);
            return {};
        }
        if (part != QLatin1String("."))
            parts.append(part);
    }
    // A name made only of "." and slashes, such as "./", leaves no part and is refused here.
    if (parts.isEmpty())
        *error = Texts::tr("The package holds an entry without a name.");
    return parts;
}

// Follows a link target from the folder holding the link, through the
// package's other links, and tells whether it stays inside the target folder.
bool linkStaysInside(QStringList folder, const QString &target, const QHash<QString, QString> &links)
{
    // folder holds the components of the link's parent relative to the package root. Each part is
    // appended; ".." removes one and fails above the root; reaching another link replaces its name
    // by that link's target parts. Example: "bin/x" -> "../lib/y" walks to lib/y and passes, while
    // "../../etc" from "bin" fails.
    if (target.startsWith(QLatin1Char('/')))
        return false;
    QStringList pending = target.split(QLatin1Char('/'));
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (folder.isEmpty())
                return false;
            folder.removeLast();
            continue;
        }
        folder.append(part);
        const auto link = links.constFind(folder.join(QLatin1Char('/')));
        if (link != links.constEnd()) {
            // A followed link that is absolute also leaves the package.
            if (++hops > kMaxLinkHops || link->startsWith(QLatin1Char('/')))
                return false;
            folder.removeLast();
            pending = link->split(QLatin1Char('/')) + pending;
        }
    }
    return true;
}

struct CheckedEntry
{
    QString path; // normalised, relative
    QString linkTarget;
    bool isLink = false;
};

// Reads every header and applies the rules; fills entries when all pass.
QString checkEntries(const QString &archivePath, QList<CheckedEntry> *entries)
{
    QString error;
    ArchivePtr reader = openArchive(archivePath, &error);
    if (!reader)
        return error;
    QHash<QString, QString> links;
    archive_entry *entry = nullptr;
    int result;
    // A header read with a warning is still checked; the loop ends at the end of the archive or on
    // an error.
    while ((result = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || result == ARCHIVE_WARN) {
        // Checked before appending, so at most kMaxEntries entries are accepted.
        if (entries->size() >= kMaxEntries)
            return Texts::tr("The package holds too many entries.");
        const QString path = entryPath(entry);
        const QStringList parts = pathComponents(path, &error);
        if (!error.isEmpty())
            return error;
        // Hard links are refused outright, whatever their target.
        if (archive_entry_hardlink(entry))
            return Texts::tr("The package holds a hard link: %1").arg(path);
        CheckedEntry checked;
        checked.path = parts.join(QLatin1Char('/'));
        // Only regular files, folders and symbolic links pass; devices, pipes and sockets are
        // refused.
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            break;
        case AE_IFLNK: {
            checked.isLink = true;
            checked.linkTarget = linkTarget(entry);
            if (checked.linkTarget.isEmpty())
                return Texts::tr("The package holds a link without a target: %1").arg(path);
            // Keyed by the normalised path; the target is kept as written, to be walked by
            // linkStaysInside.
            links.insert(checked.path, checked.linkTarget);
            break;
        }
        default:
            return Texts::tr("The package holds a special file: %1").arg(path);
        }
        entries->append(checked);
    }
    if (result != ARCHIVE_EOF)
        return Texts::tr("The package is damaged: %1").arg(QString::fromLocal8Bit(archive_error_string(reader.get())));
    if (entries->isEmpty())
        return Texts::tr("The package is empty.");

    // Runs after every header is known, so a link that appears later in the archive still guards
    // entries read before it.
    for (const CheckedEntry &checked : *entries) {
        QStringList folder = checked.path.split(QLatin1Char('/'));
        folder.removeLast();
        // Nothing is written through a link of the package.
        for (int depth = 1; depth <= folder.size(); ++depth) {
            if (links.contains(QStringList(folder.mid(0, depth)).join(QLatin1Char('/'))))
                return Texts::tr("The package writes through a link: %1").arg(checked.path);
        }
        if (checked.isLink && !linkStaysInside(folder, checked.linkTarget, links))
            return Texts::tr("The package holds a link pointing outside its folder: %1 -> %2")
                .arg(checked.path, checked.linkTarget);
    }
    return QString();
}

} // namespace

// Empty when the package passes; the checked list is discarded.
QString checkPackageArchive(const QString &archivePath)
{
    QList<CheckedEntry> entries;
    return checkEntries(archivePath, &entries);
}

bool unpackPackageArchive(const QString &archivePath, const QString &targetDir, QString *error)
{
    QList<CheckedEntry> entries;
    *error = checkEntries(archivePath, &entries);
    if (!error->isEmpty())
        return false;
    // The reader only moves forward, so a second reader is opened for the unpacking pass.
    ArchivePtr reader = openArchive(archivePath, error);
    if (!reader)
        return false;
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    // Entries are written under the target's absolute path; the checks above
    // keep them inside it, and libarchive refuses ".." and writing through
    // links once more. The canonical path holds no link of its own that the
    // link guard would trip over.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                     | ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Empty when the folder does not exist, which refuses the unpacking before anything is
    // written.
    const QString root = QDir(targetDir).canonicalPath();
    if (root.isEmpty()) {
        *error = Texts::tr("The folder %1 does not exist.").arg(targetDir);
        return false;
    }
    qint64 unpacked = 0;
    archive_entry *entry = nullptr;
    // Any difference in name, link kind, hard link or link target from the first pass stops the
    // unpacking.
    for (const CheckedEntry &checked : entries) {
        // The archive is read again in the same order as the check.
        if (archive_read_next_header(reader.get(), &entry) < ARCHIVE_WARN
            || pathComponents(entryPath(entry), error).join(QLatin1Char('/')) != checked.path
            || (archive_entry_filetype(entry) == AE_IFLNK) != checked.isLink || archive_entry_hardlink(entry)
            || (checked.isLink && linkTarget(entry) != checked.linkTarget)) {
            *error = Texts::tr("The package changed while it was unpacked.");
            return false;
        }
        const QByteArray destination = QFile::encodeName(root + QLatin1Char('/') + checked.path);
        // The stored name is replaced by the absolute destination built from the normalised path.
        archive_entry_set_pathname(entry, destination.constData());
        // Only the permission bits; never set-user or set-group id.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            *error = Texts::tr("Cannot unpack %1: %2").arg(checked.path, QString::fromLocal8Bit(archive_error_string(writer.get())));
            return false;
        }
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int result;
        // The offset is passed on, so data blocks are written where they belong in the file.
        while ((result = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            unpacked += qint64(size);
            // The limit counts the bytes actually read, not the sizes the headers claim.
            if (unpacked > kMaxUnpackedBytes) {
                *error = Texts::tr("The package unpacks to more than %1 bytes.").arg(kMaxUnpackedBytes);
                return false;
            }
            if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
                *error = Texts::tr("Cannot unpack %1: %2").arg(checked.path, QString::fromLocal8Bit(archive_error_string(writer.get())));
                return false;
            }
        }
        // End of data is the normal end of an entry; any other result, or a failed finish, stops
        // the unpacking.
        if (result != ARCHIVE_EOF || archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            *error = Texts::tr("Cannot unpack %1: %2").arg(checked.path, QString::fromLocal8Bit(archive_error_string(reader.get())));
            return false;
        }
    }
    // Closing the writer can still fail, so its result decides whether the unpacking succeeded.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        *error = Texts::tr("Cannot finish unpacking: %1").arg(QString::fromLocal8Bit(archive_error_string(writer.get())));
        return false;
    }
    return true;
}
