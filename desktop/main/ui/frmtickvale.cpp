#include "main/ui/frmtickvale.h"

#include "callimport/frmimportcalls.h"
#include "calls/timing.h"
#include "dialogs/dialogs.h"
#include "exchange/import.h"
#include "exchange/outgoing/exporttask.h"
#include "lists/purgecommand.h"
#include "main/timegrid/timegrid.h"
#include "main/ui/activitylisting.h"
#include "main/ui/activitypanel.h"
#include "main/ui/callentry.h"
#include "main/ui/criteriapanel.h"
#include "main/ui/dateboxes.h"
#include "main/ui/defaultsopener.h"
#include "main/ui/deferredlist.h"
#include "main/ui/entryarea.h"
#include "main/ui/frmabout.h"
#include "main/ui/graphwindow.h"
#include "main/ui/recordbuttons.h"
#include "main/ui/recordnavigator.h"
#include "main/ui/reportedcommand.h"
#include "main/ui/reportopener.h"
#include "main/ui/selection.h"
#include "main/ui/settingscontroller.h"
#include "main/ui/settingspanel.h"
#include "main/ui/spreadsheetexport.h"
#include "main/ui/wallpaperhost.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/dialect.h"
#include "store/fieldvalues.h"
#include "store/recordsetmodel.h"
#include "store/storeaddress.h"
#include "ui/accessnames.h"
#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/readablecolour.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTime>
#include <array>

namespace tv::ui
{

namespace
{

const QString kEventsSource =
    QStringLiteral("select * from events order by datecomplete,timestart");

QString caption()
{
    return QStringLiteral("Darezo Tickvale - DeskTop Module  Ver: ") + programVersion();
}

} // namespace

frmTickvale::frmTickvale(const ProgramPaths& paths, QWidget* parent)
    : QMainWindow(parent), m_paths(paths)
{
    setObjectName(QStringLiteral("frmTickvale"));
    // The window waits a few seconds for another program's lock on a store,
    // for a shared store's server and for any one statement, then says so,
    // rather than freezing for the store command's 600 s.
    store::setLockWaitLimit(kLockWaitMs);
    setWindowTitle(QStringLiteral("Darezo Tickvale - DeskTop Module"));

    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("frmTickvaleSurface"));
    m_surface->setMinimumSize(twips::toPixels(kDesignWidth, this) - 30,
                              twips::toPixels(kDesignHeight, this) - 60);
    setCentralWidget(m_surface);
    resize(twips::toPixels(kDesignWidth, this), twips::toPixels(kDesignHeight, this));

    auto* timeGrid = new timegrid::TimeGrid(m_surface);
    m_entry = new EntryArea(m_surface, timeGrid);
    m_criteria = new CriteriaPanel(m_surface);
    setArialFont(addLabel(m_surface, QStringLiteral("lblCriteria"), -1,
                          QStringLiteral("Selection Critieria"), 6360, 5880),
                 8.25, true);
    m_activity = new ActivityPanel(m_surface);
    m_settings = new SettingsPanel(m_surface);

