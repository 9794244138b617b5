/*
 * Writes an SQLite file with a Sheet1 table of eleven text columns, one row per Row given, for
 * tests to load as a parameter database. write() opens a uniquely named connection, creates the
 * table, inserts every row inside one transaction and commits, then drops the connection. After
 * the first step that fails, no further step runs, and the error text of the query and the
 * database goes to error when one is passed.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

// Writes small parameter databases for tests: one row per call of add().
class DictionaryFixture
{
public:
    struct Row
    {
        QString index, subIndex, nameCh, name, dataType, attribute, size, formula, modbus = QStringLiteral("N");
        QString commentCh{};
        QString comment{};
    };

    static bool write(const QString &path, const QList<Row> &rows, QString *error = nullptr)
    {
        // A fresh name for each call keeps this connection apart from any other, such as a test's
        // own "writer" connection on the same file.
        const QString name = QUuid::createUuid().toString();
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ok = db.open();
            QSqlQuery q(db);
            ok = ok && q.exec(QStringLiteral(
                           "CREATE TABLE Sheet1 (\"Index\" TEXT, SubIndex TEXT, ObjectNameCh TEXT, ObjectName TEXT, "
                           "DataType TEXT, Attribute TEXT, Size TEXT, CommentCh TEXT, Comment TEXT, Formula TEXT, "
                           "Modbus TEXT)"));
            ok = ok && db.transaction(); // one write to disk, not one per row
            for (const Row &r : rows) {
                if (!ok)
                    break;
                q.prepare(QStringLiteral("INSERT INTO Sheet1 VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
                // Bound in the table's column order, where CommentCh and Comment come before
                // Formula, not in Row's field order.
                for (const QString &v : {r.index, r.subIndex, r.nameCh, r.name, r.dataType, r.attribute, r.size,
                                         r.commentCh, r.comment, r.formula, r.modbus})
                    q.addBindValue(v);
                ok = q.exec();
            }
            if (ok)
                ok = db.commit();
            if (!ok && error)
                *error = q.lastError().text() + db.lastError().text();
            db.close();
        }
        // Called after the block, so that db and q are gone and the connection is no longer in use
        // when it is removed.
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
};
