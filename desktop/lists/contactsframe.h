#pragma once

#include <QGroupBox>

class QListWidget;
class QPushButton;

namespace tv::store
{
class DataSource;
}

namespace tv::lists
{

// The frame `fraContacts` ("Import Contacts") of the settings panel: loads a
// text file of names into a preview list and writes the list into
// `Requester` through the panel's data source DatReqBy.
class ContactsFrame : public QGroupBox
{
    Q_OBJECT

public:
    // Frame geometry inside the panel, in twips.
    static constexpr int kLeft = 120;
    static constexpr int kTop = 2160;
    static constexpr int kWidth = 1695;
    static constexpr int kHeight = 2775;

    ContactsFrame(QWidget* panel, store::DataSource* reqBy);

    // "Instructions"
    void showInstructions();
    // "Load Contacts": fills the preview list from a file the user chooses.
    // A cancelled dialog changes nothing; a file that cannot be read is
    // reported and the list keeps its items.
    void subImportContacts();
    // "Write to File"
    void writeToFile();

    QListWidget* lstNewContacts() const { return m_list; }
    QPushButton* cmdImportHelp() const { return m_help; }
    QPushButton* cmdImportContacts() const { return m_import; }
    QPushButton* cmdWriteContactsToFile() const { return m_write; }

Q_SIGNALS:
    // The requesters were written and DatReqBy opened again.
    void contactsWritten();

private:
    store::DataSource* m_reqBy;
    QPushButton* m_help;
    QPushButton* m_import;
    QListWidget* m_list;
    QPushButton* m_write;
    bool m_writing = false;
};

} // namespace tv::lists
