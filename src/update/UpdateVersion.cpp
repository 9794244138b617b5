/*
 * Compares dotted versions numerically part by part, and checks the version form a manifest may
 * announce.
 */
#include "UpdateVersion.h"

#include <QRegularExpression>
#include <QStringList>

bool isNewerVersion(const QString &x, const QString &y)
{
    const QStringList xs = x.split(QLatin1Char('.'));
    const QStringList ys = y.split(QLatin1Char('.'));
    const int common = qMin(xs.size(), ys.size());
    for (int i = 0; i < common; ++i) {
        // toLongLong gives 0 for a part that is not a number.
        const qlonglong a = xs.at(i).toLongLong();
        const qlonglong b = ys.at(i).toLongLong();
        // Parts compare as numbers: "1.10" against "1.9" gives 10 > 9, so it is newer, where a
        // text comparison would say otherwise.
        if (a != b)
            return a > b;
    }
    // "1.2.0" against "1.2" gives true, and "1.2" against "1.2.0" gives false. Identical versions
    // give false.
    return xs.size() > ys.size();
}

bool isWellFormedVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    return pattern.match(version).hasMatch();
}