    m_events = new store::DataSource(QStringLiteral("Events"), this);
    m_datReqBy = new store::DataSource(QStringLiteral("DatReqBy"), this);
    m_dtaActions = new store::DataSource(QStringLiteral("dtaActions"), this);
    m_dtaQuickNotes = new store::DataSource(QStringLiteral("dtaQuickNotes"), this);
    m_dtaUserID = new store::DataSource(QStringLiteral("dtaUserID"), this);
    m_ceImport = new store::DataSource(QStringLiteral("CEImport"), this);
    // Reads the sources make by themselves (the last call, rows the listing
    // scrolls to) fail through the window's one error path.
    for (store::DataSource* source :
         {m_events, m_datReqBy, m_dtaActions, m_dtaQuickNotes, m_dtaUserID, m_ceImport})
        connect(source, &store::DataSource::readFailed, this, &reportFailure);
    m_entry->navigator()->setSource(m_events);
    m_entry->navigator()->setGuard([this] { return mayReplaceFields(); });
    connect(m_entry->navigator(), &RecordNavigator::arrived, this, &frmTickvale::showCurrentCall);
    // The status line says what each command did; its accessible name changes
    // with it, so a screen reader says it too.
    m_status = new QLabel(statusBar());
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(false);

    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    m_reports = new ReportOpener(*this);
    m_handheldDefaults = new DefaultsOpener(*this);
    buildMenus();
    m_callEntry = new CallEntry(*this, timeGrid);
    m_buttons = new RecordButtons(*this);
    m_wallpaper = new WallpaperHost(this);
    m_settingsController = new SettingsController(*this);
    m_listing = new ActivityListing(*this);
    // Print follows the order the listing shows, a column head's sort included.
    m_listing->setPrintCommand([this] { m_reports->subPrintReport(m_listing->sortedLines()); });
    m_listing->setExportTaskCommand([this] {
        const bool typed = fieldsChanged();
        exchange::outgoing::subExportTicket(*m_events, m_ceImport->databasePath());
        // The gaps the export filled are stored with the call: the fields show
        // it as stored, nothing typed.
        if (!typed)
            markShown();
        m_ceImport->requery();
    });
    m_listing->setSendTasksCommand([this] {
        exchange::outgoing::subSendCallsToPocketPC(
            {m_settings->txtDesktopLocation()->text(), m_settings->txtDeviceLocation()->text()},
            m_ceImport->databasePath());
    });
    m_listing->setSpreadsheetCommand([this] {
        saveSelectionAsSpreadsheet(*m_events, m_entry->lblUser1()->text(),
                                   m_entry->lblUser2()->text());
    });
    m_dateBoxes = new DateBoxes(*this);

    connect(m_entry->cboQuickNote(), &QComboBox::editTextChanged, this,
            [this] { copyListText(m_entry->cboQuickNote(), logic::FieldNotes); });
    connect(m_entry->cboQuickNote(), &QComboBox::activated, this,
            [this] { copyListText(m_entry->cboQuickNote(), logic::FieldNotes); });
    connect(m_entry->cboReqBy(), &QComboBox::editTextChanged, this,
            [this] { copyListText(m_entry->cboReqBy(), logic::FieldReqBy); });
    connect(m_entry->cboReqBy(), &QComboBox::activated, this,
            [this] { copyListText(m_entry->cboReqBy(), logic::FieldReqBy); });
    m_entry->cboQuickNote()->installEventFilter(this);
    m_entry->cboReqBy()->installEventFilter(this);
    m_reqByList = new DeferredList(m_entry->cboReqBy());
    // The listing lies over the navigator's place: while it shows, the
    // navigator sits on it, below its grid, so Last stays at hand (Tab
    // keeps to the listing's own controls, as over everything it covers).
    m_navigatorHome = m_entry->navigator()->y();
    m_activity->installEventFilter(this);
    // Screen readers name each control after the label beside it.
    ui::tieLabels(this);
}

frmTickvale::~frmTickvale()
{
    // Tearing down the widgets moves the focus out of a list, which then
    // says it was chosen: nothing of that may reach a window half gone.
    for (QComboBox* list : {m_entry->cboQuickNote(), m_entry->cboReqBy()}) {
        list->disconnect(this);
        list->removeEventFilter(this);
    }
    m_activity->removeEventFilter(this);
    // The controllers filter events of the window's controls; they go first,
    // so the focus changes of tearing down the widgets never reach them.
    delete m_dateBoxes;
    delete m_listing;
    delete m_settingsController;
    delete m_callEntry;
    delete m_buttons;
}

void frmTickvale::buildMenus()
{
    m_menus = buildMainMenus(menuBar(), this);
    // Exit ends the program at once, but never over a call typed and not
    // stored: the same question as closing the window comes first.
    connect(m_menus.mnuExit, &QAction::triggered, this, [this] {
        if (mayReplaceFields())
            QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
    });
    connect(m_menus.mnuHelpFile, &QAction::triggered, this, &frmTickvale::openHelpFile);
    connect(m_menus.mnuImportData, &QAction::triggered, this, [this] {
        exchange::importFromHandheld({m_settings->txtDesktopLocation()->text(),
                                      m_settings->txtDeviceLocation()->text(),
                                      m_settings->txtUser()->text(), m_paths.storePath()});
    });
    connect(m_menus.mnuPurge, &QAction::triggered, this,
            [this] { lists::purgeOldEvents(m_paths.storePath()); });
    // The imported calls show as Refresh shows the selection.
    connect(m_menus.mnuImportCalls, &QAction::triggered, this, [this] {
        callimport::openImportCalls(this, m_paths.storePath(), m_settings->txtUser()->text(),
                                    [this] { m_buttons->click(0); });
    });
    connect(m_menus.mnuAbout, &QAction::triggered, this, &frmTickvale::showAbout);
    connect(m_menus.mnuReports, &QAction::triggered, m_reports, &ReportOpener::show);
    connect(m_menus.mnuCrpt, &QAction::triggered, this, [this] { showGraphWindow(*this); });
    connect(m_menus.mnuPocketPCDefaults, &QAction::triggered, m_handheldDefaults,
            &DefaultsOpener::show);
}

