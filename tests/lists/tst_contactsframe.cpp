/*
 * Tests the contacts frame: reading a text file into its preview list, and adding the names of
 * that list to the Requester table. Each test builds its own ListsFixture, queues the dialog
 * answers it needs, triggers a button or the matching method, and then compares the list, the
 * table and the dialogs shown. Answers have to be queued before the frame asks for them. Slots
 * ending in _data supply the rows for the slot of the same name, mostly to repeat a test on each
 * store backend.
 */
#include "lists/rules/listmessages.h"
#include "tests/lists/listsfixture.h"
#include "widgets/lookupgrid.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

using Answer = tv::Dialogs::Answer;

class TestContactsFrame : public QObject
{
    Q_OBJECT

private:
    // Writes the bytes without text mode, so that line endings such as \r\n reach the frame as
    // given. A failure ends the run through qFatal, because QVERIFY returns without a value and
    // cannot stand in a function that returns one.
    static QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
    {
        // Keeps counting across calls, so each file of the run gets its own name: contacts1.txt,
        // contacts2.txt.
        static int n = 0;
        const QString path = dir.filePath(QStringLiteral("contacts%1.txt").arg(++n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QStringList items(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Puts names straight into the preview list, so that the write tests do not depend on loading
    // a file. The list is cleared first because addItems() appends.
    static void fill(ListsFixture& f, const QStringList& names)
    {
        f.contacts->lstNewContacts()->clear();
        f.contacts->lstNewContacts()->addItems(names);
    }

    // Reads the names back in the order they were added. The fixture supplies the sort key, since
    // SQL promises no row order without one.
    static QStringList requesters(const ListsFixture& f)
    {
        return f.texts("select requester from Requester order by " + f.insertionOrder);
    }

private Q_SLOTS:
    void frameLayout()
    {
        ListsFixture f;
        QCOMPARE(f.contacts->objectName(), QString("fraContacts"));
        QCOMPARE(f.contacts->title(), QString("Import Contacts"));
        QCOMPARE(f.contacts->geometry(),
                 QRect(tv::twips::toPixels(120), tv::twips::toPixels(2160),
                       tv::twips::toPixels(1695), tv::twips::toPixels(2775)));
        QCOMPARE(f.contacts->cmdImportHelp()->text(), QString("Instructions"));
        QCOMPARE(f.contacts->cmdImportContacts()->text(), QString("Load Contacts"));
        QCOMPARE(f.contacts->cmdWriteContactsToFile()->text(), QString("Write to File"));
        QCOMPARE(f.contacts->palette().color(QPalette::Window), QColor(Qt::white));
    }

    void instructions()
    {
        ListsFixture f;
        f.contacts->cmdImportHelp()->click();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        const auto& m = f.dialogs.shown().at(0).message;
        QCOMPARE(m.text, QString("In order to import your contacts to be reflected in the Request "
                                 "By you need to put them in text format with each name on a "
                                 "seperate line."));
        QCOMPARE(m.title, QString("Import instructions"));
        QCOMPARE(m.buttons, tv::Dialogs::Buttons::Ok);
    }

    // Loading replaces the list instead of adding to it: "old" is gone afterwards. The text after
    // the last line break counts as a line too, so three names that each end in \r\n give four
    // items, the last one empty.
    void load_fillsThePreviewList()
    {
        ListsFixture f;
        fill(f, {"old"});
        f.dialogs.pushFile(writeFile(f.dir, "Ann\r\nBob\r\nCleo\r\n"));
        f.contacts->cmdImportContacts()->click();
        QCOMPARE(items(f.contacts->lstNewContacts()), (QStringList{"Ann", "Bob", "Cleo", ""}));
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QCOMPARE(f.dialogs.shown().at(0).kind, tv::ScriptedDialogs::Shown::Kind::File);
        QCOMPARE(f.dialogs.shown().at(0).request.title, QString("Import File"));
        QVERIFY(!f.dialogs.shown().at(0).request.save);
    }

    void load_cancelledDialogChangesNothing()
    {
        ListsFixture f;
        fill(f, {"Ann", "Bob"});
        f.dialogs.pushFile(std::nullopt);
        f.contacts->subImportContacts();
        QCOMPARE(items(f.contacts->lstNewContacts()), (QStringList{"Ann", "Bob"}));
        QCOMPARE(f.dialogs.messageTexts(), QStringList{});
    }

    void load_unreadableFileIsReported()
    {
        ListsFixture f;
        fill(f, {"Ann"});
        // No file is created at this path, so the failure comes after the dialog has returned a
        // name. The list must still hold "Ann" then.
        const QString missing = f.dir.filePath("gone.txt");
        f.dialogs.pushFile(missing);
        f.contacts->subImportContacts();
        QCOMPARE(items(f.contacts->lstNewContacts()), QStringList{"Ann"});
        const QStringList texts = f.dialogs.messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.at(0).startsWith("Could not open " + missing), qPrintable(texts.at(0)));
        QCOMPARE(f.dialogs.shown().back().message.title, QString("Import File"));
    }

    void write_addsEveryItem_data() { tv::test::addBackendRows(); }
    // Zed is stored beforehand, so the new names have to join existing rows. The quote in O'Brien
    // must arrive as data, not as the end of an SQL string, and the empty item must become a row
    // like the others.
    void write_addsEveryItem()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.addRequesters({"Zed"});
        f.editor->choose(1);
        fill(f, {"Ann", "", "O'Brien"});
        f.contacts->cmdWriteContactsToFile()->click();
        // A null QString equals an empty one in Qt, so this comparison cannot tell a null name
        // from an empty name; the count below does.
        QCOMPARE(requesters(f), (QStringList{"Zed", "Ann", "", "O'Brien"}));
        // An empty entry is an empty name, not a missing one.
        QCOMPARE(
            f.column("select count(*) from Requester where requester is null").value(0).toInt(), 0);
        // The record set was opened again: the grid shows the new requesters.
        QCOMPARE(f.editor->grid()->model()->rowCount(), 4);
        // The empty name was added third but stands in row 0, so the grid does not follow the
        // order of insertion.
        QCOMPARE(f.editor->grid()->model()->index(0, 0).data().toString(), QString(""));
        QCOMPARE(items(f.contacts->lstNewContacts()), (QStringList{"Ann", "", "O'Brien"}));
        QVERIFY(f.dialogs.shown().empty());
    }

    void write_twiceAddsEveryNameTwice_data() { tv::test::addBackendRows(); }
    // The first write leaves the preview list filled, and names are not checked against those
    // already stored, so the second write adds both again.
    void write_twiceAddsEveryNameTwice()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        fill(f, {"Ann", "Bob"});
        f.contacts->writeToFile();
        f.contacts->writeToFile();
        QCOMPARE(requesters(f), (QStringList{"Ann", "Bob", "Ann", "Bob"}));
    }

    // A name of 256 characters already makes the insert fail, so the long names raise the error
    // prompt at chosen places. "written" lists the names that reach the table, "prompted" those
    // that lead to a prompt, in order.
    void write_errorAnswers_data()
    {
        const QString long1(256, 'x');
        const QString long2(300, 'y');
        tv::test::addBackendColumn();
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("prompted");
        for (const QString& b : tv::test::backends()) {
            tv::test::newRow(b, "Yes: go on and prompt again")
                << QList<Answer>{Answer::Yes, Answer::Yes}
                << QStringList{"Ann", long1, "Bob", long2, "Cleo"}
                << QStringList{"Ann", "Bob", "Cleo"} << QStringList{long1, long2};
            // Three names fail here, but just the first one prompts. After No the write goes on:
            // long2 and the second long1 are skipped in silence, and Cleo is added.
            tv::test::newRow(b, "No at the first prompt: the rest without prompts")
                << QList<Answer>{Answer::No}
                << QStringList{"Ann", long1, "Bob", long2, "Cleo", long1}
                << QStringList{"Ann", "Bob", "Cleo"} << QStringList{long1};
            // Cleo would be accepted, but comes after the failure and is not tried.
            tv::test::newRow(b, "Cancel: stop, earlier rows kept")
                << QList<Answer>{Answer::Cancel} << QStringList{"Ann", "Bob", long1, "Cleo"}
                << QStringList{"Ann", "Bob"} << QStringList{long1};
        }
    }

    void write_errorAnswers()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, names);
        QFETCH(QStringList, written);
        QFETCH(QStringList, prompted);
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        ListsFixture f(backend);
        f.editor->choose(1);
        fill(f, names);
        for (Answer a : answers)
            f.dialogs.pushAnswer(a);
        f.contacts->writeToFile();
        QCOMPARE(requesters(f), written);
        const QStringList texts = f.dialogs.messageTexts();
        QCOMPARE(texts.size(), prompted.size());
        for (int i = 0; i < texts.size(); ++i) {
            // The prompt ends in the engine's description of the failure.
            const QString head = tv::lists::insertErrorText(prompted.at(i), "");
            // With an empty description, head is just the fixed part of the prompt. The message
            // must start with it and be longer, which leaves the wording of each engine open.
            QVERIFY2(texts.at(i).startsWith(head) && texts.at(i).size() > head.size(),
                     qPrintable(texts.at(i)));
            QCOMPARE(f.dialogs.shown().at(i).message.title, QString("Error"));
            QCOMPARE(f.dialogs.shown().at(i).message.buttons, tv::Dialogs::Buttons::YesNoCancel);
        }
    }

    // The window's wait limit holds on the shared store: a list written while
    // another session locks the table, or while the server stops answering,
    // is said once, within the limit, and nothing of it is half-written.
    void write_storeThatDoesNotAnswerIsSaidOnce_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("table locked by another session") << false;
        QTest::newRow("server stopped answering") << true;
    }
    void write_storeThatDoesNotAnswerIsSaidOnce()
    {
        QFETCH(bool, frozen);
        TV_REQUIRE_BACKEND(tv::test::kPostgres);
        ListsFixture f(tv::test::kPostgres);
        f.addRequesters({"Zed"});
        tv::store::setLockWaitLimit(tv::store::kWindowWaitLimitMs);
        // The limit is set by a free function, not on the fixture, so it would carry over into
        // later tests. The guard sets it back to 0 also when a failed check returns early.
        const auto unlimit = qScopeGuard([] { tv::store::setLockWaitLimit(0); });
        f.editor->choose(1);
        fill(f, {"Ann", "Bob"});
        // The write runs inside the callback, while the table is held. The checks follow after the
        // hold, when the table can be read again.
        f.whileRequestersHeld(frozen, [&] { f.contacts->writeToFile(); });
        const QStringList texts = f.dialogs.messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.at(0).startsWith(QLatin1String("The shared store is busy or unreachable")),
                 qPrintable(texts.at(0)));
        // Ann is the first item, so a message that names her and those after her says that nothing
        // of the list was added.
        if (!frozen) // the lock is met by the first name's insert
            QVERIFY2(texts.at(0).endsWith(QLatin1String("\"Ann\" and the names after it were "
                                                        "not added.")),
                     qPrintable(texts.at(0)));
        QCOMPARE(requesters(f), QStringList{"Zed"});
        // The grid shows no half-made row; once the store answers, the same
        // click writes the list.
        QCOMPARE(f.editor->grid()->model()->rowCount(), 1);
        f.dialogs.clear();
        f.contacts->writeToFile();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.messageTexts().join('|')));
        QCOMPARE(requesters(f), (QStringList{"Zed", "Ann", "Bob"}));
    }

    void write_cancelKeepsRowsAfterLaterCommands_data() { tv::test::addBackendRows(); }
    void write_cancelKeepsRowsAfterLaterCommands()
    {
        QFETCH(QString, backend);
        TV_REQUIRE_BACKEND(backend);
        // What was saved before Cancel stays, also once the source is closed.
        ListsFixture f(backend);
        fill(f, {"Ann", QString(256, 'x'), "Bob"});
        f.dialogs.pushAnswer(Answer::Cancel);
        f.contacts->writeToFile();
        // Closing comes before the read: a row still waiting in an open edit or transaction would
        // be missing from the result.
        f.reqBy.close();
        QCOMPARE(requesters(f), QStringList{"Ann"});
    }
};

QTEST_MAIN(TestContactsFrame)
#include "tst_contactsframe.moc"
