#pragma once

#include "exchange/callfiles/callimport.h"
#include "exchange/callfiles/importstore.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tv::callimport
{

// "Import Calls": what a file would bring in, its first calls and their
// count, before anything is stored. Import stores them all or nothing and
// closes; Cancel stores nothing.
class frmImportCalls : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPreviewRows = 20;

    frmImportCalls(const QString& storePath, const QString& fileName, callfiles::FileCalls calls,
                   const callfiles::ImportOutcome& preview, QWidget* parent = nullptr);

    QTableWidget* grdPreview() const { return m_grid; }
    QLabel* lblCount() const { return m_count; }
    QPushButton* cmdImport() const { return m_import; }
    QPushButton* cmdCancel() const { return m_cancel; }

Q_SIGNALS:
    // The calls are stored: how many.
    void imported(qint64 added);

private:
    void importCalls();

    QString m_storePath;
    callfiles::FileCalls m_calls;
    QTableWidget* m_grid;
    QLabel* m_count;
    QPushButton* m_import;
    QPushButton* m_cancel;
};

// File > Import Calls: asks for the file, reads it and opens the preview
// over `parent` (not blocking); a file that does not read is said, with its
// line and field, and nothing opens. `user` is the calls' user where the file
// names none. `afterImport` runs once the calls are stored. Every failure is
// shown here. Returns the preview, or null.
frmImportCalls* openImportCalls(QWidget* parent, const QString& storePath, const QString& user,
                                const std::function<void()>& afterImport);

} // namespace tv::callimport