void frmTickvale::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    setWindowTitle(caption());
    // Which store the calls go to shows at all times, at the right of the
    // menu bar: the file, or the team's database and its server.
    // It never takes room from the menus (a menu pushed into the bar's
    // overflow button is out of the keyboard's reach): a long path is
    // shortened in its middle, and the tooltip gives it whole.
    auto* storeLine = new QLabel(menuBar());
    const QString storeText =
        QStringLiteral("Store: %1").arg(store::storeDescription(m_paths.storePath()));
    storeLine->setText(storeLine->fontMetrics().elidedText(storeText, Qt::ElideMiddle,
                                                           twips::toPixels(3600, this)));
    storeLine->setAccessibleName(storeText);
    storeLine->setObjectName(QStringLiteral("lblStore"));
    storeLine->setToolTip(store::displayLocation(m_paths.storePath()));
    storeLine->setContentsMargins(0, 0, 8, 0);
    // As tall as a menu's title, its text centred as theirs: the bar places
    // a corner widget at its top, at the height the widget asks for.
    if (!menuBar()->actions().isEmpty())
        storeLine->setFixedHeight(menuBar()->actionGeometry(menuBar()->actions().first()).height());
    storeLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    menuBar()->setCornerWidget(storeLine, Qt::TopRightCorner);
    subSetFilePaths();
    sizePanelsToScreen();
    for (QWidget* target : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_settings),
                            static_cast<QWidget*>(m_activity), static_cast<QWidget*>(m_criteria)})
        m_wallpaper->paint(target);
    keepLabelsReadable();
    subFillQuickNotes();
    subFillActions();
    subFillReqBy();
    m_entry->calendar()->setSelectedDate(store::now().date());
    m_callEntry->subFillGrdTime();
    subReadFileLocations();
    // The window opens with the focus where the new entry puts it: a field
    // given the focus by the window itself would start a blank row on an
    // empty selection before anyone typed.
    m_entry->cboReqBy()->setFocus(Qt::OtherFocusReason);
    if (!isVisible())
        showMaximizedOnScreen(this);
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        m_entry->setText(i, QString());
    m_entry->lblUser1()->setText(m_dtaUserID->field(QStringLiteral("UserField1Desc")).toString());
    m_entry->lblUser2()->setText(m_dtaUserID->field(QStringLiteral("UserField2Desc")).toString());
    m_criteria->txtUserName2()->setText(strCurrentUser());
    const QString today = store::programDate(store::now().date());
    m_criteria->fromDate()->setText(today);
    m_criteria->toDate()->setText(today);
    m_buttons->copyCriteriaPanel();
    subApplyCriteria(*this, this);
    // The day's first call is someone's call: the window starts on a fresh
    // entry, with no call's values and no call's key in its fields.
    showNoCall();
    store::FileLocations l = locations();
    store::fillEmptyLocations(l, m_paths.withSeparator());
    m_settings->txtDesktopLocation()->setText(l.desktop);
    m_settings->txtDeviceLocation()->setText(l.device);
}

