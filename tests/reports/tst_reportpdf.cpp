/*
 * Runs the command-line program as a separate process on a store of its own, then reads the PDF it
 * writes with pdftotext, pdfinfo and qpdf. Rows go into the store by SQL, so the expected lines
 * and totals can be worked out by hand. One CliRunner serves the whole class: its folder, rows and
 * locale carry over from test to test. initTestCase adds the December calls that later tests
 * count, scriptsReadBackAsStored keeps to its own date and user, and manyPagesReadBackWhole has to
 * stay last, since Qt Test runs the slots in the order they are declared.
 */
#include "store/connection.h"
#include "tests/cli/clirunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

// The report as a PDF, written by `tickvale-cli report` and read back with
// pdftotext, as a person would see it.
class TestReportPdf : public QObject
{
    Q_OBJECT

private:
    CliRunner m_cli;

    QString store() const { return m_cli.dir.filePath(QStringLiteral("PCDizudavar.mdb")); }

    // Adds calls straight into the store: `count` calls of 30 minutes at 25.5
    // each, on 2026-12-01, of the task given.
    void addCalls(int count, const QString& task, const QString& reqBy)
    {
        tv::store::ScopedConnection conn(store());
        QSqlQuery q(conn.db());
        // A check that fails here leaves this helper, not the test that called it; the test is
        // marked as failed but runs on.
        QVERIFY(q.prepare(QStringLiteral(
            "INSERT INTO events (UserID, Task, DateComplete, TimeStart, TimeStop, TotalMinutes, "
            "Notes, UserField1, UserField2, ReqBy, Hourly, Charge) "
            "VALUES (?, ?, '2026-12-01', ?, ?, 30, ?, 'T-1', 'HQ', ?, 51, 25.5)")));
        for (int i = 0; i < count; ++i) {
            // Calls start ten minutes apart and the clock wraps at midnight: call 1 runs from
            // 08:00 to 08:30, call 97 starts at 00:00, and after 144 calls the times repeat. In a
            // large batch the number in the note is therefore what tells calls apart.
            const QTime start = QTime(8, 0).addSecs(i * 600);
            // Values are bound by position, in the order of the question marks. After exec() the
            // next addBindValue() starts again at the first one, so the query is prepared once and
            // filled anew for each call.
            q.addBindValue(QStringLiteral("ann"));
            q.addBindValue(task);
            q.addBindValue(start.toString(QStringLiteral("HH:mm:ss")));
            q.addBindValue(start.addSecs(1800).toString(QStringLiteral("HH:mm:ss")));
            q.addBindValue(QStringLiteral("call %1").arg(i + 1));
            q.addBindValue(reqBy);
            QVERIFY(q.exec());
        }
    }

    // With -layout the cells of a report line stay on one line of text, which the patterns in the
    // tests need; the final "-" sends the text to standard output. A form feed ends each page, and
    // the tests split on it. If pdftotext fails, the cause is logged and whatever it wrote is
    // returned, so it is the caller's checks that have to notice.
    QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning("pdftotext failed: %s", p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // Pinned so that dates, separators and decimal marks match the patterns on machines with
        // other settings.
        m_cli.locale = QStringLiteral("en_US.UTF-8");
        QCOMPARE(m_cli.run({"list"}).code, 0); // makes the data folder
        addCalls(40, QStringLiteral("Printer setup"), QStringLiteral("Bob Chen"));
        // Same day and user as the calls above but another task, to show that --task leaves them
        // out.
        addCalls(2, QStringLiteral("Backup"), QStringLiteral("Eve Ito"));
    }

