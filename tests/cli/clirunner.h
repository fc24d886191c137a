#pragma once

#include "tests/common/backends.h"
#include "tests/support/testrun.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Runs tickvale-cli on a data folder of its own, and on the store of a
// backend: the store file in that folder, or a new database on the test
// run's PostgreSQL server named by TICKVALE_STORE.
struct CliRunner {
    QTemporaryDir dir;
    QString locale = QStringLiteral("C.UTF-8");
    QString store; // a shared store's address; empty: the store file

    CliRunner() = default;
    explicit CliRunner(const QString& backend)
    {
        if (backend == tv::test::kPostgres)
            store = tv::test::sharedCluster().createDatabase();
    }

    // The store the commands work on, for a test to open.
    QString location() const
    {
        return store.isEmpty() ? QDir(dir.path()).filePath(QStringLiteral("PCDizudavar.mdb"))
                               : store;
    }

    struct Result {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    static QString program() { return tv::test::builtFile(QStringLiteral("tickvale-cli")); }

    // No default folder outside the test's own: a command that fails to use
    // the folder it was given must not reach the user's data.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("USER"), QStringLiteral("tester"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(dir.path()).filePath("xdg"));
        env.remove(QStringLiteral("TICKVALE_HOME"));
        if (store.isEmpty())
            env.remove(QStringLiteral("TICKVALE_STORE"));
        else
            env.insert(QStringLiteral("TICKVALE_STORE"), store);
        return env;
    }

    // Starts the program without waiting for it.
    void start(QProcess& p, const QStringList& args, bool withDataDir = true) const
    {
        p.setProcessEnvironment(environment());
        p.start(program(),
                withDataDir ? QStringList{QStringLiteral("--data-dir"), dir.path()} + args : args);
    }

    static Result finish(QProcess& p)
    {
        if (!p.waitForFinished(60000))
            qFatal("tickvale-cli did not finish");
        Result r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    Result run(const QStringList& args, bool withDataDir = true) const
    {
        QProcess p;
        start(p, args, withDataDir);
        return finish(p);
    }

    // Runs the program with arguments given as bytes, which need not be UTF-8
    // (a QString argument always is): the shell's printf writes each byte.
    Result runBytes(const QList<QByteArray>& args) const
    {
        QByteArray script = "exec \"$0\"";
        for (const QByteArray& a : args) {
            script += " \"$(printf '";
            for (const char ch : a)
                script +=
                    '\\' +
                    QByteArray::number(static_cast<unsigned char>(ch), 8).rightJustified(3, '0');
            script += "')\"";
        }
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QString::fromLatin1(script), program()});
        return finish(p);
    }
};
