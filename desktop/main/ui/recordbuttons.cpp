#include "main/ui/recordbuttons.h"

#include "calls/recordcommands.h"
#include "calls/valueerror.h"
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/reportedcommand.h"
#include "main/ui/selection.h"
#include "store/datasource.h"
#include "store/schema.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace tv::ui
{

namespace
{

logic::EntryFields readFields(const EntryArea* e)
{
    return e->texts();
}

void writeFields(EntryArea* e, const logic::EntryFields& f)
{
    e->setTexts(f);
}

} // namespace

RecordButtons::RecordButtons(frmTickvale& window) : QObject(&window), m_window(window)
{
    connect(window.criteria()->refreshButton(), &QPushButton::clicked, this, [this] { click(0); });
    for (int i = 1; i <= 4; ++i)
        connect(window.entry()->cmdBtr(i), &QPushButton::clicked, this, [this, i] { click(i); });
    // A selection read again knows every call as it is now.
    connect(window.events(), &store::DataSource::reset, this, [this] { m_written.clear(); });
    connect(window.menus().mnuUndo, &QAction::triggered, this, &RecordButtons::undo);
    connect(window.menus().mnuRedo, &QAction::triggered, this, &RecordButtons::redo);
    showHistoryState();
}

void RecordButtons::record(logic::CallChange change)
{
    m_history.record(std::move(change));
    showHistoryState();
}

void RecordButtons::showHistoryState()
{
    m_window.menus().mnuUndo->setEnabled(m_history.canUndo());
    m_window.menus().mnuRedo->setEnabled(m_history.canRedo());
}

void RecordButtons::undo()
{
    if (!m_history.canUndo())
        return;
    runReported([this] {
        const WaitCursor hourglass;
        const logic::CallChange c = m_history.undo(m_window.paths().storePath());
        const QString said = !c.before  ? QStringLiteral("Insert of call %1 undone.")
                             : !c.after ? QStringLiteral("Call %1 brought back.")
                                        : QStringLiteral("Update of call %1 undone.");
        afterHistoryStep(c, said.arg(c.id));
    });
    showHistoryState();
}

void RecordButtons::redo()
{
    if (!m_history.canRedo())
        return;
    runReported([this] {
        const WaitCursor hourglass;
        const logic::CallChange c = m_history.redo(m_window.paths().storePath());
        const QString said = !c.before  ? QStringLiteral("Call %1 stored again.")
                             : !c.after ? QStringLiteral("Call %1 deleted again.")
                                        : QStringLiteral("Update of call %1 made again.");
        afterHistoryStep(c, said.arg(c.id));
    });
    showHistoryState();
}

void RecordButtons::afterHistoryStep(const logic::CallChange& c, const QString& said)
{
    // The selection is read again and shows the call as the store now holds
    // it; a call gone leaves a fresh entry. What was typed and not stored is
    // not the person's to lose here.
    const logic::EntryFields typed = readFields(m_window.entry());
    const bool keep = m_window.fieldsChanged();
    const bool noCall = m_window.showsNoCall();
    subApplyCriteria(m_window, &m_window);
    if (keep) {
        m_window.keepTyped(typed, noCall);
    } else if (c.after || c.before) {
        store::DataSource* events = m_window.events();
        const QVector<QVariant> keys =
            events->columnValues(events->fieldIndex(QStringLiteral("UniqueID")));
        int at = -1;
        for (qsizetype i = 0; i < keys.size() && at < 0; ++i)
            if (keys[i].toLongLong() == c.id)
                at = int(i);
        if (at >= 0) {
            events->moveTo(at);
            m_window.showCurrentCall();
        } else {
            // A fresh entry, the focus left where the person pressed the key:
            // in a text box Ctrl+Z would be that box's own.
            m_window.showNoCall();
            m_window.fillNewEntry(frmTickvale::NewEntryFill::All);
            m_window.markShown();
        }
    }
    m_window.showStatus(said);
}

void RecordButtons::click(int index)
{
    subChangeDoubleQuoteToSingle();
    runReported([this, index] {
        // The hourglass while the command runs, gone before a message shows.
        const WaitCursor hourglass;
        switch (index) {
        case 0:
            refresh();
            break;
        case 1:
            clear();
            break;
        case 2:
            insert();
            break;
        case 3:
            update();
            break;
        case 4:
            // On a fresh entry the call under the navigator is not the one
            // shown (the listing's Delete takes the row chosen there).
            if (!m_window.events()->isEmpty() && m_window.showsNoCall())
                throw logic::ValueError(QStringLiteral(
                    "No call is shown to delete. Choose a call with the record navigator or "
                    "the activity listing first."));
            subDeleteEventRecord();
            break;
        default:
            break;
        }
    });
}

bool RecordButtons::storeTyped()
{
    subChangeDoubleQuoteToSingle();
    const bool keyed = !m_window.entry()->text(logic::FieldUniqueID).trimmed().isEmpty();
    return runReported([this, keyed] {
        const WaitCursor hourglass;
        if (keyed)
            update();
        else
            insert();
    });
}

void RecordButtons::subChangeDoubleQuoteToSingle()
{
    logic::EntryFields f = readFields(m_window.entry());
    logic::changeDoubleQuoteToSingle(f);
    writeFields(m_window.entry(), f);
}

void RecordButtons::copyCriteriaPanel()
{
    CriteriaPanel* c = m_window.criteria();
    ActivityPanel* a = m_window.activity();
    a->txtUserName()->setText(c->txtUserName2()->text());
    a->fromDate()->setText(c->fromDate()->text());
    a->toDate()->setText(c->toDate()->text());
    a->chkAllUsers()->setCheckState(c->chkAllUsers2()->checkState());
    a->chkAllDates()->setCheckState(c->chkAllDates2()->checkState());
}

void RecordButtons::refresh()
{
    if (!m_window.mayReplaceFields())
        return;
    copyCriteriaPanel();
    subApplyCriteria(m_window, &m_window);
}

void RecordButtons::clear()
{
    if (m_window.events()->isEmpty())
        m_window.addBlankRow();
    logic::EntryFields f = readFields(m_window.entry());
    logic::clearEntry(f);
    // A fresh entry holds no call's key: an Update after Clear would write
    // the new call over the call shown before.
    f[logic::FieldUniqueID].clear();
    writeFields(m_window.entry(), f);
    // The lists were left showing the last call's task, requester and note
    // while their fields were emptied; the next Insert would have stored
    // empty texts under names still shown.
    m_window.showFieldsInLists();
    m_window.subStartNewEntry();
    m_window.showStatus(QStringLiteral("Fields cleared for a new call."));
}

void RecordButtons::insert()
{
    logic::EntryFields f = readFields(m_window.entry());
    const qint64 id = logic::insertCall(m_window.paths().storePath(), f);
    record({id, std::nullopt, logic::callValues(f)});
    logic::prepareNextCall(f);
    // The next call is a new one: the key of the call shown before stays
    // out of it, or an Update would write the next call over that one.
    f[logic::FieldUniqueID].clear();
    writeFields(m_window.entry(), f);
    m_window.showFieldsInLists();
    m_window.markShown();
    m_window.showStatus(QStringLiteral("Call %1 stored.").arg(id));
}

void RecordButtons::update()
{
    const logic::EntryFields f = readFields(m_window.entry());
    if (f[logic::FieldUniqueID].trimmed().isEmpty())
        throw logic::ValueError(
            QStringLiteral("No call is in the fields to update. Choose a call with the record "
                           "navigator or the activity listing, or store a new call with Insert."));
    // The call as this window read it: the selection's row, or what this
    // window last wrote to it. Someone else's change since then is not
    // overwritten.
    QVariantList asRead;
    bool keyed = false;
    const qint64 id = f[logic::FieldUniqueID].trimmed().toLongLong(&keyed);
    store::DataSource* events = m_window.events();
    if (keyed && m_written.contains(id)) {
        asRead = m_written.value(id);
    } else if (keyed && events->hasCurrent() &&
               events->field(QStringLiteral("UniqueID")).toLongLong() == id) {
        for (const QString& column : store::eventColumns())
            asRead << events->field(column);
    }
    // The call as the store held it, for an undo to bring back exactly.
    const std::optional<QVariantList> before =
        keyed ? logic::readCall(m_window.paths().storePath(), id) : std::nullopt;
    const int changed = logic::updateCall(m_window.paths().storePath(), f, QLocale(), asRead);
    if (!keyed)
        return;
    const QVariantList written = logic::callValues(f);
    if (changed > 0 && before)
        record({id, before, written});
    showStored(id, changed > 0
                       ? QStringLiteral("Call %1 updated.").arg(id)
                       : QStringLiteral("No call %1 to update: nothing was written.").arg(id));
    m_written.insert(id, written);
}

void RecordButtons::showStored(qint64 id, const QString& typedStatus)
{
    // The selection's row of the call was read before the Update: read
    // again, moving away and back shows what the store holds, and a later
    // Update starts from it.
    const logic::EntryFields typed = readFields(m_window.entry());
    store::DataSource* events = m_window.events();
    events->requery();
    const QVector<QVariant> keys =
        events->columnValues(events->fieldIndex(QStringLiteral("UniqueID")));
    int at = -1;
    for (qsizetype i = 0; i < keys.size() && at < 0; ++i)
        if (keys[i].toLongLong() == id)
            at = int(i);
    if (at < 0) {
        // Out of the selection now (another day, say): no call of it is left
        // under the navigator for a Delete to take by mistake.
        m_window.showNoCall();
        m_window.showStatus(typedStatus + QStringLiteral(" It is outside the selection."));
        return;
    }
    events->moveTo(at);
    m_window.showCurrentCall();
    writeFields(m_window.entry(), typed);
    m_window.markShown();
    m_window.showStatus(typedStatus);
}

void RecordButtons::subDeleteEventRecord()
{
    const qint64 id = m_window.events()->field(QStringLiteral("UniqueID")).toLongLong();
    if (dialogs().ask(QStringLiteral("Delete call %1?").arg(id), QStringLiteral("Delete"),
                      Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    const std::optional<QVariantList> before = logic::readCall(m_window.paths().storePath(), id);
    if (logic::deleteCall(m_window.paths().storePath(), id) > 0 && before)
        record({id, before, std::nullopt});
    subApplyCriteria(m_window, &m_window);
    m_window.showStatus(QStringLiteral("Call %1 deleted. Ctrl+Z brings it back.").arg(id));
}

} // namespace tv::ui
