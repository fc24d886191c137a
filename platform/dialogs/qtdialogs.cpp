#include "dialogs/dialogs.h"
#include "dialogs/installeddialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>

namespace tv
{

int titleBarWidth(const QString& title, const QFont& font)
{
    // Title bars draw their text bold, beside an icon and three buttons
    // (minimize, maximize, close), each about as wide as the bar is high.
    QFont bold(font);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int bar = metrics.height() + 16;
    return metrics.horizontalAdvance(title) + 4 * bar + 2 * metrics.height();
}

namespace
{

// A box sizes itself to its text and buttons; a short text left a long title
// cut short ("Tick... plete") or not shown at all. A spacer across the box's
// grid keeps it at least as wide as its title bar needs.
void widenToTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width =
        titleBarWidth(box.windowTitle(), box.font()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

Dialogs::Answer QtDialogs::message(const Message& m)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(titleOrApp(m.title));
    box.setText(m.text);
    switch (m.icon) {
    case Icon::None:
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (m.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (m.harmlessDefault) {
        QMessageBox::StandardButton harmless =
            box.button(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
        if (box.button(harmless))
            box.setDefaultButton(harmless);
    }
    widenToTitle(box);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title,
                                        const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, titleOrApp(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

namespace
{

// The dialog reads a folder that is not there as a file name to fill in (a
// missing ~/Documents offered "Documents" to save as): it starts in the
// nearest folder above that is.
QString existingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        if (up == path)
            return QString();
        path = up;
    }
    return path;
}

} // namespace

std::optional<QString> QtDialogs::file(const FileRequest& r)
{
    QString start = existingFolder(r.folder);
    if (!r.fileName.isEmpty())
        start = start.isEmpty() ? r.fileName : start + QLatin1Char('/') + r.fileName;
    const QString path =
        r.save ? QFileDialog::getSaveFileName(m_parent, titleOrApp(r.title), start, r.filter)
               : QFileDialog::getOpenFileName(m_parent, titleOrApp(r.title), start, r.filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// A program with windows: its boxes are Qt's.
Dialogs& dialogs()
{
    static QtDialogs real;
    Dialogs* installed = installedDialogs();
    return installed ? *installed : real;
}

namespace
{

// The command line runs the same commands without a window: no pointer to set.
bool hasPointer()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

WaitCursor::WaitCursor()
{
    if (hasPointer())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (hasPointer())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tv
