/*
 * Builds and drives a private PostgreSQL server by running its command-line programs as child
 * processes. The constructor does the whole set-up in order: check the programs, make the folders,
 * choose the system user, start a watcher, then fill the data folder with initdb or pg_basebackup
 * unless it already holds a cluster, and hand over to start(). A step found to fail leaves its
 * reason in m_error and ends the set-up, so callers look at isRunning() and error(). Later calls
 * reach the same server through m_dataDir, m_socketDir and m_port.
 */
#include "tests/common/pgcluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <utility>

namespace tv::test
{

namespace
{

// Without TCP the number only names the socket file inside the run's own folder, so several runs
// can share it. pg_basebackup also uses it for the server a standby copies from, so that server
// must be one without a certificate.
constexpr int kPort = 5432;
// A script may load a large table.
constexpr int kScriptWaitMs = 30 * 60000;

QString program(const QString& name)
{
    return QDir(PgCluster::binDir()).filePath(name);
}

} // namespace

// The environment is read at each call, and an empty value counts as unset.
QString PgCluster::binDir()
{
    const QString given = qEnvironmentVariable("TICKVALE_PG_BINDIR");
    return given.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : given;
}

QString PgCluster::unavailableReason()
{
    // Ends at the first program that is missing or not executable. pg_basebackup is not in the
    // list: without it only a standby fails, later, in its own run.
    for (const char* name : {"initdb", "pg_ctl", "postgres", "psql"})
        if (!QFileInfo(program(QLatin1String(name))).isExecutable())
            return QStringLiteral("PostgreSQL server programs not found in %1 (install postgresql "
                                  "with scripts/install-deps.sh); PostgreSQL cases skipped")
                .arg(binDir());
    return {};
}

// The program comes first in the returned list and run() splits it off again. As root, "pg_ctl -D
// x" becomes "runuser -u postgres -- pg_ctl -D x"; the "--" keeps runuser from reading the
// program's options as its own.
QStringList PgCluster::asServerUser(const QString& prog, const QStringList& args) const
{
    if (!m_asPostgres)
        return QStringList{prog} + args;
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                       QStringLiteral("--"), prog} +
           args;
}

// Blocks until the program ends or waitMs has passed, and is true only for a normal exit with code
// 0. A program that cannot start, crashes or runs out of time gives false, with the output that
// came so far. One still running at the return is killed by the QProcess destructor.
bool PgCluster::run(const QString& prog, const QStringList& args, QString* output, int waitMs) const
{
    const QStringList line = asServerUser(prog, args);
    QProcess p;
    // Error text has to reach the caller's failure message, so both streams are read as one.
    // Notices of a successful psql call therefore appear among its rows.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The server's own messages stay in English whatever the test's locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.remove(QStringLiteral("PGPASSWORD"));
    p.setProcessEnvironment(env);
    p.start(line.first(), line.mid(1));
    const bool finished = p.waitForFinished(waitMs);
    const QString text = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = text;
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

PgCluster::PgCluster(const Options& options) : m_options(options), m_port(kPort)
{
    m_error = unavailableReason();
    if (!m_error.isEmpty())
        return;
    // The folder goes with m_dir, which is destroyed after the body of ~PgCluster, so the server
    // is stopped before its socket and data disappear.
    m_dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("tv-pg-XXXXXX")));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return;
    }
    m_socketDir = m_dir->path();
    const bool kept = !options.dataDir.isEmpty();
    m_dataDir = kept ? QDir(options.dataDir).absolutePath()
                     : QDir(m_socketDir).filePath(QStringLiteral("data"));
    if (kept && !QDir().mkpath(m_dataDir)) {
        m_error = QStringLiteral("cannot make %1").arg(m_dataDir);
        return;
    }
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            m_error = QStringLiteral("running as root, and there is no postgres user to run the "
                                     "server as");
            return;
        }
        m_asPostgres = true;
        // These folders were made by root, so they change hands before a program runs as postgres.
        // A temporary data folder does not exist yet: initdb makes it inside the socket folder.
        // Files already in a kept folder are not touched.
        for (const QString& dir :
             kept ? QStringList{m_socketDir, m_dataDir} : QStringList{m_socketDir})
            if (::chown(QFile::encodeName(dir).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand %1 to the postgres user").arg(dir);
                return;
            }
    }
    // Stops the server and removes its folder if this process dies before
    // it does so itself.
    const QString stopLine = asServerUser(program(QStringLiteral("pg_ctl")),
                                          {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("stop")})
                                 .join(QLatin1Char(' '));
    // Detached, so that it outlives this process, and started before the server, so that a death
    // during initdb is covered too. Signal 0 delivers nothing and fails once the process is gone.
    // A kept data folder is not deleted, only the socket folder.
    QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 >/dev/null 2>&1; "
                        "rm -rf '%3'")
             .arg(QCoreApplication::applicationPid())
             .arg(stopLine, m_socketDir)});

    // Has to follow the choice of user, who gets the copies, and precede start(), which uses the
    // port picked there: process 123456 gets 20000 + 123456 % 20000 = 23456.
    if (!options.certificate.isEmpty() && !takeCertificate(options.certificate, options.key))
        return;
    QString out;
    // initdb writes PG_VERSION, so its presence means a cluster to start as it is; initdb would
    // refuse a folder with content. The test comes before the standby case, so a kept standby is
    // not copied again.
    if (kept && QFileInfo::exists(QDir(m_dataDir).filePath(QStringLiteral("PG_VERSION")))) {
        start();
        return;
    }
    if (!options.standbyOf.isEmpty()) {
        if (!run(program(QStringLiteral("pg_basebackup")),
                 {QStringLiteral("-D"), m_dataDir, QStringLiteral("-R"), QStringLiteral("-h"),
                  options.standbyOf, QStringLiteral("-p"), QString::number(kPort),
                  QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-X"),
                  QStringLiteral("stream"), QStringLiteral("-c"), QStringLiteral("fast"),
                  QStringLiteral("--no-sync")},
                 &out)) {
            m_error = QStringLiteral("pg_basebackup failed: %1").arg(out);
            return;
        }
        start();
        return;
    }
    // With trust authentication no password is asked for, which url() and psqlArguments() count
    // on, as they pass none.
    if (!run(program(QStringLiteral("initdb")),
             {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &out)) {
        m_error = QStringLiteral("initdb failed: %1").arg(out);
        return;
    }
    start();
}