    void pdfHoldsTheReport()
    {
        const QString pdf = m_cli.dir.filePath(QStringLiteral("month.pdf"));
        // The task is stored as "Printer setup"; the different capitals here show that the filter
        // ignores case.
        const auto r = m_cli.run({"report", "--from", "2026-12-01", "--to", "2026-12-31", "--task",
                                  "printer SETUP", "--title", "December calls", "--pdf", pdf});
        QVERIFY2(r.code == 0, r.err.constData());
        const QString text = pdfText(pdf);
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        for (int p = 0; p < 2; ++p) {
            QVERIFY(pages[p].contains(QStringLiteral("December calls")));
            QVERIFY(pages[p].contains(QStringLiteral("Page: %1").arg(p + 1)));
            QVERIFY(pages[p].contains(
                QRegularExpression(QStringLiteral("UserName +Task Performed +Date +Start +End +Min "
                                                  "+UserField1 +UserField2 +ReqBy +Hourly +Charge "
                                                  "+Notes"))));
        }
        // 40 calls: 33 on page 1, 7 and the totals on page 2.
        QCOMPARE(pages[0].count(QStringLiteral("Printer setup")), 33);
        QCOMPARE(pages[1].count(QStringLiteral("Printer setup")), 7);
        // The line end in the pattern pins the note to exactly "call 1", which would otherwise
        // also match the beginning of "call 10".
        QVERIFY(pages[0].contains(QRegularExpression(
            QStringLiteral("ann +Printer setup +12/1/2026 +08:00 +08:30 +30 +T-1 +HQ +Bob Chen "
                           "+51.00 +25.50 +call 1\\n"))));
        QVERIFY(!text.contains(QStringLiteral("Backup")));
        // 40 calls × 30 minutes = 1,200 and 40 × 25.50 = 1,020.00; with the two Backup calls it
        // would be 1,260 and 1,071.00.
        QVERIFY(
            pages[1].contains(QRegularExpression(QStringLiteral("Totals: +1,200 +1,020\\.00\\n"))));
        QVERIFY(!pages[0].contains(QStringLiteral("Totals:")));
    }

