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
                                               << "holds ';' or '='";
    QTest::newRow("database with a slash") << "postgresql://h/a/b"
                                           << "holds a '/'";
    QTest::newRow("unclosed IPv6") << "postgresql://[::1/d"
                                   << "closing ']'";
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

QTEST_GUILESS_MAIN(TestStoreAddress)
#include "tst_storeaddress.moc"