// The server reads its key only when it alone may: copies in the socket
// folder, its user's, readable by it alone.
bool PgCluster::takeCertificate(const QString& certificate, const QString& key)
{
    // Null means that the test's own user runs the server and already owns the copies.
    const passwd* pw = m_asPostgres ? getpwnam("postgres") : nullptr;
    for (const auto& [from, name] : {std::pair{certificate, QStringLiteral("server.crt")},
                                     std::pair{key, QStringLiteral("server.key")}}) {
        const QString to = QDir(m_socketDir).filePath(name);
        // The copy takes over the source's permissions, so they are narrowed after it. The first
        // step to fail ends the chain.
        if (!QFile::copy(from, to) ||
            !QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            (pw && ::chown(QFile::encodeName(to).constData(), pw->pw_uid, pw->pw_gid) != 0)) {
            m_error = QStringLiteral("cannot give the server %1").arg(from);
            return false;
        }
    }
    // A port of this run's own on 127.0.0.1, clear of other servers'.
    m_port = 20000 + int(QCoreApplication::applicationPid() % 20000);
    return true;
}

// Serves the first start and a restart after stop(). Port and socket folder stay the same, so
// addresses given out by url() remain good.
bool PgCluster::start()
{
    const bool tls = !m_options.certificate.isEmpty();
    // pg_ctl takes the server's options as one argument after -o and passes them through a shell,
    // hence the join with blanks below and the quotes around the empty address.
    QStringList settings{tls ? QStringLiteral("-c listen_addresses=127.0.0.1")
                             : QStringLiteral("-c listen_addresses=''"),
                         QStringLiteral("-k %1").arg(m_socketDir),
                         QStringLiteral("-p %1").arg(m_port),
                         QStringLiteral("-c shared_buffers=%1").arg(m_options.sharedBuffers),
                         QStringLiteral("-c max_connections=60")};
    // Without fsync a commit still reaches the kernel before it is reported,
    // so a server stopped at once (the fault tests) keeps it.
    if (!m_options.durable)
        settings << QStringLiteral("-c fsync=off -c full_page_writes=off");
    if (tls)
        settings << QStringLiteral("-c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2")
                        .arg(QDir(m_socketDir).filePath(QStringLiteral("server.crt")),
                             QDir(m_socketDir).filePath(QStringLiteral("server.key")));
    QString out;
    // With -w the call returns when the server takes connections, or fails after 60 seconds. The
    // server itself writes to server.log, so m_error holds only what pg_ctl printed.
    m_running = run(program(QStringLiteral("pg_ctl")),
                    {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"),
                     QDir(m_socketDir).filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                     QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                     settings.join(QLatin1Char(' ')), QStringLiteral("start")},
                    &out);
    m_error = m_running ? QString() : QStringLiteral("the server did not start: %1").arg(out);
    return m_running;
}

