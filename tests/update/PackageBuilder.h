/*
 * Builds the fixtures the update tests need: zip packages written entry by entry through
 * libarchive, SHA-256 hex digests for manifests, raw file reads and writes, and snapshots of a
 * whole folder tree. writeZip takes PackageEntry values, usually made by packageFile and
 * packageLink, and writes them in list order, so a test can put a link before the file that passes
 * through it. folderSnapshot records each file, link and folder by relative path, and two
 * snapshots compare equal only when nothing under the root was added, removed or changed.
 */
#pragma once

// Writes real zip packages for the update tests with libarchive's writer.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

// The kind decides what content means: a regular file's bytes, a link's target, or nothing for a
// folder.
struct PackageEntry
{
    enum Kind { File, Folder, Link };
    QString path;
    QByteArray content; // the file's bytes, or a link's target
    Kind kind = File;
    // Permission bits in octal; packageLink gives links 0777, and tests pass 0755 for files that
    // must come out executable.
    int mode = 0644;
};

inline PackageEntry packageFile(const QString &path, const QByteArray &content, int mode = 0644)
{
    return {path, content, PackageEntry::File, mode};
}

inline PackageEntry packageLink(const QString &path, const QByteArray &target)
{
    return {path, target, PackageEntry::Link, 0777};
}

// Returns true only when the archive opens, every header and data write succeeds and the close
// succeeds; after the first failure the remaining entries are skipped, but close and free still
// run.
inline bool writeZip(const QString &zipPath, const QList<PackageEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // encodeName gives the path in the local 8-bit encoding that libarchive's C API takes.
    bool ok = archive_write_open_filename(writer, QFile::encodeName(zipPath).constData()) == ARCHIVE_OK;
    for (const PackageEntry &item : entries) {
        if (!ok)
            break;
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.toUtf8().constData());
        switch (item.kind) {
        case PackageEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size goes into the header before the data, and the data written after it must
            // match that size.
            archive_entry_set_size(entry, item.content.size());
            break;
        case PackageEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case PackageEntry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.constData());
            break;
        }
        archive_entry_set_perm(entry, item.mode);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        if (ok && item.kind == PackageEntry::File)
            ok = archive_write_data(writer, item.content.constData(), size_t(item.content.size())) == item.content.size();
        archive_entry_free(entry);
    }
    // The close is evaluated before ok, so it runs even when an entry has already failed.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

// toHex gives lowercase digits, the form the manifest parser is expected to return.
inline QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Empty for an unreadable file as well as for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so a path such as sys/sys.ini works in a fresh temporary
    // folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every file, link and folder below root with its content (a link's target),
// to tell whether a folder was left exactly as it was.
inline QMap<QString, QByteArray> folderSnapshot(const QString &root)
{
    QMap<QString, QByteArray> snapshot;
    // Without the FollowSymlinks flag the iterator does not descend into linked folders, so
    // nothing outside the root is recorded.
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        // The link test comes first, because isDir is also true for a link to a folder.
        if (info.isSymLink())
            snapshot.insert(relative, "link:" + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            snapshot.insert(relative, "folder");
        else
            snapshot.insert(relative, fileBytes(it.filePath()));
    }
    return snapshot;
}
