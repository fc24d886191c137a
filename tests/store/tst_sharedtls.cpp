// A team store reached over TLS as an administrator sets it up: a private
// server with ssl=on and a certificate for localhost and 127.0.0.1 signed by
// the team's own authority, all made by openssl here; the program connects
// over TCP with sslmode=verify-full, refuses a server its authority did not
// sign, and tells a write cut off over TLS as possibly saved.
#include "store/connection.h"
#include "store/datasource.h"
#include "store/serverroundtrip.h"
#include "store/storeaddress.h"
#include "store/storecommand.h"
#include "store/storeerror.h"
#include "tests/common/pgcluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>
#include <memory>

using namespace tv::store;

namespace
{

// Runs openssl; empty when it did what was asked, else what it said.
QString openssl(const QStringList& args, const QString& inFolder)
{
    QProcess p;
    p.setWorkingDirectory(inFolder);
    // openssl writes its complaints to stderr; with the channels merged, the readAll() below
    // returns them along with the normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished() is also false when the program could not start or 60 seconds ran out. The
    // exit status is asked before the exit code, because the code means something only after a
    // normal exit.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("openssl %1: %2")
            .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
    return {};
}

// An authority (NAME.crt, NAME.key) of its own.
QString makeAuthority(const QString& folder, const QString& name)
{
    // -x509 turns the request into a self-signed certificate, and -nodes leaves the key without a
    // passphrase, so signing with it later asks nothing. The file names are relative and land in
    // `folder`, the working directory openssl() sets.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=%1").arg(name), QStringLiteral("-keyout"),
                    name + QStringLiteral(".key"), QStringLiteral("-out"),
                    name + QStringLiteral(".crt")},
                   folder);
}

// server.crt and server.key for localhost and 127.0.0.1, signed by `authority`.
QString makeServerCertificate(const QString& folder, const QString& authority)
{
    QFile names(QDir(folder).filePath(QStringLiteral("names.ext")));
    if (!names.open(QIODevice::WriteOnly) ||
        names.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0)
        return QStringLiteral("cannot write %1").arg(names.fileName());
    // Closing writes out what QFile still buffers; openssl reads this file from another process.
    names.close();
    // Two steps: first the server's key and a signing request, then the authority's signature on
    // that request. If the first fails, its text is returned and nothing is signed.
    if (QString said = openssl({QStringLiteral("req"), QStringLiteral("-newkey"),
                                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                                QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                QStringLiteral("-out"), QStringLiteral("server.csr")},
                               folder);
        !said.isEmpty())
        return said;
    // The authority's .crt and .key must already be in `folder`, so makeAuthority() has to run
    // first. -CAcreateserial makes the serial number file that a new authority does not have yet.
    return openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("server.csr"), QStringLiteral("-CA"),
                    authority + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                    authority + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    QStringLiteral("names.ext"), QStringLiteral("-out"),
                    QStringLiteral("server.crt")},
                   folder);
}

} // namespace

// All cases share one server and one events table, set up in initTestCase(). Rows are not removed
// between cases, so each case counts by a UserID or Notes value of its own.
class TestSharedTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs after each test function and data row, so the next one starts with a lock wait limit of
    // 0.
    void cleanup() { setLockWaitLimit(0); }

    void connectsWithVerifyFull_data();
    void connectsWithVerifyFull();
    void refusesAServerTheAuthorityDidNotSign();
    void aWriteCutOffOverTlsMayHaveBeenSaved();

private:
    // The address of a database over TCP, verified against `authority`.
    QString address(const QString& host, const QString& authority) const;

    // Declared before m_server so that it is destroyed after it: the server's certificate and key
    // lie in this folder. The addresses name the authorities' files here too.
    QTemporaryDir m_certs;
    // Null until initTestCase() gets past its skips; address() needs it for the port.
    std::unique_ptr<tv::test::PgCluster> m_server;
    // The bare database name, so that address() can build a TCP address for a database made over
    // the socket.
    QString m_database;
};

