#include "main/ui/selection.h"

#include "calls/criteria.h"
#include "main/ui/activitylisting.h"
#include "main/ui/activitypanel.h"
#include "main/ui/frmtickvale.h"
#include "store/datasource.h"
#include "ui/controls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace tv::ui
{

namespace
{

QString text(const QWidget* window, const QString& name, int index = -1)
{
    return control<QLineEdit>(window, name, index)->text();
}

// Ticked or greyed both count as ticked.
bool ticked(const QWidget* window, const QString& name)
{
    return control<QCheckBox>(window, name)->checkState() != Qt::Unchecked;
}

logic::Criteria readCriteria(const QWidget* window)
{
    logic::Criteria c;
    c.allDates = ticked(window, QStringLiteral("chkAllDates"));
    c.fromDate = text(window, QStringLiteral("txtActivityDate"), 0);
    c.toDate = text(window, QStringLiteral("txtActivityDate"), 1);
    c.userName = text(window, QStringLiteral("txtUserName"));
    // The task, requester and user field controls are looked up just for the report window; for
    // another window those criteria keep their defaults.
    c.reportWindow = window->objectName() == QLatin1String("frmPrint");
    if (c.reportWindow) {
        c.taskAll = ticked(window, QStringLiteral("chkTaskAll"));
        c.task = text(window, QStringLiteral("txtAction"));
        c.reqByAll = ticked(window, QStringLiteral("chkReqByAll"));
        c.reqBy = text(window, QStringLiteral("txtReqBy"));
        c.user1All = ticked(window, QStringLiteral("chkUserField1All"));
        c.user1 = text(window, QStringLiteral("txtUser1"));
        c.user2All = ticked(window, QStringLiteral("chkUserField2All"));
        c.user2 = text(window, QStringLiteral("txtUser2"));
    }
    return c;
}

} // namespace

void subApplyCriteria(frmTickvale& main, QWidget* window)
{
    QTableView* grid = main.activity()->grid();
    const bool shown = grid->isVisibleTo(main.activity());
    grid->hide();
    store::DataSource* events = main.events();
    logic::SelectionQuery query;
    bool forReport = false;
    try {
        logic::Criteria criteria = readCriteria(window);
        forReport = criteria.reportWindow;
        if (!criteria.userName.isEmpty())
            criteria.userSpellings = events->storedSpellings(criteria.userName);
        else
            criteria.userIndexInDisplayOrder = events->userIndexInDisplayOrder();
        query =
            logic::buildSelection(criteria, QLocale(), store::dialectFor(events->databasePath()));
    } catch (...) {
        grid->setVisible(shown);
        throw;
    }
    grid->setVisible(shown);
    events->setRecordSource(query.sql, query.values,
                            query.sortedByNoIndex ? store::DataSource::Reading::SortedOnce
                                                  : store::DataSource::Reading::Paged);
    events->requery();
    // The listing's scroll bar and Ctrl+End cover the whole selection of a
    // store file: its count is known at once (one count, served by an
    // index), and the rows are read where the view looks. A report reads its
    // rows as it lays its pages out. The team store's listing reads on as it
    // scrolls, a page a round trip, until Ctrl+End or Last counts it.
    if (!forReport && !store::dialectFor(events->databasePath()).isServer())
        events->recordCount();
    main.activityListing()->fitColumns();
    QCoreApplication::processEvents();
}

} // namespace tv::ui