    // The totals line writes its figures as the lines above it do: to the
    // cent, with the locale's thousands separator and decimal mark.
    void totalsInTheNumberFormOfTheLines_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("totals");
        // The expected totals are patterns, so their dots are escaped; a bare dot in the German
        // row would also accept 1,200.
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "Totals: +1,200 +1,020\\.00\\n";
        QTest::newRow("en_GB") << "en_GB.UTF-8"
                               << "Totals: +1,200 +1,020\\.00\\n";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "Totals: +1\\.200 +1\\.020,00\\n";
    }

    void totalsInTheNumberFormOfTheLines()
    {
        QFETCH(QString, locale);
        QFETCH(QString, totals);
        const QString pdf = m_cli.dir.filePath(QStringLiteral("totals.pdf"));
        m_cli.locale = locale;
        const auto r = m_cli.run({"report", "--from", "2026-12-01", "--to", "2026-12-31", "--task",
                                  "Printer setup", "--pdf", pdf});
        // Set back before the first check, because a failing QVERIFY returns at once and the next
        // test would then start in the wrong locale.
        m_cli.locale = QStringLiteral("en_US.UTF-8");
        QVERIFY2(r.code == 0, r.err.constData());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QRegularExpression(totals)), qPrintable(text.right(300)));
        // A line's charge has the same decimal mark as the total.
        QVERIFY(text.contains(locale.startsWith(QLatin1String("de")) ? QStringLiteral("25,50")
                                                                     : QStringLiteral("25.50")));
    }

    // Text in every script the fonts cover reads back as stored: the names a
    // person searches for, copies or hears from a screen reader, not the
    // compatibility characters that share their glyphs (Kangxi radicals for
    // 山, Arabic presentation forms). A charge of eight figures prints whole
    // on its line and in the totals. The file names its title, author,
    // subject and language.
    void scriptsReadBackAsStored_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("language");
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "12,345,678.90"
                               << "en-US";
        QTest::newRow("en_GB") << "en_GB.UTF-8"
                               << "12,345,678.90"
                               << "en-GB";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "12.345.678,90"
                               << "de-DE";
    }

    void scriptsReadBackAsStored()
    {
        QFETCH(QString, locale);
        QFETCH(QString, charge);
        QFETCH(QString, language);
        const QStringList names{QStringLiteral("山田"), QStringLiteral("Łukasz"),
                                QStringLiteral("Ελένη"), QStringLiteral("العربية"),
                                QStringLiteral("Zoë Ødegård")};
        {
            // The block closes the query and the connection before the program opens the same
            // store.
            tv::store::ScopedConnection conn(store());
            QSqlQuery q(conn.db());
            // The test runs once for each locale on the same store. Without the delete, the second
            // run would find ten calls and a total of 300 minutes in place of 150.
            QVERIFY(q.exec(QStringLiteral("DELETE FROM events WHERE DateComplete = '2026-11-02'")));
            QVERIFY(q.prepare(QStringLiteral(
                "INSERT INTO events (UserID, Task, DateComplete, TimeStart, TimeStop, "
                "TotalMinutes, Notes, ReqBy, Hourly, Charge) "
                "VALUES ('intl', ?, '2026-11-02', '09:00:00', '09:30:00', 30, ?, ?, 60, ?)")));
            for (const QString& name : names) {
                q.addBindValue(name);
                q.addBindValue(QStringLiteral("note ") + name);
                q.addBindValue(name);
                // One call carries the whole charge and the others nothing, so the figure on its
                // line and the charges total are the same text and one pattern serves for both.
                q.addBindValue(name == names.first() ? 12345678.90 : 0.0);
                QVERIFY(q.exec());
            }
        }
        const QString pdf = m_cli.dir.filePath(QStringLiteral("scripts.pdf"));
        m_cli.locale = locale;
        const auto r = m_cli.run({"report", "--from", "2026-11-02", "--to", "2026-11-02", "--user",
                                  "intl", "--title", "Calls of 山田", "--pdf", pdf});
        m_cli.locale = QStringLiteral("en_US.UTF-8");
        QVERIFY2(r.code == 0, r.err.constData());
        const QString text = pdfText(pdf);
        for (const QString& name : names) {
            // Task, requester and note: each as stored.
            QVERIFY2(text.count(name) >= 3, qPrintable(name + QLatin1Char('\n') + text));
        }
        for (const QChar c : text) {
            // The two ranges take in the CJK radical blocks and the Arabic presentation forms: 山
            // is U+5C71 and passes, while the radical of the same shape, U+2F2D, fails.
            const char16_t u = c.unicode();
            QVERIFY2(
                !(u >= 0x2E80 && u <= 0x2FDF) && !(u >= 0xFB50 && u <= 0xFEFE),
                qPrintable(QStringLiteral("U+%1 in the text").arg(u, 4, 16, QLatin1Char('0'))));
        }
        // Escaped because the figure goes into patterns, where the dots of 12.345.678,90 would
        // match any character.
        const QString whole = QRegularExpression::escape(charge);
        QVERIFY2(text.contains(QRegularExpression(whole + QStringLiteral(" +note 山田\n"))),
                 qPrintable(text));
        // Five names at 30 minutes each make 150.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Totals: +150 +") + whole)),
                 qPrintable(text));
        // An ellipsis marks a text cut to fit its cell, so none may appear.
        QVERIFY(!text.contains(QChar(0x2026)));

        QProcess info;
        // With -meta pdfinfo prints the XMP metadata; the plain call further down prints the
        // document information fields. The title is held in both, and both are checked.
        info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
        QVERIFY(info.waitForFinished(60000));
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(info.exitCode() == 0 && info.readAllStandardError().isEmpty(), qPrintable(meta));
        QVERIFY(meta.contains(QStringLiteral("Calls of 山田")));
        QVERIFY(meta.contains(
            QStringLiteral("<dc:language><rdf:Bag><rdf:li>%1</rdf:li>").arg(language)));
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(60000));
        const QString fields = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(fields.contains(QRegularExpression(QStringLiteral("Title: +Calls of 山田\n"))),
                 qPrintable(fields));
        QVERIFY2(fields.contains(QRegularExpression(QStringLiteral("Author: +intl\n"))),
                 qPrintable(fields));
        QVERIFY2(fields.contains(QRegularExpression(QStringLiteral("Subject: +Activity report\n"))),
                 qPrintable(fields));
        // The mended file is sound to a checker that reads every object.
        if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
            QProcess check;
            check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
            QVERIFY(check.waitForFinished(60000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }
    }

    void badInputWritesNoFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // "PDF" and the leading "no/" are placeholders that the test replaces with paths in the
        // runner's folder. As expected here, 2 is the exit code for arguments that are refused and
        // 1 for a file that cannot be written.
        const QString pdf = QStringLiteral("PDF");
        QTest::newRow("no --pdf") << QStringList{"report"} << 2 << "report needs --pdf FILE.";
        QTest::newRow("format is for list")
            << QStringList{"report", "--format", "csv", "--pdf", pdf} << 2
            << "Option --format does not apply to report.";
        QTest::newRow("bad criteria date")
            << QStringList{"report", "--from", "someday", "--pdf", pdf} << 2
            << "tickvale-cli: --from \"someday\" is not a date";
        QTest::newRow("folder that does not exist")
            << QStringList{"report", "--pdf", "no/such/folder/r.pdf"} << 1 << "Cannot write";
    }

    void badInputWritesNoFile()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString pdf = m_cli.dir.filePath(QStringLiteral("bad.pdf"));
        // The match is case-sensitive, so "PDF" is replaced and the option "--pdf" stays as it is.
        args.replaceInStrings(QStringLiteral("PDF"), pdf);
        args.replaceInStrings(QStringLiteral("no/"), m_cli.dir.filePath(QStringLiteral("no/")));
        const auto r = m_cli.run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(message), r.err.constData());
        QVERIFY(!QFile::exists(pdf));
    }

    // The drawing is a library the command loads; a program without it says
    // what is missing and writes nothing, and the other commands still work.
    void missingReportLibraryIsNamed()
    {
        // The program is copied by itself into an empty folder, so the report library does not lie
        // beside it. The copy is started directly, not through run(), so the environment and the
        // data folder have to be passed here.
        QTemporaryDir alone;
        const QString program = alone.filePath(QStringLiteral("tickvale-cli"));
        QVERIFY(QFile::copy(CliRunner::program(), program));
        const QString pdf = m_cli.dir.filePath(QStringLiteral("alone.pdf"));
        const QStringList dataDir{QStringLiteral("--data-dir"), m_cli.dir.path()};
        QProcess p;
        p.setProcessEnvironment(m_cli.environment());
        p.start(program, dataDir + QStringList{"report", "--pdf", pdf});
        auto r = CliRunner::finish(p);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("The report library libtv_clireport.so could not be loaded"),
                 r.err.constData());
        QVERIFY(!QFile::exists(pdf));
        p.start(program, dataDir + QStringList{"summary", "--from", "2026-12-01", "--to",
                                               "2026-12-31", "--user", "ann"});
        r = CliRunner::finish(p);
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY(r.out.contains("Printer setup"));
    }

    // No call is dated 2020-01-01, so the report is a single page with zero totals. Without
    // --title the page shows "Tickvale Report".
    void emptySelectionGivesOnePage()
    {
        const QString pdf = m_cli.dir.filePath(QStringLiteral("empty.pdf"));
        const auto r =
            m_cli.run({"report", "--from", "2020-01-01", "--to", "2020-01-01", "--pdf", pdf});
        QVERIFY2(r.code == 0, r.err.constData());
        const QString text = pdfText(pdf);
        QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 1);
        QVERIFY(text.contains(QStringLiteral("Tickvale Report")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Totals: +0 +0\\.00\\n"))));
    }

    // A report of many pages is drawn to disk and mended there: every page
    // and line reads back, each call once, and the file checks whole with a reader
    // that does not mend a broken cross-reference table. Last, as its calls
    // join the store's.
    void manyPagesReadBackWhole()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QSKIP("qpdf is not installed");
        // These share their date with the calls of initTestCase, so the report has to be narrowed
        // by task to hold 2,000 lines.
        addCalls(2000, QStringLiteral("Bulk 山田"), QStringLiteral("Ελένη"));
        const QString pdf = m_cli.dir.filePath(QStringLiteral("many.pdf"));
        const auto r = m_cli.run({"report", "--from", "2026-12-01", "--to", "2026-12-01", "--task",
                                  "bulk 山田", "--pdf", pdf});
        QVERIFY2(r.code == 0, r.err.constData());
        // Nothing but the report beside it: the drawn file is gone.
        QCOMPARE(QDir(m_cli.dir.path())
                     .entryList({QStringLiteral("many.pdf*"), QStringLiteral(".many.pdf*")},
                                QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("many.pdf")});
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        QVERIFY(check.waitForFinished(60000));
        const QByteArray checked = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0 && !checked.contains("WARNING"), checked.constData());

        const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // 33 lines a page: 61 pages, the totals on the last.
        QCOMPARE(pages.size(), 61);
        // 60 full pages hold 1,980 lines and the last page the other 20.
        int lines = 0;
        // The count and the set work together: a call printed twice in place of a lost one would
        // keep 2,000 lines but leave 1,999 numbers in the set.
        QSet<int> calls;
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages[p].contains(QStringLiteral("Page: %1").arg(p + 1)));
            for (const QString& line : pages[p].split(QLatin1Char('\n'))) {
                if (!line.contains(QStringLiteral("Bulk 山田")))
                    continue;
                ++lines;
                // The note is the last column, so the call's number is expected at the very end of
                // the line; a cut or wrapped note would not match.
                const auto m = QRegularExpression(QStringLiteral("call (\\d+)$")).match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                calls.insert(m.captured(1).toInt());
                QVERIFY(line.contains(QStringLiteral("Ελένη")));
            }
        }
        QCOMPARE(lines, 2000);
        QCOMPARE(calls.size(), 2000); // none twice, none lost
        QVERIFY(calls.contains(1) && calls.contains(2000));
        QVERIFY(pages.back().contains(
            QRegularExpression(QStringLiteral("Totals: +60,000 +51,000\\.00\\n"))));
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
