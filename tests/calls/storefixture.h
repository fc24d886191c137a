#pragma once

#include "store/connection.h"
#include "store/dialect.h"
#include "store/schema.h"
#include "tests/common/backends.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

// A fresh data folder holding a first-run desktop store, and the store itself:
// the file in the folder, or a new database on the test run's PostgreSQL
// server (its profile's user is the login name).
struct StoreFixture {
    QTemporaryDir dir;
    QString store;

    explicit StoreFixture(const QString& backend = tv::test::kSqlite)
    {
        tv::store::createMissingFiles(dir.path(), tv::store::Profile{QStringLiteral("tester")});
        store = tv::test::storeOf(backend, QDir(dir.path()).filePath(tv::store::kDesktopStoreFile));
    }

    // Every row of a query as column name -> value.
    QList<QVariantMap> rows(const QString& sql, const QVariantList& values = {}) const
    {
        tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        if (!q.prepare(sql))
            qFatal("prepare failed: %s", qPrintable(sql));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("exec failed: %s", qPrintable(sql));
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap m;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                m.insert(tv::store::dialectFor(store).columnName(r.fieldName(i)), q.value(i));
            out << m;
        }
        return out;
    }

    int count() const
    {
        return rows(QStringLiteral("select count(*) as n from events")).first().value("n").toInt();
    }
};
