// The program's message boxes as Qt shows them: each is opened for real and
// answered with a click on its button.
#include "dialogs/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(box));
            width = box->width();
            shownTitle = box->windowTitle();
            needed = tv::titleBarWidth(shownTitle, box->font());
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QCOMPARE(dialogs.message({text, title}), tv::Dialogs::Answer::Ok);
        QVERIFY(!shownTitle.isEmpty());
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY(needed > QFontMetrics(bold).horizontalAdvance(shownTitle));
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
