#include "reports/report/pagepainter.h"
#include "reports/report/pdftext.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace tv::report;

namespace
{

// A one-page document with each text on a line of its own.
PageDocument document(const QStringList& texts)
{
    PageDocument doc;
    Page page;
    int y = 400;
    for (const QString& t : texts) {
        TextItem item;
        item.text = t;
        item.x = 400;
        item.y = y;
        y += 300;
        page.items.push_back(item);
    }
    doc.pages.push_back(page);
    return doc;
}

QByteArray written(const QStringList& texts, const PdfInfo& info = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    if (!writePdf(document(texts), path, info).isEmpty())
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The mending of the PDF engine's character maps on its own: what it changes,
// and that a file it does not know comes back as it was.
class TestPdfText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compatibilityFormsBecomeTheirCharacters()
    {
        const QByteArray pdf = written({QStringLiteral("山田"), QStringLiteral("العربية")});
        QVERIFY(!pdf.isEmpty());
        // 山 is U+5C71, never the radical U+2F2D; lam is U+0644, not U+FEDF.
        QVERIFY(pdf.contains("<5C71>"));
        QVERIFY(!pdf.contains("<2F2D>"));
        QVERIFY(pdf.contains("<0644>"));
        QVERIFY(!pdf.contains("<FEDF>"));
        // Mending a mended file changes nothing.
        QCOMPARE(withReadableText(pdf, {}), pdf);
    }

    void informationAndLanguageAreAdded()
    {
        PdfInfo info;
        info.title = QStringLiteral("Calls");
        info.author = QStringLiteral("Ελένη");
        info.subject = QStringLiteral("Activity report");
        info.language = QStringLiteral("de-DE");
        const QByteArray pdf = written({QStringLiteral("x")}, info);
        QVERIFY(pdf.contains("/Author <FEFF039503BB03AD03BD03B7>"));
        QVERIFY(pdf.contains("/Lang <FEFF00640065002D00440045>"));
        QVERIFY(pdf.contains("<dc:language><rdf:Bag><rdf:li>de-DE</rdf:li>"));
    }

    void languageTagsOfTheLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("tag");
        QTest::newRow("en_US") << "en_US"
                               << "en-US";
        QTest::newRow("en_GB") << "en_GB"
                               << "en-GB";
        QTest::newRow("de_DE") << "de_DE"
                               << "de-DE";
        QTest::newRow("the C locale reads English") << "C"
                                                    << "en-US";
    }
    void languageTagsOfTheLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QString, tag);
        QCOMPARE(languageTag(QLocale(locale)), tag);
    }

    // What is not a PDF as the engine writes it comes back unchanged, however
    // it is cut or damaged.
    void otherFilesComeBackAsTheyWere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray pdf = written({QStringLiteral("山田")});
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("text") << QByteArray("startxref\n12\n%%EOF\n");
        QTest::newRow("an offset past the end") << QByteArray("%PDF-1.4\nstartxref\n99999\n%%EOF");
        QTest::newRow("cut before its table") << pdf.left(pdf.size() / 2);
        QByteArray wrongTable = pdf;
        wrongTable.replace("xref\n0 ", "xref\n5 ");
        QTest::newRow("a table of another first object") << wrongTable;
        QByteArray badMap = pdf;
        badMap.replace("beginbfrange", "beginbfrange <00");
        QTest::newRow("a damaged character map") << badMap;
    }
    void otherFilesComeBackAsTheyWere()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(withReadableText(bytes, PdfInfo{}), bytes);
    }
};

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    TestPdfText t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_pdftext.moc"
