/*
 * Tests how a contacts file is split and decoded into names, how a grid's header format and column
 * widths are worked out, and how two error messages read. Most tests are table-driven: Qt Test
 * runs a function once for each row added by the function of the same name ending in _data. The
 * reader's cases write their bytes to a real file first, so opening, the size limit and decoding
 * are all exercised together.
 */
#include "lists/rules/contactsfile.h"
#include "lists/rules/listmessages.h"
#include "widgets/headerformat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace tv::lists;
using namespace tv::widgets;

class TestContactsFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Raised before each use, so every case gets a file of its own, starting with contacts1.txt.
    int m_files = 0;

    QString writeFile(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("contacts%1.txt").arg(++m_files));
        QFile f(path);
        // A short write counts as a failure too. The file is closed when f goes out of scope, so
        // all bytes are written before the caller reads the path.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void readContactsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("CR LF separates entries")
            << QByteArray("Ann\r\nBob\r\nCleo") << QStringList{"Ann", "Bob", "Cleo"};
        QTest::newRow("a trailing CR LF gives a final empty entry")
            << QByteArray("Ann\r\nBob\r\nCleo\r\n") << QStringList{"Ann", "Bob", "Cleo", ""};
        QTest::newRow("LF alone does not separate")
            << QByteArray("Ann\nBob\nCleo\n") << QStringList{"Ann\nBob\nCleo\n"};
        QTest::newRow("CR alone does not separate")
            << QByteArray("Ann\rBob\r\nCleo") << QStringList{"Ann\rBob", "Cleo"};
        QTest::newRow("an empty line gives an empty entry")
            << QByteArray("Ann\r\n\r\nBob") << QStringList{"Ann", "", "Bob"};
        QTest::newRow("blanks are kept")
            << QByteArray("  Ann Lee \r\n\tBob") << QStringList{"  Ann Lee ", "\tBob"};
        QTest::newRow("an empty file gives one empty entry") << QByteArray() << QStringList{""};
        // A lone EB, E9 or FC byte here is not valid UTF-8, so the file is read as Windows-1252,
        // where 80 is the euro sign and 92 the curly apostrophe. The escape \x65 and the split
        // before "Brien" keep the letters e and B from being taken as further hex digits.
        QTest::newRow("Windows-1252 names")
            << QByteArray("Zo\xEB\r\nRen\xE9\x65 M\xFCller\r\n\x80 Desk\r\nO\x92"
                          "Brien")
            << QStringList{QString::fromUtf8("Zoë"), QString::fromUtf8("Renée Müller"),
                           QString::fromUtf8("€ Desk"), QString::fromUtf8("O’Brien")};
        QTest::newRow("UTF-8 names")
            << QByteArray("Zo\xC3\xAB\r\n\xE2\x82\xAC Desk")
            << QStringList{QString::fromUtf8("Zoë"), QString::fromUtf8("€ Desk")};
        // E9 could begin a three-byte UTF-8 letter. Ending there is forgiven when the size limit
        // made the cut, as in a case below, but not at the real end of a file.
        QTest::newRow("a Windows-1252 letter at the very end keeps the whole file Windows-1252")
            << QByteArray("Ann\r\nJos\xE9") << QStringList{"Ann", QString::fromUtf8("José")};
        QTest::newRow("a Windows-1252 letter before a final CR LF")
            << QByteArray("Ren\xE9\r\n") << QStringList{QString::fromUtf8("René"), ""};
        // The length is given because the text holds zero bytes, at which a plain C string would
        // end: 2 for the mark, 18 for nine units and 4 for the surrogate pair of the emoji.
        QTest::newRow("UTF-16 little-endian with its byte order mark")
            << QByteArray("\xFF\xFE"
                          "A\0n\0n\0\r\0\n\0J\0o\0s\0\xE9\0\x3D\xD8\x00\xDE",
                          24)
            << QStringList{"Ann", QString::fromUtf8("José😀")};
        QTest::newRow("UTF-16 big-endian with its byte order mark")
            << QByteArray("\xFE\xFF\0Z\0o\0\xEB\0\r\0\n\0B", 14)
            << QStringList{QString::fromUtf8("Zoë"), "B"};
        QTest::newRow("a UTF-8 byte order mark is not part of the first name")
            << QByteArray("\xEF\xBB\xBF"
                          "Ann\r\nBob")
            << QStringList{"Ann", "Bob"};

        // Entries of "N" + four digits + CR LF and one padding entry fill 63990
        // bytes; the next entry crosses the limit and is cut after 10 of its
        // characters.
        QByteArray big;
        QStringList bigEntries;
        // Each entry takes 7 bytes, so the loop stops after N9140 with 9141 entries and 63987
        // bytes.
        for (int i = 0; big.size() + 7 <= 63990; ++i) {
            const QByteArray name = "N" + QByteArray::number(i).rightJustified(4, '0');
            big += name + "\r\n";
            bigEntries << QString::fromLatin1(name);
        }
        // Three bytes are left to fill: a single "P" and its CR LF.
        const QByteArray pad(63990 - big.size() - 2, 'P');
        big += pad + "\r\n";
        bigEntries << QString::fromLatin1(pad);
        QCOMPARE(big.size(), 63990);
        // Ten bytes remain up to 64000, which is just "Crossing t".
        big += "Crossing the limit\r\nBeyond\r\n";
        bigEntries << "Crossing t";
        QTest::newRow("a file over 64000 bytes: the entry at the limit is cut, the rest ignored")
            << big << bigEntries;

        // The same with a two-byte UTF-8 letter on bytes 63999 and 64000 (counted from 0).
        QByteArray cut = big.left(63990) + "Zo\xC3\xAB"
                                           "12345\xC3\xA9xyz";
        // Leaves out "Crossing t", as this file has other text after byte 63990. The limit keeps
        // the first byte of the last letter and loses the second; were that stray byte held
        // against UTF-8, the "ë" before it would come out as two Windows-1252 characters.
        QStringList cutEntries = bigEntries.mid(0, bigEntries.size() - 1);
        cutEntries << QString::fromUtf8("Zoë12345");
        QTest::newRow("a UTF-8 letter cut by the limit is dropped, the text stays UTF-8")
            << cut << cutEntries;

        // "Last name!" is ten bytes, bringing the file to the limit exactly, so nothing may be
        // cut.
        QByteArray exact = big.left(63990) + "Last name!";
        QStringList exactEntries = bigEntries.mid(0, bigEntries.size() - 1) << "Last name!";
        QTest::newRow("a file of exactly 64000 bytes is read whole") << exact << exactEntries;
    }

    void readContactsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        const QStringList got = tv::lists::readContactsFile(writeFile(bytes));
        QCOMPARE(got.size(), entries.size());
        QCOMPARE(got, entries);
        // QString compares a null string equal to an empty one, so the comparison above cannot
        // tell them apart.
        for (const QString& e : got)
            QVERIFY2(!e.isNull(), "an empty entry is an empty name, never a missing one");
    }

    void readContactsFile_unreadable()
    {
        QVERIFY_THROWS_EXCEPTION(ContactsFileError,
                                 tv::lists::readContactsFile(m_dir.filePath("missing.txt")));
        // A named pipe is refused at once instead of blocking the read.
        const QString fifo = m_dir.filePath("contacts.fifo");
        // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
        // reader that simply opened it would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(ContactsFileError, tv::lists::readContactsFile(fifo));
        // A directory exists but has no contents to read as a file, and must raise the same error.
        QVERIFY_THROWS_EXCEPTION(ContactsFileError, tv::lists::readContactsFile(m_dir.path()));
    }

    void readContactsFile_utf16CutByTheLimit()
    {
        // "\xFF\xFE" and 31998 units of "a", then a surrogate pair whose high
        // half is on bytes 63999 and 64000 (counted from 1): the pair is
        // dropped, the text before it kept.
        QByteArray bytes("\xFF\xFE");
        // The explicit length keeps the zero byte of each unit. With the mark this makes 2 + 31998
        // * 2 = 63998 bytes, leaving room for one more unit before the limit.
        for (int i = 0; i < 31998; ++i)
            bytes += QByteArray("a\0", 2);
        bytes += QByteArray("\x3D\xD8\x00\xDE"
                            "b\0",
                            6);
        QCOMPARE(bytes.size(), 64004);
        QCOMPARE(tv::lists::readContactsFile(writeFile(bytes)), QStringList{QString(31998, 'a')});
    }

    // "|" separates the columns, and a leading "<" or ">" sets left or right alignment without
    // becoming part of the caption. A column with neither has alignment 0, and an empty format
    // gives no columns at all, not one with an empty caption.
    void headerFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("alignments");
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("tasks") << " |<Tasks|>Default Hourly"
                               << QStringList{" ", "Tasks", "Default Hourly"}
                               << QList<int>{0, left, right};
        QTest::newRow("requested by")
            << " |<Requested By" << QStringList{" ", "Requested By"} << QList<int>{0, left};
        QTest::newRow("cleared format") << "" << QStringList{} << QList<int>{};
    }

    void headerFormat()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, alignments);
        const QVector<HeaderColumn> columns = parseHeaderFormat(format);
        QCOMPARE(columns.size(), captions.size());
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(columns.at(i).caption, captions.at(i));
            QCOMPARE(int(columns.at(i).alignment), alignments.at(i));
        }
    }

    // The width is the grid's width times the factor, with an exact half going to the even
    // neighbour. Both directions are needed: rounding halves up would pass 2267.5 to 2268 but turn
    // 1382.5 into 1383.
    void columnWidth_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("width");
        QTest::newRow("a half rounds up to even") << 9070 << 0.25 << 2268;   // 2267.5
        QTest::newRow("a half rounds down to even") << 5530 << 0.25 << 1382; // 1382.5
        QTest::newRow("below a half rounds down") << 9070 << 0.73 << 6621;   // 6621.1
        QTest::newRow("above a half rounds up") << 5535 << 0.73 << 4041;     // 4040.55
        QTest::newRow("requester column") << 5535 << 0.9 << 4982;            // 4981.5
        QTest::newRow("no width") << 0 << 0.9 << 0;
    }

    void columnWidth()
    {
        QFETCH(int, gridWidth);
        QFETCH(double, factor);
        QFETCH(int, width);
        QCOMPARE(tv::widgets::columnWidth(gridWidth, factor), width);
    }

    void messages()
    {
        // The description goes in as it stands, so its own full stop is followed by the one of the
        // message; the doubled stop and the double spaces are part of the expected text.
        QCOMPARE(editErrorText(3021, "No current record."),
                 QString("Error  3021 - No current record..  Please retry operation"));
        QCOMPARE(insertErrorText("Ann", "too long"),
                 QString("Error inserting Ann - Yes = Continue to display errors, No = Continue do "
                         "not display errors, Cancel to Abort -  too long"));
    }
};

QTEST_GUILESS_MAIN(TestContactsFile)
#include "tst_contactsfile.moc"