// Immediate mode skips the closing checkpoint, so the next start() goes through crash recovery. A
// second call does nothing, which lets the destructor follow a test's own stop(). Thaw a frozen
// server first, as a stopped process does not act on the request.
void PgCluster::stop()
{
    if (!m_running)
        return;
    run(program(QStringLiteral("pg_ctl")),
        {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), QStringLiteral("immediate"),
         QStringLiteral("-w"), QStringLiteral("stop")});
    m_running = false;
}

bool PgCluster::promote()
{
    return run(program(QStringLiteral("pg_ctl")),
               {QStringLiteral("-D"), m_dataDir, QStringLiteral("-w"), QStringLiteral("promote")});
}

PgCluster::~PgCluster()
{
    stop();
}

// The first line of postmaster.pid is the id of the main server process. A missing file or a line
// that is no number gives 0.
qint64 PgCluster::serverPid() const
{
    QFile f(QDir(m_dataDir).filePath(QStringLiteral("postmaster.pid")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}

// Both directions look the processes up anew; stopped ones still appear in /proc. Without a server
// this does nothing.
void PgCluster::freeze(bool frozen) const
{
    const qint64 server = serverPid();
    if (server <= 0)
        return;
    // The server and the processes it started (one per connection).
    QList<qint64> pids{server};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // A process may end between the listing and this read, and is then passed over.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after ')'.
        const QByteArray line = stat.readAll();
        // For "812 (postgres) S 800 1", the text after the last ')' and its blank is "S 800 1", so
        // index 1 holds the parent, 800.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toLongLong() == server)
            pids << pid;
    }
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), frozen ? SIGSTOP : SIGCONT);
}

// The host parameter is the socket folder, so these addresses use the socket even when the server
// listens on TCP too.
QString PgCluster::url(const QString& database) const
{
    return QStringLiteral("postgresql://postgres@/%1?host=%2&port=%3")
        .arg(database, m_socketDir)
        .arg(m_port);
}

// -X keeps a personal psqlrc from changing the output. Without ON_ERROR_STOP a script would run on
// past a failed statement and psql would still exit with 0.
QStringList PgCluster::psqlArguments(const QString& database) const
{
    // Quiet, unaligned rows only, stopping at the first error.
    return {QStringLiteral("-X"), QStringLiteral("-q"),
            QStringLiteral("-A"), QStringLiteral("-t"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), m_socketDir,
            QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-U"), QStringLiteral("postgres"),
            QStringLiteral("-d"), database};
}

// An empty result may mean no rows or a failure; only the failure argument tells them apart, since
// m_error is not set here. Trimming also removes blanks at the ends of the whole output.
QString PgCluster::psql(const QString& database, const QString& sql, QString* failure) const
{
    QString out;
    const bool ok = run(program(QStringLiteral("psql")),
                        psqlArguments(database) + QStringList{QStringLiteral("-c"), sql}, &out);
    if (failure)
        *failure = ok ? QString() : out;
    return ok ? out.trimmed() : QString();
}

// The file name is the same for each call, so a cluster runs one script at a time.
QString PgCluster::psqlScript(const QString& database, const QString& script,
                              QString* failure) const
{
    // In the socket folder, which the server's user may read.
    QFile file(QDir(m_socketDir).filePath(QStringLiteral("script.sql")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0 ||
        !file.setPermissions(file.permissions() | QFileDevice::ReadOther)) {
        if (failure)
            *failure = QStringLiteral("cannot write %1").arg(file.fileName());
        return {};
    }
    // Writes out what is still buffered, since psql opens the file by its name.
    file.close();
    QString out;
    const bool ok =
        run(program(QStringLiteral("psql")),
            psqlArguments(database) + QStringList{QStringLiteral("-f"), file.fileName()}, &out,
            kScriptWaitMs);
    file.remove();
    if (failure)
        *failure = ok ? QString() : out;
    return ok ? out.trimmed() : QString();
}

// Names count up from tv1, and a failed attempt uses up its number. A failure is only logged and
// the address returned all the same, so the test notices when it opens the store.
QString PgCluster::createDatabase()
{
    const QString name = QStringLiteral("tv%1").arg(++m_databases);
    QString failure;
    psql(QStringLiteral("postgres"), QStringLiteral("create database %1").arg(name), &failure);
    if (!failure.isEmpty())
        qWarning("create database %s: %s", qPrintable(name), qPrintable(failure));
    return url(name);
}

PgCluster& sharedCluster()
{
    static PgCluster cluster;
    return cluster;
}

} // namespace tv::test
