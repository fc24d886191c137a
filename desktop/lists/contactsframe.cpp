/*
 * Builds the frame that imports contacts and runs its three buttons. Loading only fills the
 * preview list; the store is touched when the list is written, through the data source handed to
 * the constructor. The two steps share the list and a busy flag that keeps either from starting
 * during a write. Failures to read the file or write the store end in a message box.
 */
#include "lists/contactsframe.h"

#include "dialogs/dialogs.h"
#include "lists/panelcontrols.h"
#include "lists/rules/contactsfile.h"
#include "lists/rules/contactswrite.h"
#include "lists/rules/listmessages.h"
#include "store/datasource.h"
#include "store/storeerror.h"
#include "ui/controls.h"
#include "ui/twips.h"

#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace tv::lists
{

ContactsFrame::ContactsFrame(QWidget* panel, store::DataSource* reqBy)
    : QGroupBox(QStringLiteral("Import Contacts"), panel), m_reqBy(reqBy)
{
    ui::setControlName(this, QStringLiteral("fraContacts"));
    makeWhite(this);
    twips::place(this, kLeft, kTop, kWidth, kHeight);

    m_help = placeButton(this, QStringLiteral("cmdImportHelp"), QStringLiteral("Instructions"), 120,
                         360, 1455, 255);
    m_import = placeButton(this, QStringLiteral("cmdImportContacts"),
                           QStringLiteral("Load Contacts"), 120, 720, 1455, 255);
    m_list = new QListWidget(this);
    ui::setControlName(m_list, QStringLiteral("lstNewContacts"));
    m_list->setAccessibleName(QStringLiteral("New contacts"));
    twips::place(m_list, 120, 1080, 1455, 1230);
    m_list->setUniformItemSizes(true);
    m_write = placeButton(this, QStringLiteral("cmdWriteContactsToFile"),
                          QStringLiteral("Write to File"), 120, 2400, 1455, 255);
    for (QPushButton* b : {m_help, m_import, m_write})
        makeWhite(b);

    connect(m_help, &QPushButton::clicked, this, &ContactsFrame::showInstructions);
    connect(m_import, &QPushButton::clicked, this, &ContactsFrame::subImportContacts);
    connect(m_write, &QPushButton::clicked, this, &ContactsFrame::writeToFile);
}

void ContactsFrame::showInstructions()
{
    dialogs().message({kImportHelpText, kImportHelpTitle});
}

void ContactsFrame::subImportContacts()
{
    // A write may still be in progress further up the call stack; its list stays as it is until
    // that write ends.
    if (m_writing)
        return;
    Dialogs::FileRequest request;
    request.title = kImportFileTitle;
    const std::optional<QString> path = dialogs().file(request);
    if (!path || path->isEmpty())
        return;
    QStringList entries;
    try {
        // Read in full before the list is cleared, so a file that fails leaves the earlier preview
        // in place.
        entries = readContactsFile(*path);
    } catch (const ContactsFileError& e) {
        dialogs().message({QString::fromLocal8Bit(e.what()), kImportFileTitle});
        return;
    }
    m_list->clear();
    m_list->addItems(entries);
}

void ContactsFrame::writeToFile()
{
    // Without a data source the button does nothing.
    if (m_writing || !m_reqBy)
        return;
    // Reset on every way out, exceptions included. It still holds while contactsWritten is emitted
    // and while the error message shows, so a directly connected slot that calls subImportContacts
    // or writeToFile gets an immediate return.
    const QScopedValueRollback<bool> busy(m_writing, true);
    QStringList names;
    names.reserve(m_list->count());
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    try {
        const ContactsWriteResult r = writeContacts(*m_reqBy, names);
        // A cancelled write is neither an error nor a change, so listeners are not told.
        if (!r.cancelled)
            Q_EMIT contactsWritten();
    } catch (const store::StoreError& e) {
        dialogs().message({e.description(), kErrorTitle});
    }
}

} // namespace tv::lists
