#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Runs tickvale-cli on a data folder of its own.
struct CliRunner {
    QTemporaryDir dir;
    QString locale = QStringLiteral("C.UTF-8");

    struct Result {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    static QString program()
    {
        return qEnvironmentVariable("TICKVALE_BIN_DIR") + QStringLiteral("/tickvale-cli");
    }

    Result run(const QStringList& args, bool withDataDir = true) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("USER"), QStringLiteral("tester"));
        env.remove(QStringLiteral("TICKVALE_HOME"));
        p.setProcessEnvironment(env);
        p.start(program(),
                withDataDir ? QStringList{QStringLiteral("--data-dir"), dir.path()} + args : args);
        if (!p.waitForFinished(60000))
            qFatal("tickvale-cli did not finish");
        Result r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
};
