#include "store/storeaddress.h"
#include "store/storecopy.h"

#include <QtTest>

using namespace tv::store;

class TestStoreAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsServerAddresses_data();
    void readsServerAddresses();
    void refusesBadAddresses_data();
    void refusesBadAddresses();
    void choosesTheFirstGivenLocation_data();
    void choosesTheFirstGivenLocation();
    void passwordIsNeverShown_data();
    void passwordIsNeverShown();
    void readsSeveralHosts_data();
    void readsSeveralHosts();
};

void TestStoreAddress::readsServerAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");

    QTest::newRow("all four parts") << "postgresql://ann@db.example.org:5433/calls"
                                    << "ann"
                                    << "db.example.org" << 5433 << "calls"
                                    << "";
    QTest::newRow("short scheme") << "postgres://ann@db/calls"
                                  << "ann"
                                  << "db" << -1 << "calls"
                                  << "";
    QTest::newRow("scheme in capitals") << "POSTGRESQL://db/calls"
                                        << ""
                                        << "db" << -1 << "calls"
                                        << "";
    QTest::newRow("defaults left to libpq") << "postgresql://"
                                            << ""
                                            << "" << -1 << ""
                                            << "";
    QTest::newRow("socket folder as a setting") << "postgresql:///calls?host=/run/postgresql"
                                                << ""
                                                << "/run/postgresql" << -1 << "calls"
                                                << "";
    QTest::newRow("socket folder percent-encoded as host") << "postgresql://%2Ftmp%2Fpg/calls"
                                                           << ""
                                                           << "/tmp/pg" << -1 << "calls"
                                                           << "";
    QTest::newRow("settings override the parts") << "postgresql://a@h:1/d?user=b&port=2&dbname=e"
                                                 << "b"
                                                 << "h" << 2 << "e"
                                                 << "";
    QTest::newRow("IPv6 host with port") << "postgresql://[::1]:6543/calls"
                                         << ""
                                         << "::1" << 6543 << "calls"
                                         << "";
    QTest::newRow("encoded user and database")
        << "postgresql://m%C3%BCller@h/team%20log" << QString::fromUtf8("müller") << "h" << -1
        << "team log"
        << "";
    QTest::newRow("further libpq settings pass")
        << "postgresql://h/d?sslmode=require&connect_timeout=5"
        << ""
        << "h" << -1 << "d"
        << "sslmode=require;connect_timeout=5";
    QTest::newRow("values with spaces and quotes are passed quoted")
        << "postgresql://h/d?sslrootcert=/srv/My%20Certs/ca.crt&application_name=Ann%27s%20desk"
        << ""
        << "h" << -1 << "d"
        << "sslrootcert='/srv/My Certs/ca.crt';application_name='Ann\\'s desk'";
    QTest::newRow("a value may hold '='") << "postgresql://h/d?application_name=a%3Db"
                                          << ""
                                          << "h" << -1 << "d"
                                          << "application_name=a=b";
}

void TestStoreAddress::readsServerAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, options);
    QString problem;
    const auto a = parseServerAddress(url, &problem);
    QVERIFY2(a, qPrintable(problem));
    QCOMPARE(a->user, user);
    QCOMPARE(a->host, host);
    QCOMPARE(a->port, port);
    QCOMPARE(a->database, database);
    QCOMPARE(a->options, options);
}

void TestStoreAddress::refusesBadAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("problem");

    QTest::newRow("password in the user part") << "postgresql://ann:secret@h/d"
                                               << "it holds a password";
    QTest::newRow("password as a setting") << "postgresql://ann@h/d?password=secret"
                                           << "it holds a password";
    QTest::newRow("port not a number") << "postgresql://h:54x/d"
                                       << "the port \"54x\"";
    QTest::newRow("port out of range") << "postgresql://h/d?port=70000"
                                       << "the port \"70000\"";
    QTest::newRow("unknown setting") << "postgresql://h/d?hots=/tmp"
                                     << "\"hots\" is not known";
    QTest::newRow("setting smuggling another") << "postgresql://h/d?sslmode=disable;password%3Dx"
                                               << "the value of sslmode holds a ';'";
    QTest::newRow("database with a slash") << "postgresql://h/a/b"
                                           << "holds a '/'";
    QTest::newRow("unclosed IPv6") << "postgresql://[::1/d"
                                   << "closing ']'";
    QTest::newRow("a port of a list not a number") << "postgresql://h/d?port=5432,x"
                                                   << "the port \"x\"";
    QTest::newRow("another scheme") << "mysql://h/d"
                                    << "does not start with postgresql://";
}

void TestStoreAddress::refusesBadAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, problem);
    QString said;
    QVERIFY(!parseServerAddress(url, &said));
    QVERIFY2(said.contains(problem), qPrintable(said));
}

void TestStoreAddress::choosesTheFirstGivenLocation_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("chosen"); // or the start of the error

    const QString file = QStringLiteral("/data/PCDizudavar.mdb");
    const QString a = QStringLiteral("postgresql://a/calls");
    const QString b = QStringLiteral("postgresql://b/calls");
    const QString c = QStringLiteral("postgresql://c/calls");
    QTest::newRow("option first") << a << b << c << a;
    QTest::newRow("environment next") << "" << b << c << b;
    QTest::newRow("settings next") << ""
                                   << "" << c << c;
    QTest::newRow("else the store file") << ""
                                         << ""
                                         << "" << file;
    QTest::newRow("blank counts as not given") << "  "
                                               << "" << c << c;
    QTest::newRow("password in the settings refused")
        << ""
        << ""
        << "postgresql://ann:pw@h/d"
        << "error: The store address \"postgresql://ann:****@h/d\" given by the settings file's "
           "\"Store\" key cannot be used: it holds a password";
    QTest::newRow("a path is no address")
        << "/srv/calls.mdb"
        << ""
        << ""
        << "error: The store address \"/srv/calls.mdb\" given by --store cannot be used: it "
           "does not start with postgresql://";
}

