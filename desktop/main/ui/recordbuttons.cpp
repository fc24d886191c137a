#include "main/ui/recordbuttons.h"

#include "calls/recordcommands.h"
#include "dialogs/dialogs.h"
#include "main/ui/activitypanel.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmtickvale.h"
#include "main/ui/reportedcommand.h"
#include "main/ui/selection.h"
#include "store/datasource.h"
#include "store/schema.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace tv::ui
{

namespace
{

logic::EntryFields readFields(const EntryArea* e)
{
    logic::EntryFields f;
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        f[i] = e->text(i);
    return f;
}

void writeFields(EntryArea* e, const logic::EntryFields& f)
{
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        if (e->text(i) != f[i])
            e->setText(i, f[i]);
}

} // namespace

RecordButtons::RecordButtons(frmTickvale& window) : QObject(&window), m_window(window)
{
    connect(window.criteria()->refreshButton(), &QPushButton::clicked, this, [this] { click(0); });
    for (int i = 1; i <= 4; ++i)
        connect(window.entry()->cmdBtr(i), &QPushButton::clicked, this, [this, i] { click(i); });
    // A selection read again knows every call as it is now.
    connect(window.events(), &store::DataSource::reset, this, [this] { m_written.clear(); });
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
            subDeleteEventRecord();
            break;
        default:
            break;
        }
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
    copyCriteriaPanel();
    subApplyCriteria(m_window, &m_window);
}

void RecordButtons::clear()
{
    if (m_window.events()->isEmpty())
        m_window.addBlankRow();
    logic::EntryFields f = readFields(m_window.entry());
    logic::clearEntry(f);
    writeFields(m_window.entry(), f);
    // The lists were left showing the last call's task, requester and note
    // while their fields were emptied; the next Insert would have stored
    // empty texts under names still shown.
    m_window.showFieldsInLists();
    m_window.subStartNewEntry();
}

void RecordButtons::insert()
{
    logic::EntryFields f = readFields(m_window.entry());
    logic::insertCall(m_window.paths().storePath(), f);
    logic::prepareNextCall(f);
    writeFields(m_window.entry(), f);
    m_window.showFieldsInLists();
}

void RecordButtons::update()
{
    const logic::EntryFields f = readFields(m_window.entry());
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
    logic::updateCall(m_window.paths().storePath(), f, QLocale(), asRead);
    if (keyed)
        m_written.insert(id, logic::callValues(f));
}

void RecordButtons::subDeleteEventRecord()
{
    const qint64 id = m_window.events()->field(QStringLiteral("UniqueID")).toLongLong();
    logic::deleteCall(m_window.paths().storePath(), id);
    subApplyCriteria(m_window, &m_window);
}

} // namespace tv::ui