void frmTickvale::subSetFilePaths()
{
    const QString store = m_paths.storePath();
    m_events->setDatabasePath(store);
    m_events->setRecordSource(kEventsSource);
    m_events->open();
    bindEntryFields();
    if (!m_events->isEmpty())
        m_events->moveLast();
    // The lists in the order of the locale's collation, letter case ignored.
    const store::Dialect& dialect = store::dialectFor(store);
    m_datReqBy->setDatabasePath(store);
    m_datReqBy->setRecordSource(QStringLiteral("select * from Requester order by %1")
                                    .arg(dialect.displayOrder(QStringLiteral("requester"))));
    m_dtaActions->setDatabasePath(store);
    m_dtaActions->setRecordSource(
        QStringLiteral("select task,defaulthourly from TaskID order by %1")
            .arg(dialect.displayOrder(QStringLiteral("task"))));
    m_dtaQuickNotes->setDatabasePath(store);
    m_dtaQuickNotes->setRecordSource(QStringLiteral("select * from quicknotes order by %1")
                                         .arg(dialect.displayOrder(QStringLiteral("quicknote"))));
    // The profile is this desktop's own, read and saved in its data folder
    // even when the calls live on a shared store.
    m_dtaUserID->setDatabasePath(m_paths.profilePath());
    m_dtaUserID->setRecordSource(QStringLiteral("UserID"));
    m_dtaUserID->open();
    if (m_dtaUserID->recordCount() > 0)
        m_dtaUserID->moveFirst();
    m_settingsController->showProfile();
    m_ceImport->setDatabasePath(m_paths.outgoingPath());
    m_ceImport->setRecordSource(kEventsSource);
    m_ceImport->open();
    if (m_ceImport->recordCount() > 0)
        m_ceImport->moveFirst();
}

void frmTickvale::bindEntryFields()
{
    auto* model = static_cast<store::RecordSetModel*>(m_events->model());
    const int dateColumn = m_events->fieldIndex(QStringLiteral("DateComplete"));
    const int hourly = m_events->fieldIndex(QStringLiteral("Hourly"));
    const int charge = m_events->fieldIndex(QStringLiteral("Charge"));
    model->setFormatter([=](int column, const QVariant& v) -> QVariant {
        if (v.isNull())
            return QString();
        if (column == dateColumn) {
            const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
            // As the window writes today's date and a date picked: one form.
            return d.isValid() ? store::programDate(d) : v.toString();
        }
        // As the window writes them when it computes them: the rate as its
        // shortest decimal (1500, not 1,500), the charge as ###.00.
        if (column == hourly)
            return logic::rateText(v.toDouble());
        if (column == charge)
            return logic::formatCharge(v.toDouble());
        return v.toString();
    });
    m_mapper->setModel(model);
    m_mapper->clearMapping();
    for (int i = 0; i < EntryArea::kFieldCount; ++i) {
        QWidget* w = m_entry->field(i);
        const int column = m_events->fieldIndex(w->property("DataField").toString());
        if (column >= 0)
            m_mapper->addMapping(w, column,
                                 i == logic::FieldNotes ? QByteArrayLiteral("plainText")
                                                        : QByteArrayLiteral("text"));
    }
    connect(m_events, &store::DataSource::currentChanged, m_mapper,
            &QDataWidgetMapper::setCurrentIndex, Qt::UniqueConnection);
    connect(m_events, &store::DataSource::currentChanged, this, &frmTickvale::showListsOfCall,
            Qt::UniqueConnection);
    connect(m_events, &store::DataSource::currentChanged, this, &frmTickvale::emptyWithoutACall,
            Qt::UniqueConnection);
    connect(m_events, &store::DataSource::currentChanged, this, &frmTickvale::callShown,
            Qt::UniqueConnection);
}

void frmTickvale::sizePanelsToScreen()
{
    const QSize screen = twips::screenSize(this);
    twips::setLeft(m_activity, 0);
    twips::setWidth(m_activity, screen.width());
    QWidget* grid = m_activity->grid();
    twips::setWidth(grid, twips::fromPixels(m_activity->width(), this) - 200);
    twips::setTop(m_activity, 3000);
    twips::setHeight(m_activity, screen.height() - 4000);
    twips::setWidth(m_settings, screen.width());
    twips::setHeight(grid, twips::fromPixels(m_activity->height(), this) -
                               twips::fromPixels(grid->y(), this) - 200 - kNavigatorRoom);
    placeNavigator();
}

