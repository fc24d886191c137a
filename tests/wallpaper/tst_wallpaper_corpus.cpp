// Metafiles that drawing programs wrote, from SVG drawings that ship with Debian packages
// (corpus/README.md says which and how): each is painted centred by vorn-container, as a person
// sees it, and compared with its SVG source drawn by QtSvg at the same place, or with the
// office suite's own PNG of a drawing it was given as an OpenDocument file. The figure is the
// share of the picture's pixels within a colour tolerance of the source's; each file has its
// own threshold, since fonts and antialiasing differ between the two drawings.
#include "tests/support/testrun.h"
#include "wallpaper/metafile.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace
{

const QString kCorpus = QStringLiteral(VORN_CORPUS);
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTwipsPerPixel = 15; // the container's screenshot screen is 96 dpi
constexpr int kTolerance = 64;     // per channel, for antialiased edges and hinting

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// vorn-container's screenshot of a picture, centred in 800 x 600 pixels.
QImage shoot(const QString& picture, const QString& out, QString* failure)
{
    QProcess container;
    container.start(tv::test::builtFile("vorn-container"),
                    {"--picture", picture, "--size",
                     QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "--center", "--screenshot",
                     out});
    if (!container.waitForFinished(120000)) {
        tv::test::killIfRunning(container);
        *failure = "vorn-container did not finish";
        return {};
    }
    if (container.exitCode() != 0) {
        *failure = QString::fromLocal8Bit(container.readAllStandardError());
        return {};
    }
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

// Where the control centres a picture: in twips, the difference rounded and halved toward 0,
// 1 when negative.
int centred(int target, double picture)
{
    const double twips = float(picture * kTwipsPerPixel);
    int offset = int(std::nearbyint(target * kTwipsPerPixel - twips)) / 2;
    if (offset < 0)
        offset = 1;
    return offset / kTwipsPerPixel;
}

bool close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

} // namespace

class TstWallpaperCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnLikeItsSource_data();
    void drawnLikeItsSource();

private:
    QTemporaryDir m_dir;
    QRgb m_background = 0;
};

void TstWallpaperCorpus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The window's own background, where a picture draws nothing: a transparent picture shows it.
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString png = m_dir.filePath("clear.png");
    QVERIFY(clear.save(png));
    QString failure;
    const QImage shot = shoot(png, m_dir.filePath("clear-shot.png"), &failure);
    QVERIFY2(!shot.isNull(), qPrintable(failure));
    m_background = shot.pixel(0, 0);
}

void TstWallpaperCorpus::drawnLikeItsSource_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("threshold");

    // Thresholds sit a little under what the player draws now. Where QtSvg itself draws the
    // source wrongly (flowed text as black blocks in i18n and flow-go, the icon's gradients
    // dark), or the office suite places the drawing on its page differently (its tiger), the
    // figure is low for any player, and the row guards against the drawing getting worse and
    // against the file being refused. Every Inkscape WMF was refused before its size field
    // was no longer trusted; the Inkscape EMF tiger, gradient and gvim and the office suite's
    // tiger are drawn with paths.
    const auto row = [](const char* file, const char* source, double threshold) {
        QTest::newRow(file) << QString::fromLatin1(file) << QString::fromLatin1(source)
                            << threshold;
    };
    row("inkscape/tiger.emf", "svg/tiger.svg", 0.80);
    row("inkscape/tiger.wmf", "svg/tiger.svg", 0.95);
    row("inkscape/gradient.emf", "svg/gradient.svg", 0.38);
    row("inkscape/gradient.wmf", "svg/gradient.svg", 0.38);
    row("inkscape/glass.emf", "svg/glass.svg", 0.50);
    row("inkscape/glass.wmf", "svg/glass.svg", 0.03);
    row("inkscape/i18n.emf", "svg/i18n.svg", 0.00);
    row("inkscape/i18n.wmf", "svg/i18n.svg", 0.00);
    row("inkscape/inkscape-icon.emf", "svg/inkscape-icon.svg", 0.01);
    row("inkscape/inkscape-icon.wmf", "svg/inkscape-icon.svg", 0.05);
    row("inkscape/gvim.emf", "svg/gvim.svg", 0.83);
    row("inkscape/gvim.wmf", "svg/gvim.svg", 0.97);
    row("inkscape/flow-go.emf", "svg/flow-go.svg", 0.01);
    row("inkscape/flow-go.wmf", "svg/flow-go.svg", 0.02);
    row("libreoffice/tiger.emf", "svg/tiger.svg", 0.31);
    row("libreoffice/glass.emf", "svg/glass.svg", 0.10);
    row("libreoffice/gvim.emf", "svg/gvim.svg", 0.44);
    row("libreoffice/gvim.wmf", "svg/gvim.svg", 0.40);
    row("libreoffice/i18n.emf", "svg/i18n.svg", 0.01);
    row("libreoffice/i18n.wmf", "svg/i18n.svg", 0.01);
    row("libreoffice/inkscape-icon.emf", "svg/inkscape-icon.svg", 0.37);
    row("libreoffice/flow-go.emf", "svg/flow-go.svg", 0.00);
    row("libreoffice/flow-go.wmf", "svg/flow-go.svg", 0.00);
    // The office suite's drawings of one record family each (odg/), against its own PNG of
    // the page. Its gradients are clipped to their shapes by XOR, black, XOR (clip: a fill in
    // an ellipse), over a transparent background; its half-transparent shapes are in EMF+
    // records only (and in the EMF the WMF carries in escapes), GDI's records draw them
    // opaque, as GDI does; its dashes are short solid lines, which it draws with lighter
    // antialiasing than the player.
    row("libreoffice/gradients.wmf", "odg/gradients.png", 0.95);
    row("libreoffice/gradients.emf", "odg/gradients.png", 0.95);
    row("libreoffice/transparency.wmf", "odg/transparency.png", 0.30);
    row("libreoffice/transparency.emf", "odg/transparency.png", 0.30);
    row("libreoffice/clip.wmf", "odg/clip.png", 0.80);
    row("libreoffice/clip.emf", "odg/clip.png", 0.80);
    row("libreoffice/dashes.wmf", "odg/dashes.png", 0.65);
    row("libreoffice/dashes.emf", "odg/dashes.png", 0.55);
    row("libreoffice/bitmaps.wmf", "odg/bitmaps.png", 0.88);
    row("libreoffice/bitmaps.emf", "odg/bitmaps.png", 0.88);
}

