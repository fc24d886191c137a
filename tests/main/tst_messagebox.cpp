// The program's message boxes and file dialogs as Qt shows them: each is opened
// for real and answered with a click on its button or a key.
#include "dialogs/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxIsAsWideAsItsTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("End of file") << "At end of file."
                                     << "End of file";
        QTest::newRow("Found") << "File located"
                               << "Found";
        QTest::newRow("Tickvale Transfer Complete") << "Transfer Complete."
                                                    << "Tickvale Transfer Complete";
        // An empty title leaves the naming of the box to message(), so the test measures the title
        // the box really shows and not this column.
        QTest::newRow("a box without a title shows the program's") << "Copy and Save Completed"
                                                                   << "";
    }

    // The title bar shows the whole title, whatever the text's length.
    void boxIsAsWideAsItsTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        tv::QtDialogs dialogs;
        int width = 0;
        int needed = 0;
        QString shownTitle;
        // The timer is queued before message() because that call blocks until the box is answered.
        // The lambda then runs from the box's event loop, while the locals it captures by
        // reference still exist.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(box));
            // Width and title are read before the click, since the click ends the box.
            width = box->width();
            shownTitle = box->windowTitle();
            needed = tv::titleBarWidth(shownTitle, box->font());
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QCOMPARE(dialogs.message({text, title}), tv::Dialogs::Answer::Ok);
        QVERIFY(!shownTitle.isEmpty());
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title alone in bold is the lower bound for needed. Without it, a titleBarWidth() of
        // 0 would let the next check pass for any box.
        QVERIFY(needed > QFontMetrics(bold).horizontalAdvance(shownTitle));
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // A save dialog asked to start in a folder that is not there (a home
    // without Documents) starts in the folder above it, its name box empty.
    void saveDialogOverAMissingFolderOffersNoName()
    {
        QTemporaryDir home;
        const QString missing = home.filePath(QStringLiteral("Documents"));
        tv::QtDialogs dialogs;
        QString shownFolder;
        QString shownName = QStringLiteral("not read");
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(box));
            shownFolder = box->directory().absolutePath();
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shownName = name ? name->text() : QStringLiteral("no name box");
            QTest::keyClick(box, Qt::Key_Escape);
        });
        tv::Dialogs::FileRequest request;
        request.title = QStringLiteral("Save as PDF File");
        request.filter = QStringLiteral("PDF Files (*.pdf)");
        request.folder = missing;
        request.save = true;
        QCOMPARE(dialogs.file(request), std::optional<QString>());
        QCOMPARE(QDir(shownFolder), QDir(home.path()));
        QCOMPARE(shownName, QString());
        QVERIFY(!QFileInfo::exists(missing));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