void frmTickvale::applyResize(int w, int h)
{
    twips::setWidth(m_entry->grdTime(), w - 50);
    twips::setWidth(m_activity, w - 100);
    QWidget* grid = m_activity->grid();
    twips::setWidth(grid, twips::fromPixels(m_activity->width(), this) - 350);
    twips::setTop(m_activity, 3000);
    twips::setHeight(m_activity, h - 4000);
    twips::setWidth(m_settings, w);
    twips::setHeight(grid, twips::fromPixels(m_activity->height(), this) -
                               twips::fromPixels(grid->y(), this) - 200 - kNavigatorRoom);
    placeNavigator();
    if (QWidget* editor = findControl(m_settings, QStringLiteral("grdDefaults2")))
        twips::setWidth(editor, w - twips::fromPixels(editor->x(), this) - 200);
}

void frmTickvale::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_loaded)
        keepLabelsReadable();
}

void frmTickvale::keepLabelsReadable()
{
    for (QWidget* target : {m_surface, static_cast<QWidget*>(m_settings),
                            static_cast<QWidget*>(m_activity), static_cast<QWidget*>(m_criteria)})
        ui::keepLabelsReadable(target);
    keepWeekendsReadable(m_entry->calendar());
}

void frmTickvale::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const QSize outer = frameGeometry().size();
    applyResize(twips::fromPixels(outer.width(), this), twips::fromPixels(outer.height(), this));
}

