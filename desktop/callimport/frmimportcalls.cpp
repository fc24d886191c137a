/*
 * Lets the user choose a call file, previews the calls in it that are new, and stores them once
 * confirmed. openImportCalls reads and parses the file and gets a preview outcome from storeCalls;
 * the dialog takes over the parsed calls and hands those same calls to storeCalls again when
 * Import is pressed. The file is thus read once, and a later change to it has no effect on the
 * import. The number reported at the end comes from the second storeCalls, not from the preview.
 * Store errors in either step end in a message.
 */
#include "callimport/frmimportcalls.h"

#include "dialogs/dialogs.h"
#include "store/storeerror.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tv::callimport
{

namespace
{

const QString kTitle = QStringLiteral("Import Calls");

// The preview's columns: a header and the value's place among the twelve.
const struct {
    const char* header;
    // An index into a call's values, or -1 for the line in the file, which is not one of them.
    // Values 7, 8 and 10 have no column.
    int value;
} kColumns[] = {{"Line", -1}, {"Date", 2},   {"Start", 3}, {"Stop", 4},  {"Minutes", 5},
                {"Task", 1},  {"Req By", 9}, {"User", 0},  {"Notes", 6}, {"Charge", 11}};

} // namespace

// Takes over the calls, so the body reads m_calls, the parameter having been moved from. The
// preview is needed only while the window is built.
frmImportCalls::frmImportCalls(const QString& storePath, const QString& fileName,
                               callfiles::FileCalls calls, const callfiles::ImportOutcome& preview,
                               QWidget* parent)
    : QDialog(parent), m_storePath(storePath), m_calls(std::move(calls))
{
    setObjectName(QStringLiteral("frmImportCalls"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(QStringLiteral("File: %1").arg(fileName), this);
    file->setObjectName(QStringLiteral("lblFile"));
    layout->addWidget(file);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdPreview"));
    m_grid->setAccessibleName(QStringLiteral("Calls to import"));
    m_grid->setTabKeyNavigation(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnCount(int(std::size(kColumns)));
    QStringList headers;
    for (const auto& c : kColumns)
        headers << QLatin1String(c.header);
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->verticalHeader()->hide();
    // The first calls that would come in, in the file's order.
    int row = 0;
    // i walks the file and row counts the calls shown, so they drift apart at each call left out:
    // with isNew {true, false, true}, rows 0 and 1 show calls 0 and 2.
    for (std::size_t i = 0; i < m_calls.calls.size() && row < kPreviewRows; ++i) {
        // A call past the end of isNew counts as new, which also keeps the index in range.
        if (i < preview.isNew.size() && !preview.isNew[i])
            continue;
        const callfiles::FileCall& call = m_calls.calls[i];
        m_grid->insertRow(row);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const int v = kColumns[c].value;
            // Line breaks become spaces so that notes of several lines fit one grid row.
            const QString text =
                v < 0 ? QString::number(call.line)
                      : call.values.at(v).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
            m_grid->setItem(row, c, new QTableWidgetItem(text));
        }
        ++row;
    }
    m_grid->resizeColumnsToContents();
    layout->addWidget(m_grid);

    // The counts are for the whole file, while the grid stops at kPreviewRows. With 12 new and 3
    // known calls and no open interval it reads "12 calls will be imported. 3 were imported before
    // and are left out."
    QString count = QStringLiteral("%1 calls will be imported.").arg(preview.added);
    if (preview.importedBefore > 0)
        count += QStringLiteral(" %1 were imported before and are left out.")
                     .arg(preview.importedBefore);
    if (m_calls.openIntervals > 0)
        count +=
            QStringLiteral(" %1 intervals still running are left out.").arg(m_calls.openIntervals);
    m_count = new QLabel(count, this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    layout->addWidget(m_count);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_import = new QPushButton(QStringLiteral("&Import"), this);
    m_import->setObjectName(QStringLiteral("cmdImport"));
    m_import->setDefault(true);
    m_import->setEnabled(preview.added > 0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(m_import);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    resize(900, 420);

    connect(m_import, &QPushButton::clicked, this, &frmImportCalls::importCalls);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmImportCalls::importCalls()
{
    try {
        // Comes before accept(): if it throws, the window stays open and imported is not emitted,
        // so the user can try again or cancel.
        const callfiles::ImportOutcome done = callfiles::storeCalls(m_storePath, m_calls.calls);
        accept();
        dialogs().inform(QStringLiteral("%1 calls imported.").arg(done.added), kTitle,
                         Dialogs::Icon::Information);
        Q_EMIT imported(done.added);
    } catch (const store::StoreError& e) {
        dialogs().inform(e.description() + QStringLiteral(" Nothing was imported."), kTitle,
                         Dialogs::Icon::Warning);
    }
}

// Returns null if no file was chosen or an error was reported, otherwise the window, already open.
// It deletes itself when closed, so the caller must neither delete it nor keep the pointer beyond
// that.
frmImportCalls* openImportCalls(QWidget* parent, const QString& storePath, const QString& user,
                                const std::function<void()>& afterImport)
{
    const std::optional<QString> path = dialogs().file(
        {kTitle, {}, {}, QStringLiteral("Call files (*.csv *.json);;All files (*)"), false});
    if (!path)
        return nullptr;
    try {
        QFile file(*path);
        // Thrown as a StoreError so that the one handler below reports an unreadable file just as
        // it does a store failure.
        if (!file.open(QIODevice::ReadOnly))
            throw store::StoreError(
                QStringLiteral("Cannot read \"%1\": %2.").arg(*path, file.errorString()));
        const QByteArray text = file.readAll();
        callfiles::ImportRules rules;
        rules.user = user;
        rules.taskRate = callfiles::taskRates(storePath);
        // The format is judged from the content alone; the file's extension plays no part.
        callfiles::FileCalls calls =
            callfiles::readCalls(text, callfiles::detectFormat(text), rules);
        const callfiles::ImportOutcome preview =
            callfiles::storeCalls(storePath, calls.calls, true);
        auto* window = new frmImportCalls(storePath, *path, std::move(calls), preview, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The lambda holds its own copy of afterImport, because open() returns at once and the
        // caller's function may be gone by the time Import is pressed.
        QObject::connect(window, &frmImportCalls::imported, window,
                         [afterImport](qint64) { afterImport(); });
        window->open();
        return window;
    } catch (const store::StoreError& e) {
        dialogs().inform(e.description() + QStringLiteral(" Nothing was imported."), kTitle,
                         Dialogs::Icon::Warning);
    }
    return nullptr;
}

} // namespace tv::callimport
