#pragma once

#include "store/connection.h"
#include "tests/cli/clirunner.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <memory>
#include <vector>

// Workers that add calls one `tickvale-cli add` after another, each call with
// a note of its own ("w<worker> c<n>"), and write one line per add as it
// ends: "ok TAG" or "fail TAG what-was-said". A worker adds a given number of
// calls, or, given none, adds until its stop file exists.
class AddWorkers
{
public:
    struct Outcome {
        QSet<QString> ok;
        QMap<QString, QString> failed; // tag -> what was said
    };

    AddWorkers(const CliRunner& cli, int count, int calls)
        : m_stopFile(QDir(cli.dir.path()).filePath(QStringLiteral("enough")))
    {
        static const QString script = QStringLiteral(
            "i=0; while { [ \"$2\" -eq 0 ] && [ ! -e \"$3\" ]; } || [ $i -lt \"$2\" ]; do "
            "i=$((i+1)); tag=\"w$1 c$i\"; "
            "if out=$(\"$0\" add --date 2024-03-15 --start 10:00 --stop 10:30 --rate 60 "
            "--notes \"$tag\" 2>&1); then echo \"ok $tag\"; "
            "else echo \"fail $tag $out\" | tr '\\n' ' '; echo; fi; done");
        for (int w = 0; w < count; ++w) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = cli.environment();
            env.insert(QStringLiteral("TICKVALE_HOME"), cli.dir.path());
            p->setProcessEnvironment(env);
            p->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), script, CliRunner::program(), QString::number(w),
                      QString::number(calls), m_stopFile});
            m_workers.push_back(std::move(p));
            m_lines.emplace_back();
        }
    }

    // Asks workers without a count to stop after the add they are in.
    void stop() const
    {
        QFile f(m_stopFile);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(m_stopFile));
    }

    // Reads what the workers wrote so far.
    void poll()
    {
        for (size_t w = 0; w < m_workers.size(); ++w)
            while (m_workers[w]->canReadLine())
                m_lines[w] << QString::fromUtf8(m_workers[w]->readLine()).trimmed();
    }

    int workers() const { return int(m_workers.size()); }
    // The lines a worker wrote so far, the first `from` left out.
    QStringList lines(int worker, int from = 0) const { return m_lines[size_t(worker)].mid(from); }
    int lineCount(int worker) const { return int(m_lines[size_t(worker)].size()); }

    // Whether every worker wrote a line starting with `word` after its first
    // `from[w]` lines.
    bool eachWrote(const QString& word, const QList<int>& from) const
    {
        for (int w = 0; w < workers(); ++w) {
            bool found = false;
            for (const QString& line : lines(w, from.value(w)))
                found = found || line.startsWith(word + QLatin1Char(' '));
            if (!found)
                return false;
        }
        return true;
    }
    QList<int> lineCounts() const
    {
        QList<int> n;
        for (int w = 0; w < workers(); ++w)
            n << lineCount(w);
        return n;
    }

    // Waits for every worker to end, and sorts their lines.
    Outcome finish()
    {
        for (auto& p : m_workers)
            if (!p->waitForFinished(-1))
                qFatal("a worker did not finish");
        poll();
        for (size_t w = 0; w < m_workers.size(); ++w)
            m_lines[w] << QString::fromUtf8(m_workers[w]->readAll())
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        Outcome o;
        for (const QStringList& lines : m_lines)
            for (const QString& line : lines) {
                const QStringList parts = line.split(QLatin1Char(' '));
                if (parts.size() < 3)
                    continue;
                const QString tag = parts.at(1) + QLatin1Char(' ') + parts.at(2);
                if (parts.at(0) == QLatin1String("ok"))
                    o.ok << tag;
                else
                    o.failed.insert(tag, parts.mid(3).join(QLatin1Char(' ')));
            }
        return o;
    }

private:
    QString m_stopFile;
    std::vector<std::unique_ptr<QProcess>> m_workers;
    std::vector<QStringList> m_lines;
};

// Every stored note with the number of its rows.
inline QMap<QString, int> storedNotes(const QString& store)
{
    tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q(conn.db());
    QMap<QString, int> notes;
    if (!q.exec(QStringLiteral("select Notes, count(*) from events group by Notes")))
        qFatal("cannot read the calls");
    while (q.next())
        notes.insert(q.value(0).toString(), q.value(1).toInt());
    return notes;
}
