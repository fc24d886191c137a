/*
 * Builds the control's two property pages and creates them by name for a host. The About page
 * carries a control of its own and runs LoadWallpaper on its picture box whenever it is painted.
 * The picture page edits a pending copy: browsing and clearing replace that copy, mark it changed
 * and emit changed(), and only ApplyChanges hands it to the control. Questions and messages go
 * through the control, so a host that redirects them there also redirects them for the picture
 * page.
 */
#include "wallpaper/property_pages.h"

#include "wallpaper/picture_box.h"
#include "wallpaper/vorn_tilo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vorn
{

namespace
{

// The pages are laid out in twips, at 15 a pixel (96 dpi).
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel by adding half a pixel first: 393 twips become (393 + 7) / 15 = 26
// pixels, and 6360 become 424.
int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

const QString kInstructions = QStringLiteral(
    "To add a background to your PROPERTIES page add a picture box and a Vorn_Tilo control.  "
    "Make picture box equal in size to your property page.  Send the following command in the "
    "PropertyPage_Paint() : Vorn_Tilo1.LoadWallpaper \"\",Picture1, Then place all your "
    "controls on top of the picturebox.");

// One line of text on the About page. The width and height are read only when autoSize is false,
// so the 915 x 285 given for the last label has no effect.
struct AboutLabel {
    int index;
    QString text;
    int x, y, width, height; // twips
    double points;
    bool autoSize; // sized to its text; else wrapped in its box
};

QList<AboutLabel> aboutLabels()
{
    return {
        {0, QStringLiteral("Vorn Software"), 240, 120, 0, 0, 12, true},
        {1, QStringLiteral("12 Harbour Lane"), 240, 393, 0, 0, 12, true},
        {2, QStringLiteral("Tilbury Wells TW4 9QA"), 240, 666, 0, 0, 12, true},
        {3, QStringLiteral("Telephone 555 0142"), 240, 939, 0, 0, 12, true},
        {4, QStringLiteral("support@vorn.example"), 240, 1212, 0, 0, 9.75, true},
        {5, QStringLiteral("Vorn_Tilo may be distributed freely with your programs."), 240, 1440, 0,
         0, 8.25, true},
        {6, kInstructions, 240, 2400, 5655, 1170, 8.25, false},
        {7, QString(), 240, 2100, 5730, 210, 8.25, true},
        {8, QStringLiteral("Ver 1.03"), 4980, 120, 915, 285, 12, true},
    };
}

const QString kBrowseFilter =
    QStringLiteral("Pictures (*.bmp *.gif *.jpg *.jpeg *.png *.wmf *.emf)");

} // namespace

PropertyPage1::PropertyPage1(const Vorn_TILO& described, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertyPage1"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kMaker));
    setFixedSize(px(6360), px(3900));

    // The page's own control keeps a 100 x 100 pixel GIF in its saved properties.
    m_wallpaper = new Vorn_TILO(this);
    m_wallpaper->setObjectName(QStringLiteral("Vorn_Tilo1"));
    // Comes before ReadProperties, which asks the control for shownPixels() and so already needs
    // the shared screen and units.
    described.shareHostWith(*m_wallpaper);
    // The bag holds nothing but the picture, so centring and both adjustments read as their
    // defaults and the page is tiled.
    m_wallpaper->ReadProperties(
        {{QStringLiteral("Picture"), encodePicture(Vorn_TILO::defaultPicture())}});

    m_picture1 = new PictureBox(QStringLiteral("Picture1"), this);
    m_picture1->setGeometry(0, 0, px(6375), px(3855));
    m_picture1->setAutoRedraw(true);

    // The labels are children of the picture box, not of the page, so they are painted over the
    // wallpaper and move with the box.
    for (const AboutLabel& line : aboutLabels()) {
        auto* label = new QLabel(line.text, m_picture1);
        label->setObjectName(QStringLiteral("Label1"));
        label->setProperty("Index", line.index);
        label->setAttribute(Qt::WA_TranslucentBackground); // the wallpaper shows through
        label->setTextFormat(Qt::PlainText);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(line.points);
        font.setBold(true);
        label->setFont(font);
        label->move(px(line.x), px(line.y));
        if (line.autoSize) {
            // The font is set before this, since the size of the text depends on it.
            label->adjustSize();
        } else {
            label->setWordWrap(true);
            label->resize(px(line.width), px(line.height));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }
}

void PropertyPage1::paintEvent(QPaintEvent*)
{
    // As the instructions say: wallpaper the picture box, with no application name, each time
    // the page is painted.
    if (m_painting)
        return;
    // A paint that arrives while LoadWallpaper is still running returns at once, so the wallpaper
    // is never started inside itself.
    m_painting = true;
    // An empty application name skips the search for a remembered picture, so the control's own
    // picture is used.
    m_wallpaper->LoadWallpaper(QString(), m_picture1);
    m_painting = false;
}

// Starts from a copy of the control's picture, so nothing done on the page reaches the control
// before ApplyChanges. The control is held by a QPointer, which turns null if the control is
// destroyed while the page is open.
StandardPicturePage::StandardPicturePage(Vorn_TILO& control, QWidget* parent)
    : QWidget(parent), m_control(&control), m_pending(control.m_picture)
{
    setObjectName(QStringLiteral("StandardPicture"));
    setWindowTitle(QStringLiteral("Picture"));

    auto* layout = new QGridLayout(this);
    auto* propertiesLabel = new QLabel(QStringLiteral("&Properties:"), this);
    auto* properties = new QListWidget(this);
    properties->setObjectName(QStringLiteral("lstProperties"));
    properties->addItem(QStringLiteral("Picture"));
    properties->setCurrentRow(0);
    propertiesLabel->setBuddy(properties);
    // A list reads no buddy for its name.
    properties->setAccessibleName(QStringLiteral("Properties"));
    auto* previewLabel = new QLabel(QStringLiteral("Preview:"), this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("picPreview"));
    m_preview->setFrameStyle(QFrame::Sunken | QFrame::StyledPanel);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(160, 120);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* clearButton = new QPushButton(QStringLiteral("&Clear"), this);
    clearButton->setObjectName(QStringLiteral("cmdClear"));

    layout->addWidget(propertiesLabel, 0, 0);
    layout->addWidget(properties, 1, 0, 3, 1);
    layout->addWidget(previewLabel, 0, 1);
    layout->addWidget(m_preview, 1, 1, 3, 1);
    layout->addWidget(browse, 1, 2);
    layout->addWidget(clearButton, 2, 2);
    // The empty last row takes the spare height, which keeps the two buttons together at the top.
    layout->setRowStretch(3, 1);

    connect(browse, &QPushButton::clicked, this, &StandardPicturePage::browse);
    connect(clearButton, &QPushButton::clicked, this, &StandardPicturePage::clear);
    showPreview();
}

// Asks again after each file that cannot be loaded, and ends only when a picture loads or the user
// cancels. A failed load leaves the pending picture and the changed flag as they were.
void StandardPicturePage::browse()
{
    if (!m_control)
        return;
    for (;;) {
        const Vorn_TILO::FileAnswer answer =
            m_control->askForFile(this, QStringLiteral("Select Picture"), m_folder, kBrowseFilter);
        if (!answer.chosen)
            return;
        // Kept before the file is loaded, so that after a refused file the next question starts in
        // the same folder.
        m_folder = QFileInfo(*answer.chosen).path();
        Picture loaded;
        QString reason;
        switch (loadPictureFile(*answer.chosen, &loaded, m_control->shownPixels(), &reason)) {
        case LoadFailure::None:
            m_pending = loaded;
            m_changed = true;
            showPreview();
            emit changed();
            return;
        case LoadFailure::InvalidPicture:
            m_control->showMessage(
                this, Vorn_TILO::withReason(QStringLiteral("Invalid picture"), reason));
            break;
        case LoadFailure::NotFound:
        case LoadFailure::Unreadable:
            m_control->showMessage(this, QStringLiteral("File not found or not readable: ") +
                                             QFileInfo(*answer.chosen).fileName());
            break;
        }
    }
}

// An empty picture counts as a change like any other: ApplyChanges then takes the control's
// picture away.
void StandardPicturePage::clear()
{
    m_pending = Picture{};
    m_changed = true;
    showPreview();
    emit changed();
}

void StandardPicturePage::showPreview()
{
    if (m_pending.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(QStringLiteral("(None)"));
        return;
    }
    // Measured from the minimum size, not the current one: 160 x 120 less 8 each way leaves 152 x
    // 112. A 304 x 112 picture is shrunk to 152 x 56; one that fits is shown unscaled.
    const QSize room = m_preview->minimumSize() - QSize(8, 8);
    const QPixmap& pixmap = m_pending.pixmap;
    m_preview->setPixmap(pixmap.width() > room.width() || pixmap.height() > room.height()
                             ? pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : pixmap);
}

void StandardPicturePage::ApplyChanges()
{
    if (!m_control || !m_changed)
        return;
    // assignPicture passes on the encoded bytes too, so the form can save the file's own format;
    // setPicture would drop them.
    m_control->assignPicture(m_pending);
    m_changed = false;
}

} // namespace vorn

// These names are the ones CreatePropertyPage compares with, so a page added here needs a branch
// there.
QStringList Vorn_TILO::PropertyPages() const
{
    return {QStringLiteral("StandardPicture"), QStringLiteral("PropertyPage1")};
}

// An unknown name gives null. The parent owns the new page; without a parent the caller must
// delete it.
QWidget* Vorn_TILO::CreatePropertyPage(const QString& name, QWidget* parent)
{
    if (name == QLatin1String("StandardPicture"))
        return new vorn::StandardPicturePage(*this, parent);
    if (name == QLatin1String("PropertyPage1"))
        return new vorn::PropertyPage1(*this, parent);
    return nullptr;
}
