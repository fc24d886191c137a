#pragma once

#include "tests/common/pgcluster.h"

#include <QString>
#include <QStringList>
#include <QTest>

// Tests that run against both stores take the store from a `backend` column
// of their cases: one table of cases, each row once per store.
namespace tv::test
{

inline const QString kSqlite = QStringLiteral("sqlite");
inline const QString kPostgres = QStringLiteral("postgresql");

inline QStringList backends()
{
    return {kSqlite, kPostgres};
}

// The row name of a case on a store: "postgresql: the rule".
inline QByteArray caseName(const QString& backend, const char* rule)
{
    return (backend + QStringLiteral(": ") + QLatin1String(rule)).toUtf8();
}

// Starts the row of a case on a store, its backend column filled.
inline QTestData& newRow(const QString& backend, const char* rule)
{
    return QTest::newRow(caseName(backend, rule).constData()) << backend;
}

// The store a case works on: a new database on the run's server for
// PostgreSQL, else the given store file.
inline QString storeOf(const QString& backend, const QString& storeFile)
{
    return backend == kPostgres ? sharedCluster().createDatabase() : storeFile;
}

// Adds the column; the test's own columns follow it.
inline void addBackendColumn()
{
    QTest::addColumn<QString>("backend");
}

// Adds a row per store for a test without columns of its own.
inline void addBackendRows(const char* rule = "store")
{
    addBackendColumn();
    for (const QString& b : backends())
        QTest::newRow(caseName(b, rule).constData()) << b;
}

} // namespace tv::test

// Skips a PostgreSQL case when the server programs are missing; fails it when
// they are there but the server does not start.
#define TV_REQUIRE_BACKEND(backend)                                                                \
    do {                                                                                           \
        if ((backend) == tv::test::kPostgres) {                                                    \
            if (const QString why = tv::test::PgCluster::unavailableReason(); !why.isEmpty())      \
                QSKIP(qPrintable(why));                                                            \
            QVERIFY2(tv::test::sharedCluster().isRunning(),                                        \
                     qPrintable(tv::test::sharedCluster().error()));                               \
        }                                                                                          \
    } while (false)
