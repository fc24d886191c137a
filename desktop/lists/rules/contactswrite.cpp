#include "lists/rules/contactswrite.h"

#include "dialogs/dialogs.h"
#include "lists/rules/listmessages.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <optional>

namespace tv::lists
{

namespace
{

// How long the writing goes on before repaints get their turn.
constexpr int kEventSliceMs = 50;

// Saves go into one transaction between two turns of the event loop, so
// thousands of names cost a handful of disk syncs. No transaction is left
// open while events run: another command started meanwhile never waits on it.
class Batch
{
public:
    explicit Batch(store::DataSource& s) : m_source(s) { m_source.beginBatch(); }
    ~Batch()
    {
        try {
            m_source.endBatch();
        } catch (const store::StoreError&) {
            // Already failing; closing the record set commits what it can.
        }
    }
    void letEventsRun()
    {
        m_source.endBatch();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_source.beginBatch();
    }
    void end() { m_source.endBatch(); }

private:
    store::DataSource& m_source;
};

} // namespace

ContactsWriteResult writeContacts(store::DataSource& source, const QStringList& names)
{
    ContactsWriteResult result;
    std::optional<WaitCursor> wait;
    wait.emplace();
    if (!source.isOpen())
        source.open();
    bool prompts = true;
    {
        Batch batch(source);
        QElapsedTimer slice;
        slice.start();
        for (const QString& name : names) {
            try {
                source.addNew();
                source.setField(source.fieldNames().value(0),
                                name.isNull() ? QStringLiteral("") : name);
                source.update();
                ++result.added;
            } catch (const store::StoreError& e) {
                ++result.failed;
                if (dynamic_cast<const store::StoreBusyError*>(&e) ||
                    dynamic_cast<const store::ConnectionLostError*>(&e)) {
                    // The shared store did not answer or went away: each
                    // further name would wait as long again. The unsaved
                    // record goes without a read; those saved stay.
                    source.cancelUpdate();
                    throw store::StoreError(
                        QStringLiteral("%1 \"%2\" and the names after it were not added.")
                            .arg(e.description(), name));
                }
                // Reading the record set again drops the half-made record.
                source.requery();
                if (prompts) {
                    wait.reset();
                    const Dialogs::Answer a =
                        dialogs().ask(insertErrorText(name, e.description()), kErrorTitle,
                                      Dialogs::Buttons::YesNoCancel, Dialogs::Icon::None);
                    wait.emplace();
                    if (a == Dialogs::Answer::Cancel) {
                        result.cancelled = true;
                        return result;
                    }
                    if (a == Dialogs::Answer::No)
                        prompts = false;
                }
            }
            if (slice.elapsed() >= kEventSliceMs) {
                batch.letEventsRun();
                slice.restart();
            }
        }
        batch.end();
    }
    QCoreApplication::processEvents();
    source.close();
    source.open();
    return result;
}

} // namespace tv::lists