void TstWallpaperCorpus::drawnLikeItsSource()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(double, threshold);

    const QString path = kCorpus + "/" + file;
    const vorn::DrawnMetafile measured = vorn::drawMetafile(readAll(path), 96.0, {QSize(1, 1)});
    QVERIFY2(!measured.natural.isEmpty(), "the file is refused");
    const QSizeF size = measured.natural;

    QString failure;
    const QImage shot = shoot(path, m_dir.filePath("shot.png"), &failure);
    QVERIFY2(!shot.isNull(), qPrintable(failure));
    QCOMPARE(shot.size(), QSize(kWidth, kHeight));

    // The source at the same place and size, over the same background.
    QImage expected(kWidth, kHeight, QImage::Format_ARGB32);
    expected.fill(m_background);
    const QPointF at(centred(kWidth, size.width()), centred(kHeight, size.height()));
    if (source.endsWith(QLatin1String(".png"))) {
        // The office suite's own rendering of its page, scaled to the picture's size.
        const QImage page(kCorpus + "/" + source);
        QVERIFY(!page.isNull());
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(at, size), page);
    } else {
        QSvgRenderer svg(kCorpus + "/" + source);
        QVERIFY(svg.isValid());
        svg.setAspectRatioMode(Qt::KeepAspectRatio); // the page keeps the drawing's shape
        QPainter painter(&expected);
        svg.render(&painter, QRectF(at, size));
    }

    // Pixels that either drawing covers (that differ from the background), and of those the
    // share alike in both.
    const QRect picture = QRectF(at, size).toAlignedRect().intersected(shot.rect());
    qint64 drawn = 0;
    qint64 alike = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const QRgb actual = shot.pixel(x, y);
            const QRgb wanted = expected.pixel(x, y);
            if (close(actual, m_background) && close(wanted, m_background))
                continue;
            ++drawn;
            alike += close(actual, wanted);
        }
    QVERIFY(drawn > 0);
    const double share = double(alike) / double(drawn);
    qInfo("%s: %.3f of %lld drawn pixels alike (threshold %.3f)", qPrintable(file), share, drawn,
          threshold);
    if (qEnvironmentVariableIsSet("VORN_CORPUS_KEEP")) {
        const QString name = QString(file).replace(QLatin1Char('/'), QLatin1Char('-'));
        shot.save(m_dir.filePath(name + ".shot.png"));
        expected.save(m_dir.filePath(name + ".svg.png"));
        m_dir.setAutoRemove(false);
    }
    QVERIFY2(share >= threshold, qPrintable(QString::number(share, 'f', 3)));
}

QTEST_MAIN(TstWallpaperCorpus)
#include "tst_wallpaper_corpus.moc"
