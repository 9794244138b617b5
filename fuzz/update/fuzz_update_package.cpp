// Package bytes as a server might send them: the entry check refuses them, or
// unpacking writes only below the target folder — never beside it — and
// every link it creates resolves inside the folder.
#include "update/PackageArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char *what, const QString &detail)
{
    fprintf(stderr, "PROPERTY FAILED: %s\n  %s\n", what, qPrintable(detail));
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh scratch folder per input: the package, and the target inside a
    // folder that must stay holding nothing else.
    QTemporaryDir scratch;
    const QString packagePath = scratch.filePath(QStringLiteral("package.zip"));
    QFile package(packagePath);
    if (!package.open(QIODevice::WriteOnly) || package.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return 0;
    package.close();
    const QString target = scratch.filePath(QStringLiteral("target"));
    QDir().mkpath(target);

    const bool checked = checkPackageArchive(packagePath).isEmpty();
    QString error;
    const bool unpacked = unpackPackageArchive(packagePath, target, &error);
    if (unpacked && !checked)
        fail("unpacked a package the check refuses", error);
    if (!unpacked && error.isEmpty())
        fail("failed without a reason", QString());

    const QStringList beside = QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList({QStringLiteral("package.zip"), QStringLiteral("target")}))
        fail("written beside the target folder", beside.join(QLatin1Char(' ')));
    const QString root = QFileInfo(target).canonicalFilePath();
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            continue;
        // A link to something missing resolves lexically; it must stay inside too.
        const QString resolved = QDir::cleanPath(info.absoluteDir().absoluteFilePath(info.symLinkTarget()));
        const QString canonical = info.canonicalFilePath().isEmpty() ? resolved : info.canonicalFilePath();
        if (canonical != root && !canonical.startsWith(root + QLatin1Char('/')))
            fail("link leading outside the target", it.filePath() + QStringLiteral(" -> ") + canonical);
    }
    return 0;
}