namespace
{

// The rows of a list's data source in the query's order, read once, front to
// back: reading it page by page would sort it again for every page, which a
// contacts import makes thousands of.
QVector<QVariantList> listRows(store::DataSource* source)
{
    QVector<QVariantList> rows;
    source->openScanning(source->recordSource(), [&](const QVariantList& row) { rows << row; });
    return rows;
}

// Rebuilds a list from its data source in the query's order. With `rates`,
// each item keeps the row's second column (the task's default hourly rate).
void fillList(QComboBox* list, store::DataSource* source, const QString& column, bool rates)
{
    const QSignalBlocker block(list);
    const QString text = list->currentText();
    list->clear();
    const QVector<QVariantList> rows = listRows(source);
    const int textColumn = source->fieldIndex(column);
    const int rateColumn = source->fieldIndex(QStringLiteral("defaulthourly"));
    QStringList texts;
    texts.reserve(rows.size());
    for (const QVariantList& row : rows)
        texts << row.value(textColumn).toString();
    list->addItems(texts);
    if (rates)
        for (int i = 0; i < rows.size(); ++i)
            list->setItemData(i, rows.at(i).value(rateColumn).toDouble());
    // The typed text stays; nothing is chosen until the user chooses.
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

} // namespace

void frmTickvale::subFillQuickNotes()
{
    fillList(m_entry->cboQuickNote(), m_dtaQuickNotes, QStringLiteral("quicknote"), false);
}

void frmTickvale::subFillActions()
{
    fillList(m_entry->cboAction(), m_dtaActions, QStringLiteral("task"), true);
}

void frmTickvale::subFillReqBy()
{
    // Read when first looked at: a contacts import's thousands of requesters
    // would otherwise be sorted at every start and every Save.
    m_reqByList->setReader(
        [source = m_datReqBy] {
            const QVector<QVariantList> rows = listRows(source);
            const int column = source->fieldIndex(QStringLiteral("requester"));
            QStringList texts;
            texts.reserve(rows.size());
            for (const QVariantList& row : rows)
                texts << row.value(column).toString();
            return texts;
        },
        [source = m_datReqBy](std::exception_ptr error) { source->reportReadFailure(error); });
}

void frmTickvale::readReqBy()
{
    m_reqByList->read();
}

void frmTickvale::chooseInList(QComboBox* list, const QString& text)
{
    if (list == m_entry->cboReqBy())
        m_reqByList->choose(text);
    else
        list->setCurrentIndex(list->findText(text));
}

double frmTickvale::dblHourly(int position) const
{
    return m_entry->cboAction()->itemData(position).toDouble();
}

void frmTickvale::showListsOfCall(int row)
{
    // The Task and Req By fields lie under their lists; moving to another call
    // shows its task and requester in the lists without changing the call.
    if (row < 0)
        return;
    for (const auto& [list, field] : {std::pair{m_entry->cboAction(), logic::FieldTask},
                                      std::pair{m_entry->cboReqBy(), logic::FieldReqBy}}) {
        const QSignalBlocker block(list);
        chooseInList(list, m_entry->text(field));
        list->setEditText(m_entry->text(field));
    }
}

void frmTickvale::showFieldsInLists()
{
    for (const auto& [list, field] : {std::pair{m_entry->cboAction(), logic::FieldTask},
                                      std::pair{m_entry->cboReqBy(), logic::FieldReqBy},
                                      std::pair{m_entry->cboQuickNote(), logic::FieldNotes}}) {
        if (list->currentText() == m_entry->text(field))
            continue;
        const QSignalBlocker block(list);
        chooseInList(list, m_entry->text(field));
        list->setEditText(m_entry->text(field));
    }
}

void frmTickvale::emptyWithoutACall(int row)
{
    // A selection without rows leaves no call in the fields: the key of the
    // call shown before would send a later Update to a call outside it.
    if (row >= 0)
        return;
    for (int i = 0; i < EntryArea::kFieldCount; ++i)
        m_entry->setText(i, QString());
    // The lists over the task and requester fields show them: left with the
    // call shown before, leaving the list would copy its text back.
    for (QComboBox* list : {m_entry->cboAction(), m_entry->cboReqBy()}) {
        const QSignalBlocker block(list);
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
    m_reqByList->chooseNone();
}

void frmTickvale::callShown(int row)
{
    // A blank row added for a new entry is no call either.
    m_noCall = row < 0 || m_events->isAdded(row);
    if (row >= 0 && !m_noCall)
        m_entry->navigator()->setDetached(false);
    markShown();
}

void frmTickvale::keepTyped(const logic::EntryFields& typed, bool noCall)
{
    // Compared with the call now under the navigator, they count as typed.
    m_entry->setTexts(typed);
    showFieldsInLists();
    m_noCall = noCall;
    m_entry->navigator()->setDetached(noCall);
}

void frmTickvale::markShown()
{
    m_shown = m_entry->texts();
}

bool frmTickvale::fieldsChanged() const
{
    return m_entry->texts() != m_shown;
}

void frmTickvale::showNoCall()
{
    emptyWithoutACall(-1);
    QComboBox* notes = m_entry->cboQuickNote();
    const QSignalBlocker block(notes);
    notes->setCurrentIndex(-1);
    notes->setEditText(QString());
    m_noCall = true;
    m_entry->navigator()->setDetached(true);
    markShown();
}

void frmTickvale::showCurrentCall()
{
    if (!m_events->hasCurrent())
        return;
    const int row = m_events->position();
    m_mapper->setCurrentIndex(row);
    showListsOfCall(row);
    callShown(row);
}

bool frmTickvale::mayReplaceFields()
{
    if (!fieldsChanged())
        return true;
    const QString key = m_entry->text(logic::FieldUniqueID).trimmed();
    const QString what =
        key.isEmpty()
            ? QStringLiteral("The new call in the fields is not stored.\n\nYes stores it "
                             "(Insert), No discards what was typed, Cancel goes back to it.")
            : QStringLiteral("The changes to call %1 are not stored.\n\nYes stores them "
                             "(Update), No discards them, Cancel goes back to them.")
                  .arg(key);
    switch (dialogs().ask(what, QStringLiteral("Tickvale"), Dialogs::Buttons::YesNoCancel)) {
    case Dialogs::Answer::Yes:
        return m_buttons->storeTyped();
    case Dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

void frmTickvale::showStatus(const QString& text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text.isEmpty() ? QStringLiteral("Status") : text);
}

QString frmTickvale::status() const
{
    return m_status->text();
}

void frmTickvale::closeEvent(QCloseEvent* event)
{
    if (!mayReplaceFields()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void frmTickvale::copyListText(QComboBox* list, int field)
{
    m_entry->setText(field, list->currentText());
}

void frmTickvale::placeNavigator()
{
    QWidget* navigator = m_entry->navigator();
    if (m_activity->isVisibleTo(m_surface)) {
        const QRect grid = m_activity->grid()->geometry().translated(m_activity->pos());
        navigator->move(navigator->x(), grid.bottom() + 1 + twips::toPixels(kNavigatorGap, this));
        if (!m_placingNavigator) {
            m_placingNavigator = true;
            navigator->raise();
            m_placingNavigator = false;
        }
    } else {
        navigator->move(navigator->x(), m_navigatorHome);
    }
}

bool frmTickvale::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_activity) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange: // raised when opened: the navigator goes on top again
            placeNavigator();
            break;
        default:
            break;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    auto* list = qobject_cast<QComboBox*>(watched);
    if (list && event->type() == QEvent::FocusIn) {
        EntryArea::noteFocusIn(list);
    } else if (list && event->type() == QEvent::FocusOut && EntryArea::changedSinceFocusIn(list)) {
        if (list == m_entry->cboQuickNote())
            copyListText(list, logic::FieldNotes);
        else if (list == m_entry->cboReqBy())
            copyListText(list, logic::FieldReqBy);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmTickvale::addBlankRow()
{
    const logic::EntryFields texts = m_entry->texts();
    // The blank row is no call: what was shown and typed stays so.
    const logic::EntryFields shown = m_shown;
    const bool noCall = m_noCall;
    m_events->addNew();
    m_entry->setTexts(texts);
    m_shown = shown;
    m_noCall = noCall;
    m_entry->navigator()->setDetached(noCall);
    // The lists showed the blank row's empty task and requester; they show
    // again what was typed into them, which their fields hold.
    showListsOfCall(m_events->position());
}

void frmTickvale::fillNewEntry(NewEntryFill fill)
{
    strCurrentUser() = m_dtaUserID->field(QStringLiteral("UserID")).toString();
    const QString values[3] = {strCurrentUser(), store::programDate(store::now().date()),
                               store::programTime(store::now().time())};
    const int fields[3] = {logic::FieldUserID, logic::FieldDateComplete, logic::FieldTimeStart};
    for (int k = 0; k < 3; ++k)
        if (fill == NewEntryFill::All || m_entry->text(fields[k]).isEmpty())
            m_entry->setText(fields[k], values[k]);
}

void frmTickvale::subStartNewEntry()
{
    fillNewEntry(NewEntryFill::All);
    // Field 11 lies hidden under the Req By list, so the list takes the focus.
    m_entry->cboReqBy()->setFocus(Qt::OtherFocusReason);
    // What the list shows is selected, so typing a requester replaces it.
    m_entry->cboReqBy()->lineEdit()->selectAll();
    markShown();
}

store::FileLocations frmTickvale::locations() const
{
    return {m_settings->txtDesktopLocation()->text(), m_settings->txtDeviceLocation()->text()};
}

void frmTickvale::subReadFileLocations()
{
    const QString problem = store::settingsFileProblem(m_paths.settingsPath());
    if (!problem.isEmpty())
        dialogs().inform(problem, QString(), Dialogs::Icon::Warning);
    const store::FileLocations l =
        store::readFileLocations(m_paths.settingsPath(), m_paths.withSeparator());
    m_settings->txtDesktopLocation()->setText(l.desktop);
    m_settings->txtDeviceLocation()->setText(l.device);
}

void frmTickvale::subWriteFileLocations()
{
    store::writeFileLocations(m_paths.settingsPath(), locations());
}

void frmTickvale::showAbout()
{
    // One About window: asking again brings it to the front.
    frmAbout* about = findChild<frmAbout*>(QString(), Qt::FindDirectChildrenOnly);
    if (!about)
        about = new frmAbout(m_wallpaper, this);
    about->show();
    about->raise();
    about->activateWindow();
}

void frmTickvale::openHelpFile()
{
    const QString help = helpFilePath();
    if (QFileInfo::exists(help) && openWithDesktop(help))
        return;
    dialogs().inform(QStringLiteral("The help file \"%1\" could not be opened.\n\nCheck that "
                                    "Tickvale is installed completely and that a web browser is "
                                    "set as the desktop's viewer for HTML files.")
                         .arg(QDir::toNativeSeparators(help)),
                     QString(), Dialogs::Icon::Warning);
}

bool frmTickvale::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!m_activity->isVisible() || !from || from->window() != this)
        return QMainWindow::focusNextPrevChild(next);
    const QRect covered(m_activity->mapTo(this, QPoint(0, 0)), m_activity->size());
    for (QWidget* w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from)
            return false;
        const bool beneath =
            !m_activity->isAncestorOf(w) && covered.contains(w->mapTo(this, w->rect().center()));
        if (w->window() == this && !beneath && takesTabFocus(w, from)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

} // namespace tv::ui