// A skip or failure here keeps the cases from running, so they may rely on the certificates, the
// server and the tables being there.
void TestSharedTls::initTestCase()
{
    if (const QString missing = tv::test::PgCluster::unavailableReason(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed (scripts/install-deps.sh); TLS cases skipped");
    QVERIFY(m_certs.isValid());
    const QString folder = m_certs.path();
    QString said = makeAuthority(folder, QStringLiteral("team-ca"));
    QVERIFY2(said.isEmpty(), qPrintable(said));
    // This authority signs nothing. It gives refusesAServerTheAuthorityDidNotSign() a well-formed
    // certificate file that does not match the server's.
    said = makeAuthority(folder, QStringLiteral("other-ca"));
    QVERIFY2(said.isEmpty(), qPrintable(said));
    said = makeServerCertificate(folder, QStringLiteral("team-ca"));
    QVERIFY2(said.isEmpty(), qPrintable(said));
    tv::test::PgCluster::Options options;
    options.certificate = QDir(folder).filePath(QStringLiteral("server.crt"));
    options.key = QDir(folder).filePath(QStringLiteral("server.key"));
    m_server = std::make_unique<tv::test::PgCluster>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    const QString socketAddress = m_server->createDatabase();
    // createDatabase() answers with a socket address; only its database part is kept, since host
    // and TLS settings differ from case to case.
    m_database = parseServerAddress(socketAddress, nullptr)->database;
    { // the tables, made over the socket as the program makes them
        const ScopedConnection made(socketAddress);
    }
}

QString TestSharedTls::address(const QString& host, const QString& authority) const
{
    return QStringLiteral("postgresql://postgres@%1:%2/%3?sslmode=verify-full&sslrootcert=%4")
        .arg(host)
        .arg(m_server->port())
        .arg(m_database, QDir(m_certs.path()).filePath(authority + QStringLiteral(".crt")));
}

void TestSharedTls::connectsWithVerifyFull_data()
{
    QTest::addColumn<QString>("host");
    // The first row matches the certificate's DNS entry, the second its IP entry.
    QTest::newRow("the certificate's name") << "localhost";
    QTest::newRow("the certificate's address") << "127.0.0.1";
}

void TestSharedTls::connectsWithVerifyFull()
{
    QFETCH(QString, host);
    const QString url = address(host, QStringLiteral("team-ca"));
    try {
        QCOMPARE(runStoreCommand(url,
                                 QStringLiteral("insert into events (UserID, Notes) values "
                                                "(?, ?)"),
                                 {QStringLiteral("ann"), host}),
                 1);
        // The program's own read: over TLS, and the call there.
        DataSource s(QStringLiteral("check"));
        s.setDatabasePath(url);
        // Notes holds the host, so the second data row finds only its own insert and the count
        // stays 1 although the first row's call is still in the table.
        s.setRecordSource(QStringLiteral("select * from events where Notes = ?"), {host});
        s.open();
        QCOMPARE(s.recordCount(), 1);
        QCOMPARE(s.field(QStringLiteral("UserID")).toString(), QStringLiteral("ann"));
        const ScopedConnection c(url);
        // pg_backend_pid() picks the session that runs this very query, so the answer is about
        // this connection and no other. client_addr is null for a Unix socket, which is how TCP is
        // told apart.
        QSqlQuery q =
            execBound(c.db(),
                      QStringLiteral("select ssl, client_addr is not null from pg_stat_ssl join "
                                     "pg_stat_activity using (pid) where pid = pg_backend_pid()"),
                      {});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toBool(), true);
        QCOMPARE(q.value(1).toBool(), true); // over TCP, not the socket
    } catch (const StoreError& e) {
        QFAIL(qPrintable(e.description()));
    }
}

void TestSharedTls::refusesAServerTheAuthorityDidNotSign()
{
    // Only the authority differs from the case that connects. The host still matches the
    // certificate's name, so the signature alone can be the cause of the refusal.
    const QString url = address(QStringLiteral("localhost"), QStringLiteral("other-ca"));
    // Stays empty when nothing is thrown, and then the check of its beginning fails.
    QString said;
    try {
        runStoreCommand(url, QStringLiteral("insert into events (UserID) values (?)"),
                        {QStringLiteral("refused")});
    } catch (const StoreError& e) {
        said = e.description();
    }
    QVERIFY2(said.startsWith(QLatin1String("The shared store's server is not trusted, so nothing "
                                           "was sent to it: its certificate is not signed by "
                                           "the authority that sslrootcert names")),
             qPrintable(said));
    // The TLS library's own reason has to stay in the message after the program's explanation.
    QVERIFY2(said.contains(QLatin1String("certificate verify failed")), qPrintable(said));
    // Asked through the server's own psql, not the refused address, to show that the row did not
    // arrive.
    QCOMPARE(m_server->psql(m_database,
                            QStringLiteral("select count(*) from events where UserID = 'refused'")),
             QStringLiteral("0"));
}

// The write waits on a lock another session holds; its server process is
// ended under it, as an administrator's pg_terminate_backend would.
void TestSharedTls::aWriteCutOffOverTlsMayHaveBeenSaved()
{
    const QString url = address(QStringLiteral("localhost"), QStringLiteral("team-ca"));
    const ScopedConnection holder(m_server->url(m_database));
    QVERIFY(holder.db().transaction());
    // Exclusive mode blocks the insert but lets plain selects through, so the table can still be
    // read while the lock is held.
    QVERIFY(QSqlQuery(holder.db()).exec(QStringLiteral("lock table events in exclusive mode")));
    // If a check fails and returns early, this frees the lock so the insert on the other thread
    // can end. It is declared after `holder`, so it runs while that connection is still open.
    auto release = qScopeGuard([&] { holder.db().rollback(); });
    // The lambda runs on a pool thread and so holds its own copy of the address. Success and
    // failure both come back as text; "said ok" would fail the check on the message below.
    QFuture<QString> write = QtConcurrent::run([url] {
        try {
            runStoreCommand(url, QStringLiteral("insert into events (UserID, Notes) values (?, ?)"),
                            {QStringLiteral("ann"), QStringLiteral("cut off")});
            return QStringLiteral("said ok");
        } catch (const StoreError& e) {
            return e.description();
        }
    });
    // Waiting on a lock proves that the insert has reached the server; ending the session sooner
    // would test a failed connection instead. This query contains the same words but waits on no
    // lock, so it does not find itself.
    const QString waiting = QStringLiteral(
        "select pid from pg_stat_activity join pg_stat_ssl using (pid) where ssl and "
        "wait_event_type = 'Lock' and query like '%insert into events%'");
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->psql(m_database, waiting).isEmpty(), 30000);
    // The same select, now as a subquery, supplies the process to end. A count of 1 shows that
    // just one session matched.
    QCOMPARE(
        m_server->psql(
            m_database,
            QStringLiteral("select count(pg_terminate_backend(pid)) from (%1) w").arg(waiting)),
        QStringLiteral("1"));
    // The lock is still held here, so the insert cannot succeed meanwhile; it ends because its
    // session was ended.
    write.waitForFinished();
    const QString said = write.result();
    QVERIFY2(said.contains(QLatin1String("may not have been saved")), qPrintable(said));
    // The client library's raw wording must not show in the message.
    QVERIFY2(!said.contains(QLatin1String("SSL SYSCALL")), qPrintable(said));
    // The rollback is now done by hand so that its result can be checked; the guard must not do it
    // a second time.
    release.dismiss();
    QVERIFY(holder.db().rollback());
    // It had not run: nothing of it is there to be doubled by a retry.
    QCOMPARE(m_server->psql(m_database,
                            QStringLiteral("select count(*) from events where Notes = 'cut off'")),
             QStringLiteral("0"));
    // The next command connects anew, over TLS again.
    QCOMPARE(runStoreCommand(url,
                             QStringLiteral("insert into events (UserID, Notes) values (?, ?)"),
                             {QStringLiteral("ann"), QStringLiteral("after")}),
             1);
}

// The guiless main runs the cases under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSharedTls)
#include "tst_sharedtls.moc"
