#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace tv::test
{

// A PostgreSQL server of one test run: its own cluster in a temporary folder,
// reached only through a Unix socket in that folder, so runs never meet. The
// server refuses to run as root; a test running as root starts it as the
// `postgres` system user. It is stopped and its folder removed when the
// object goes, and by a watcher process if the test dies first.
class PgCluster
{
public:
    struct Options {
        // Tests trade durability for speed; benchmarks measure the real thing.
        bool durable = false;
        QString sharedBuffers = QStringLiteral("16MB");
        // A cluster kept in this folder from run to run (made there when the
        // folder is missing or empty) instead of a temporary one; the socket
        // stays in a temporary folder of the run.
        QString dataDir;
        // A standby of the server whose socket is in this folder: copied
        // from it with pg_basebackup -R (streaming from it, read-only until
        // promoted) instead of made empty.
        QString standbyOf;
        // A server certificate and its key (PEM files): the server takes TLS
        // connections with them, and listens on 127.0.0.1 too, on a port of
        // its own (tcpPort()), besides its socket.
        QString certificate;
        QString key;
    };

    // The folder of the server programs: $TICKVALE_PG_BINDIR, else Debian's.
    static QString binDir();
    // Empty when the server programs are there, else what is missing.
    static QString unavailableReason();

    PgCluster() : PgCluster(Options()) {}
    explicit PgCluster(const Options& options);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Empty when the server runs, else why it does not.
    const QString& error() const { return m_error; }
    bool isRunning() const { return m_running; }

    const QString& socketDir() const { return m_socketDir; }
    // The port the server listens on (its socket's number; on 127.0.0.1
    // too when it takes TLS connections).
    int port() const { return m_port; }
    // The store address of a database of this server.
    QString url(const QString& database) const;
    // Creates a new empty database with a name of its own; returns its address.
    QString createDatabase();

    // Runs SQL through psql on a database; returns its output (unaligned,
    // tuples only). Empty and error() set on failure.
    QString psql(const QString& database, const QString& sql, QString* failure = nullptr) const;
    // The same for a script of several statements and psql commands (\timing,
    // \copy ...), read by psql from a file.
    QString psqlScript(const QString& database, const QString& script,
                       QString* failure = nullptr) const;

    // Stops the server at once (as a crash or a restart would) and starts it again.
    void stop();
    bool start();

    // Makes a standby the writable server.
    bool promote();

    // The server's process id, or 0.
    qint64 serverPid() const;

    // Freezes every process of the server where it stands (as a hung machine
    // would: connections stay open, nothing answers), or lets them go on.
    void freeze(bool frozen) const;

private:
    QStringList psqlArguments(const QString& database) const;
    bool takeCertificate(const QString& certificate, const QString& key);
    QStringList asServerUser(const QString& program, const QStringList& args) const;
    bool run(const QString& program, const QStringList& args, QString* output = nullptr,
             int waitMs = 60000) const;

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dataDir;
    QString m_socketDir;
    QString m_error;
    bool m_running = false;
    bool m_asPostgres = false;
    int m_databases = 0;
    int m_port = 0;
};

// The cluster of this test process, started at its first use and stopped at
// exit. Tests call QSKIP with unavailableReason() when it is not running
// because the server programs are missing; any other failure to start fails.
PgCluster& sharedCluster();

} // namespace tv::test
