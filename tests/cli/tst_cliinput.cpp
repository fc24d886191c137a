/*
 * Runs the command-line program in child processes on a data folder of the test's own, then checks
 * the exit code, the error text and what the store holds afterwards. Qt Test calls a slot once for
 * each row that the slot with the same name and the ending _data has set up. Unusable input is
 * expected to end with code 2 and an unusable store with code 1. Listings read back as JSON, or a
 * look into the folder, show what a command stored or left alone. Several tests make, damage or
 * move the store between two commands, so their steps depend on that order.
 */
#include "store/connection.h"
#include "store/schema.h"
#include "tests/cli/clirunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Output that is no JSON array gives an empty array here instead of an error, so a size of 0 says
// little about the text, while a size of 1 proves both readable JSON and one call.
QJsonArray listed(const CliRunner::Result& r)
{
    return QJsonDocument::fromJson(r.out).array();
}

} // namespace

// What the command line does with input people and scripts get wrong, and
// with a data folder that several commands start on at once.
class CliInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The arguments are byte arrays because a QString would already have decoded them. In
    // "caf\xE9" the last byte opens a three-byte UTF-8 sequence that never follows, and "Caf\xC3"
    // ends after the first byte of a two-byte letter.
    void textThatIsNotUtf8IsRefusedNamingTheOption_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("notes in Windows-1252")
            << QList<QByteArray>{"add", "--notes", "caf\xE9", "--rate", "60", "--charge", "1"}
            << QByteArray("--notes");
        QTest::newRow("a requester after '='")
            << QList<QByteArray>{"add", "--requester=Jos\xE9", "--rate", "60", "--charge", "1"}
            << QByteArray("--requester");
        QTest::newRow("a cut UTF-8 letter in the task")
            << QList<QByteArray>{"add", "--task", "Caf\xC3", "--rate", "60", "--charge", "1"}
            << QByteArray("--task");
        QTest::newRow("the user of a listing")
            << QList<QByteArray>{"list", "--user", "M\xFCller"} << QByteArray("--user");
        // A bad command has no option to name, so the message must show the word itself. The
        // doubled backslash expects the four characters \xEF as text, not the raw byte.
        QTest::newRow("the command") << QList<QByteArray>{"l\xEFst"} << QByteArray("l\\xEFst");
    }
    void textThatIsNotUtf8IsRefusedNamingTheOption()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(QByteArray, named);
        CliRunner cli;
        const auto r =
            cli.runBytes(QList<QByteArray>{"--data-dir", QFile::encodeName(cli.dir.path())} + args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(named) && r.err.contains("UTF-8"), r.err.constData());
        // The refusal must come before anything is stored: a listing over all dates still finds no
        // call, also after the rows that ran add.
        const auto list = cli.run({"list", "--all-dates", "--format", "json"});
        QCOMPARE(listed(list).size(), 0);
    }

    // A damaged store is named, with what to do, by every command that meets
    // it: whether the file is no database at all or its pages are broken.
    void damagedStoreIsNamed_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("damage");
        // Two kinds of damage times three commands make six rows, so reading, summing up and
        // writing each meet both a file that is no database and one with broken pages.
        for (const char* damage : {"not a database", "broken pages"}) {
            const QString how = QLatin1String(damage);
            QTest::addRow("list, %s", damage) << QStringList{"list", "--all-dates"} << how;
            QTest::addRow("summary, %s", damage)
                << QStringList{"summary", "--from", "2026-01-01", "--to", "2026-12-31"} << how;
            QTest::addRow("add, %s", damage)
                << QStringList{"add", "--task", "Mail", "--rate", "60", "--charge", "1"} << how;
        }
    }
    void damagedStoreIsNamed()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, damage);
        CliRunner cli;
        // The first command makes the store; without it there would be no file to damage below.
        QCOMPARE(cli.run({"list"}).code, 0);
        QFile store(cli.location());
        if (damage == QLatin1String("not a database")) {
            QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The 16384 bytes replace the whole file, so the header by which SQLite knows its own
            // files is gone too.
            store.write(QByteArray(16384, 'x'));
        } else {
            // The header stays; every page after the first is overwritten.
            QVERIFY(store.open(QIODevice::ReadWrite));
            // The length is taken before writing. A store of 20480 bytes gets 16384 bytes from
            // offset 4096 to its end; one of just 4096 bytes would still get 4096, because qMax
            // keeps the length from falling to 0.
            const qint64 size = store.size();
            store.seek(4096);
            store.write(QByteArray(int(qMax<qint64>(size - 4096, 4096)), '\xAB'));
        }
        // Closing flushes what QFile still buffers, so the command started next meets the damage
        // on disk.
        store.close();
        const auto r = cli.run(args);
        QCOMPARE(r.code, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QDir::toNativeSeparators(cli.location())) &&
                     err.contains(QLatin1String("Restore it from a backup")),
                 qPrintable(err));
    }

    // Neither \xE9 before a slash nor \xFF can occur in UTF-8, so both levels of the path would
    // change if the program decoded and re-encoded it. Neither folder exists yet, so add has to
    // create the two of them.
    void dataFolderIsTakenAsTheBytesGiven()
    {
        CliRunner cli;
        const QByteArray folder = QFile::encodeName(cli.dir.path()) + "/caf\xE9/d\xFF";
        const auto add = cli.runBytes({"--data-dir", folder, "add", "--rate", "60", "--charge", "1",
                                       "--notes", "in the folder of those bytes"});
        QCOMPARE(add.code, 0);
        // access() takes the bytes as they are, whereas a path in a QString would be encoded anew
        // and could miss the file.
        QCOMPARE(::access((folder + "/PCDizudavar.mdb").constData(), F_OK), 0);
        // Nothing was made under the name that a decoded and re-encoded path
        // would give ("caf" and U+FFFD). Qt leaves out names that are not
        // UTF-8, so the folder is read by its bytes.
        QList<QByteArray> made;
        // If the folder cannot be opened the list stays empty, and the comparison with the one
        // expected name fails.
        if (DIR* d = ::opendir(QFile::encodeName(cli.dir.path()).constData())) {
            while (const dirent* e = ::readdir(d))
                if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                    made << QByteArray(e->d_name);
            ::closedir(d);
        }
        QCOMPARE(made, QList<QByteArray>{"caf\xE9"});
        const auto list =
            cli.runBytes({"--data-dir", folder, "list", "--all-dates", "--format", "json"});
        QCOMPARE(list.code, 0);
        QCOMPARE(listed(list).size(), 1);
        QCOMPARE(listed(list)[0].toObject()["Notes"].toString(),
                 QStringLiteral("in the folder of those bytes"));
    }

    // An option may be left empty as a separate argument or after '='; the first two rows cover
    // both spellings. The other rows give an empty value to options that need a date, number,
    // format, id or user.
    void emptyValuesAreBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        QTest::newRow("--data-dir ''") << QStringList{"--data-dir", "", "list"} << "--data-dir";
        QTest::newRow("--data-dir=") << QStringList{"--data-dir=", "list"} << "--data-dir";
        QTest::newRow("--from ''") << QStringList{"list", "--from", ""} << "--from";
        QTest::newRow("--to ''") << QStringList{"list", "--to", ""} << "--to";
        QTest::newRow("--user '' of a listing") << QStringList{"list", "--user", ""} << "--user";
        QTest::newRow("--format ''") << QStringList{"list", "--format", ""} << "--format";
        QTest::newRow("--id ''") << QStringList{"delete", "--id", ""} << "--id";
        QTest::newRow("--date ''") << QStringList{"add", "--date", "", "--rate", "60"} << "--date";
        QTest::newRow("--rate ''") << QStringList{"add", "--rate", ""} << "--rate";
        QTest::newRow("--user '' of a call")
            << QStringList{"add", "--user", "", "--rate", "60"} << "--user";
    }
    void emptyValuesAreBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        CliRunner cli;
        // Rows that start with --data-dir bring their own, in either spelling. The second argument
        // of run() is then false, so that the runner does not put its folder in front and hide the
        // empty value.
        const bool ownDataDir = args.first().startsWith(QLatin1String("--data-dir"));
        const auto r = cli.run(args, !ownDataDir);
        QCOMPARE(r.code, 2);
        QVERIFY2(QString::fromUtf8(r.err).contains(option + QStringLiteral(" needs a value")),
                 r.err.constData());
        // The default folder was not used in its place.
        QVERIFY(!QFileInfo::exists(QDir(cli.dir.path()).filePath("xdg")));
    }

    // Notes and task are the counterpart to the options above: for them an empty value is valid
    // and replaces the stored text.
    void emptyTextClearsIt()
    {
        CliRunner cli;
        const auto add =
            cli.run({"add", "--notes", "first", "--task", "Mail", "--rate", "60", "--charge", "1"});
        QCOMPARE(add.code, 0);
        // The id that add prints ends in a line break, which has to go before the text can serve
        // as the value of --id.
        const QString id = QString::fromUtf8(add.out).trimmed();
        QCOMPARE(cli.run({"update", "--id", id, "--notes", "", "--task", ""}).code, 0);
        const QJsonObject call =
            listed(cli.run({"list", "--all-dates", "--format", "json"}))[0].toObject();
        // QString() equals any empty text, and toString() also returns it for a JSON null, so a
        // cleared field passes in either form.
        QCOMPARE(call["Notes"].toString(), QString());
        QCOMPARE(call["Task"].toString(), QString());
    }

    // The dates lie at edges of the calendar, in month-first and in ISO order. The day after
    // 12-31-9999 needs a five-digit year, 2028 has a 29 February because it divides by 4, and no
    // day comes before 0001-01-01 in year 1.
    void everyReadableDateLists_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("last day of 9999") << "12-31-9999";
        QTest::newRow("end of a leap month") << "02-29-2028";
        QTest::newRow("first day of year 1") << "0001-01-01";
    }
    void everyReadableDateLists()
    {
        QFETCH(QString, date);
        CliRunner cli;
        QCOMPARE(cli.run({"add", "--date", date, "--rate", "60", "--charge", "1"}).code, 0);
        // The same day serves as both ends of the range, so finding the call shows that both ends
        // are inclusive.
        const auto r = cli.run({"list", "--from", date, "--to", date, "--format", "json"});
        QCOMPARE(r.code, 0);
        QCOMPARE(listed(r).size(), 1);
    }

    void messagesQuoteAndShortenValues_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        // Just under the 128 KiB that Linux allows one argument.
        const QString huge = QStringLiteral("\x1B[31m") + QString(130000, QLatin1Char('x'));
        QTest::newRow("a 127 KB date with an escape sequence")
            << QStringList{"add", "--date", huge, "--rate", "60"}
            << QStringLiteral("\"\\x1B[31mxxx");
        QTest::newRow("a format with a title-setting sequence")
            << QStringList{"list", "--format", "\x1B]0;owned\x07"}
            << QStringLiteral("'\\x1B]0;owned\\x07'");
        QTest::newRow("a command with a line break")
            << QStringList{"li\nst"} << QStringLiteral("'li\\nst'");
        // The message names an unknown option without its leading dashes, hence 'co and not '--co.
        QTest::newRow("an unknown option with a carriage return")
            << QStringList{"list", "--co\rlour"} << QStringLiteral("'co\\rlour'");
        QTest::newRow("a requester reversing the text")
            << QStringList{"list", "--from", QStringLiteral("12-01-2026\u202E")}
            << QStringLiteral("\"12-01-2026\\u202E\"");
    }
    void messagesQuoteAndShortenValues()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        CliRunner cli;
        const auto r = cli.run(args);
        QCOMPARE(r.code, 2);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(shown), r.err.left(400).constData());
        // The limit covers the whole error output in bytes, so the long date must be cut. The
        // failure text is cut to 400 bytes as well, to keep a failing run readable.
        QVERIFY2(r.err.size() < 400, r.err.left(400).constData());
        // No control character reaches the terminal but the line ends.
        for (const QChar c : err)
            QVERIFY2(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != u'\u202E'),
                     r.err.left(400).constData());
        // The count is that of the full value: 5 characters of escape sequence plus 130000 times x
        // make 130005.
        if (args.contains(QStringLiteral("--date")))
            QVERIFY(err.contains(QStringLiteral("(130005 characters)")));
    }

    void storeWithoutAProfileRowSaysNoUserIsSet()
    {
        CliRunner cli;
        QCOMPARE(cli.run({"list"}).code, 0); // makes the store
        {
            // The inner block destroys the query and then the connection before the next command
            // starts, so the test holds nothing open on the store.
            tv::store::ScopedConnection conn(
                QDir(cli.dir.path()).filePath(tv::store::kDesktopStoreFile));
            QSqlQuery q(conn.db());
            QVERIFY(q.exec(QStringLiteral("delete from UserID")));
        }
        const auto r = cli.run({"add", "--rate", "60", "--charge", "1"});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("No user is set") && r.err.contains("--user NAME"),
                 r.err.constData());
        // The row is still missing here; a name given with --user is enough to store a call
        // without it.
        QCOMPARE(cli.run({"add", "--user", "ann", "--rate", "60", "--charge", "1"}).code, 0);
    }

    // Opening a pipe for reading blocks until a writer appears, and none does here. The command
    // therefore has to see what kind of file it found before it opens it, or this test would wait
    // in vain.
    void pipeInPlaceOfTheStoreIsNamedAtOnce()
    {
        CliRunner cli;
        const QString store = QDir(cli.dir.path()).filePath(QStringLiteral("pcdizudavar.mdb"));
        QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
        const auto r = cli.run({"list"});
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(store), r.err.constData());
        // The pipe's name differs from the store's in letter case alone, and no fresh store may
        // appear beside it under the usual spelling.
        QVERIFY(!QFileInfo::exists(QDir(cli.dir.path()).filePath(tv::store::kDesktopStoreFile)));
    }

    void storeInAnotherLetterCaseIsUsed()
    {
        CliRunner seed;
        QCOMPARE(seed.run({"add", "--notes", "mine", "--rate", "60", "--charge", "1"}).code, 0);
        CliRunner cli;
        // No command has run in the second folder yet, so the moved file is the one store there.
        // Listing its call proves that the name was matched without regard to case.
        QVERIFY(QFile::rename(QDir(seed.dir.path()).filePath(tv::store::kDesktopStoreFile),
                              QDir(cli.dir.path()).filePath(QStringLiteral("pcdizudavar.mdb"))));
        const auto r = cli.run({"list", "--all-dates", "--format", "json"});
        QCOMPARE(r.code, 0);
        QCOMPARE(listed(r).size(), 1);
        QCOMPARE(listed(r)[0].toObject()["Notes"].toString(), QStringLiteral("mine"));
        QVERIFY(!QFileInfo::exists(QDir(cli.dir.path()).filePath(tv::store::kDesktopStoreFile)));
    }

    // Eight commands started at once on a folder that does not exist yet:
    // each builds the files under a name of its own, the first to finish
    // moves each in, and every call is stored.
    void concurrentFirstUseOfANewFolder()
    {
        // The expected notes at the end of the loop are written out for this number. They are
        // sorted as text, which agrees with the order of numbers just as long as they have one
        // digit.
        constexpr int kProcesses = 8;
        for (int round = 0; round < 3; ++round) {
            CliRunner cli;
            const QString folder = QDir(cli.dir.path()).filePath(QStringLiteral("new"));
            // QProcess can be neither copied nor moved, so the vector holds pointers. It is
            // declared after cli and thus destroyed first, which ends any process still running
            // before the runner goes.
            std::vector<std::unique_ptr<QProcess>> processes;
            for (int i = 0; i < kProcesses; ++i) {
                processes.push_back(std::make_unique<QProcess>());
                // Nothing is waited for inside this loop, so that the processes overlap; their
                // results are collected in the next one.
                cli.start(*processes.back(),
                          {"--data-dir", folder, "add", "--notes", QString::number(i), "--rate",
                           "60", "--charge", "1"},
                          false);
            }
            for (auto& p : processes) {
                const auto r = CliRunner::finish(*p);
                QVERIFY2(r.code == 0, r.err.constData());
            }
            // Hidden names are included, so a file left over from building the store under a
            // temporary name makes the comparison fail.
            QStringList files =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            files.sort();
            QStringList expected = tv::store::desktopFileNames();
            expected.sort();
            QCOMPARE(files, expected);
            for (const QString& name : tv::store::desktopFileNames())
                tv::store::verifyFile(QDir(folder).filePath(name), name);
            const auto list =
                cli.run({"--data-dir", folder, "list", "--all-dates", "--format", "json"}, false);
            QStringList notes;
            for (const QJsonValue& v : listed(list))
                notes << v.toObject()["Notes"].toString();
            notes.sort();
            QCOMPARE(notes, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
        }
    }
};

// The guiless main runs the tests with a QCoreApplication, so no display is needed. The include
// after it brings in the moc code for the class, which is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(CliInputTest)
#include "tst_cliinput.moc"
