#include "dialogs.h"
#include "installeddialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tv
{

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

std::optional<QString> QtDialogs::file(const FileRequest& r)
{
    QString start = r.folder;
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