void TestStoreAddress::choosesTheFirstGivenLocation()
{
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, chosen);
    QString got;
    try {
        got = chooseStoreLocation(option, environment, settings,
                                  QStringLiteral("/data/PCDizudavar.mdb"));
    } catch (const AddressError& e) {
        got = QStringLiteral("error: ") + e.description();
    }
    QVERIFY2(got.startsWith(chosen), qPrintable(got));
}

void TestStoreAddress::passwordIsNeverShown_data()
{
    QTest::addColumn<QString>("source"); // option, environment, settings or copy
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");

    QTest::newRow("option, user and password") << "option"
                                               << "postgresql://ann:s3cret@db.example.org/calls"
                                               << "postgresql://ann:****@db.example.org/calls";
    QTest::newRow("environment, password with '@' and ':'")
        << "environment"
        << "postgresql://ann:s3:c@ret@db.example.org:5433/calls"
        << "postgresql://ann:****@db.example.org:5433/calls";
    QTest::newRow("settings, password as a setting")
        << "settings"
        << "postgresql://ann@db/calls?sslmode=require&password=s3cret&host=/run"
        << "postgresql://ann@db/calls?sslmode=require&password=****&host=/run";
    QTest::newRow("settings, password as the first setting")
        << "settings"
        << "postgres://db/calls?password=s3cret"
        << "postgres://db/calls?password=****";
    QTest::newRow("option, password holding '/' and '@'") << "option"
                                                          << "postgresql://ann:s3/x@y@db/calls"
                                                          << "postgresql://ann:****@db/calls";
    QTest::newRow("copy-store, empty user") << "copy"
                                            << "postgresql://:s3cret@db/calls"
                                            << "postgresql://:****@db/calls";
    QTest::newRow("option, password holding '?'") << "option"
                                                  << "postgresql://ann:s3?cret@db/calls"
                                                  << "postgresql://ann:****@db/calls";
    QTest::newRow("option, password holding '?' and '@', settings after")
        << "option"
        << "postgresql://ann:s3?x@y@db/calls?sslmode=require"
        << "postgresql://ann:****@db/calls?sslmode=require";
    QTest::newRow("settings, key percent-encoded") << "settings"
                                                   << "postgresql://db/calls?%70assword=s3cret"
                                                   << "postgresql://db/calls?%70assword=****";
    QTest::newRow("environment, key partly encoded")
        << "environment"
        << "postgresql://db/calls?sslmode=require&pass%77ord=s3cret"
        << "postgresql://db/calls?sslmode=require&pass%77ord=****";
    QTest::newRow("option, key in capitals") << "option"
                                             << "postgresql://db/calls?PASSWORD=s3cret"
                                             << "postgresql://db/calls?PASSWORD=****";
    QTest::newRow("settings, '@' in a setting's value after the password")
        << "settings"
        << "postgresql://ann@db/calls?password=s3cret&application_name=Front@desk"
        << "postgresql://ann@db/calls?password=****&application_name=Front@desk";
    QTest::newRow("option, password and an '@' in a setting's value")
        << "option"
        << "postgresql://ann:s3@cret@db/calls?application_name=Front@desk"
        << "postgresql://ann:****@db/calls?application_name=Front@desk";
    QTest::newRow("option, password holding '&'")
        << "option"
        << "postgresql://db/calls?password=s3&cret&sslmode=require"
        << "postgresql://db/calls?password=****&sslmode=require";
}

void TestStoreAddress::passwordIsNeverShown()
{
    QFETCH(QString, source);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(maskedAddress(address), shown);
    QCOMPARE(displayLocation(address), shown);
    QString said;
    try {
        if (source == QLatin1String("copy"))
            copyLocation(address, false);
        else
            chooseStoreLocation(source == QLatin1String("option") ? address : QString(),
                                source == QLatin1String("environment") ? address : QString(),
                                source == QLatin1String("settings") ? address : QString(),
                                QStringLiteral("/data/PCDizudavar.mdb"));
    } catch (const AddressError& e) {
        said = e.description();
    }
    QVERIFY2(said.contains(QLatin1String("it holds a password")), qPrintable(said));
    QVERIFY2(said.contains(shown), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("s3")), qPrintable(said));
}

void TestStoreAddress::readsSeveralHosts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("ports");
    QTest::newRow("hosts each with its port") << "postgresql://h1:5432,h2:6543/d"
                                              << "h1,h2" << -1 << "5432,6543";
    QTest::newRow("one host without its port") << "postgresql://h1,h2:6543/d"
                                               << "h1,h2" << -1 << ",6543";
    QTest::newRow("one port for all") << "postgresql://h1:6543,h2:6543/d"
                                      << "h1,h2" << 6543 << "";
    QTest::newRow("host and port lists as settings")
        << "postgresql:///d?host=a,b&port=5432,5433&target_session_attrs=read-write"
        << "a,b" << -1 << "5432,5433";
    QTest::newRow("IPv6 hosts") << "postgresql://[::1]:5432,[fe80::1]:5433/d"
                                << "::1,fe80::1" << -1 << "5432,5433";
}

void TestStoreAddress::readsSeveralHosts()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, ports);
    QString problem;
    const auto a = parseServerAddress(url, &problem);
    QVERIFY2(a, qPrintable(problem));
    QCOMPARE(a->host, host);
    QCOMPARE(a->port, port);
    QCOMPARE(a->ports, ports);
}

QTEST_GUILESS_MAIN(TestStoreAddress)
#include "tst_storeaddress.moc"
