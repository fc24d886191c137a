#include "reports/report/pagepainter.h"
#include "reports/report/pdftext.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

// Many pages, each with its number and texts whose maps are mended, so the
// objects after each mended map move.
PageDocument manyPages(int count)
{
    PageDocument doc = document(
        {QStringLiteral("山田"), QStringLiteral("العربية"), QStringLiteral("ﬁle Ünïcode")});
    const Page first = doc.pages.front();
    doc.pages.clear();
    for (int p = 0; p < count; ++p) {
        Page page = first;
        TextItem number;
        number.text = QStringLiteral("Page: %1").arg(p + 1);
        number.x = 400;
        number.y = 4000;
        page.items.push_back(number);
        doc.pages.push_back(page);
    }
    return doc;
}

// The file as it was made while the whole of it was drawn in memory and
// mended there.
QByteArray drawnInMemory(const PageDocument& doc, const PdfInfo& info)
{
    QBuffer drawn;
    drawn.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&drawn);
        writer.setResolution(1440);
        writer.setCreator(QStringLiteral("Tickvale"));
        writer.setTitle(info.title);
        writer.setDocumentXmpMetadata(xmpMetadata(info));
        applyPageLayout(writer, doc);
        if (!drawDocument(writer, doc))
            return {};
    }
    return withReadableText(drawn.data(), info);
}

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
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

    // A long document drawn to disk and mended in pieces reads back as the
    // one drawn and mended in memory did, and its cross-reference table
    // holds for a checker that does not rebuild it.
    void manyPagesOnDiskReadAsInMemory()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QSKIP("pdftotext (poppler-utils) and qpdf are needed");
        PdfInfo info;
        info.title = QStringLiteral("Calls");
        info.author = QStringLiteral("Ελένη");
        info.subject = QStringLiteral("Activity report");
        info.language = QStringLiteral("en-US");
        const PageDocument doc = manyPages(400);
        QTemporaryDir dir;
        const QString streamed = dir.filePath(QStringLiteral("streamed.pdf"));
        const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
        QCOMPARE(writePdf(doc, streamed, info), QString());
        {
            QFile f(reference);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray bytes = drawnInMemory(doc, info);
            QVERIFY(!bytes.isEmpty());
            QCOMPARE(f.write(bytes), bytes.size());
        }
        // Only the file beside it is left: the drawn one is gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        const Run text = run(QStringLiteral("pdftotext"), {streamed, QStringLiteral("-")});
        QCOMPARE(text.code, 0);
        QCOMPARE(text.err, QString()); // no table it had to rebuild
        QCOMPARE(text.out, run(QStringLiteral("pdftotext"), {reference, QStringLiteral("-")}).out);
        const QStringList pages = text.out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 400);
        QVERIFY(pages.back().contains(QStringLiteral("Page: 400")));
        QVERIFY(pages.back().contains(QStringLiteral("山田")));
        QVERIFY(pages.back().contains(QStringLiteral("file")));

        const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), streamed});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
        QVERIFY2(!check.out.contains(QStringLiteral("WARNING")), qPrintable(check.out));
        const Run meta = run(QStringLiteral("pdfinfo"), {streamed});
        QVERIFY(meta.out.contains(QRegularExpression(QStringLiteral("Author: +Ελένη"))));
        QVERIFY(meta.out.contains(QRegularExpression(QStringLiteral("Subject: +Activity report"))));
        QVERIFY(meta.out.contains(QRegularExpression(QStringLiteral("Pages: +400"))));
    }

    // A folder that cannot be written to is named, and nothing is left.
    void unwritableFolderIsNamed()
    {
        const QString path = QStringLiteral("/proc/no-such-folder/t.pdf");
        const QString problem = writePdf(manyPages(2), path, {});
        QVERIFY(problem.startsWith(QStringLiteral("Cannot write /proc/no-such-folder/t.pdf")));
        QVERIFY(!QFile::exists(path));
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
