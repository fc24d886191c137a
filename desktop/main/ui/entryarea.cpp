#include "main/ui/entryarea.h"

#include "main/ui/recordnavigator.h"
#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/twips.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace tv::ui
{

namespace
{

struct FieldLayout {
    const char* column;
    const char* label; // empty: labelled elsewhere
    int left, top, width, height;
};

// txtTickvale(0) .. txtTickvale(12)
const FieldLayout kFields[EntryArea::kFieldCount] = {
    {"UserID", "User Name:", 1080, 240, 2175, 285},
    {"Task", "", 1080, 4065, 3135, 300},
    {"DateComplete", "Date:", 1080, 840, 1335, 285},
    {"TimeStart", "Start Time:", 1080, 1440, 1095, 285},
    {"TimeStop", "Stop Time:", 1080, 2040, 1095, 285},
    {"TotalMinutes", "", 2760, 2040, 855, 285},
    {"Notes", "Notes:", 1080, 4800, 4935, 765},
    {"UserField2", "", 4200, 5640, 1815, 285},
    {"UserField1", "", 1080, 5640, 1815, 285},
    {"Hourly", "Hourly $:", 5400, 4080, 1095, 285},
    {"Charge", "Charge $:", 7440, 4080, 1095, 285},
    {"ReqBy", "", 1080, 3615, 3135, 300},
    {"UniqueID", "", 120, 0, 615, 285},
};

QComboBox* addList(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* c = new QComboBox(parent);
    setControlName(c, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no completer fills in the rest of an item
    // ("Carl" is not "Carl Jensen"), and Enter does not swap the text for an
    // item that differs in letter case ("Ann" is not "ann"). An item is taken
    // only when picked from the list.
    c->setCompleter(nullptr);
    c->setDuplicatesEnabled(true);
    c->setMaxVisibleItems(20);
    twips::place(c, left, top, width, height);
    return c;
}

void labelLeftOf(QWidget* surface, const QString& text, int fieldLeft, int top)
{
    // As wide as the margin left of the first column: a label reaching back to
    // the left edge would lie over the fields to its left and take their clicks.
    constexpr int kWidth = 1020;
    auto* l = addLabel(surface, QStringLiteral("lblField"), -1, text, fieldLeft - 60 - kWidth, top,
                       kWidth, 285);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->lower();
}

} // namespace

EntryArea::EntryArea(QWidget* surface, QWidget* timeGrid) : QObject(surface), m_timeGrid(timeGrid)
{
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldLayout& f = kFields[i];
        QWidget* w = nullptr;
        if (i == logic::FieldNotes) {
            auto* notes = new QPlainTextEdit(surface);
            notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            notes->setTabChangesFocus(true);
            w = notes;
        } else {
            w = new QLineEdit(surface);
        }
        setControlName(w, QStringLiteral("txtTickvale"), i);
        w->setProperty("DataField", QString::fromLatin1(f.column));
        twips::place(w, f.left, f.top, f.width, f.height);
        if (*f.label)
            labelLeftOf(surface, QString::fromUtf8(f.label), f.left, f.top);
        m_fields[i] = w;
    }
    m_fields[logic::FieldUniqueID]->hide();

    auto* minutes = addLabel(surface, QStringLiteral("lblMinutes"), -1, QStringLiteral("Minutes"),
                             2760, 1800, 855, 240);
    minutes->setAlignment(Qt::AlignCenter);
    labelLeftOf(surface, QStringLiteral("Req By:"), 1080, 3615);
    labelLeftOf(surface, QStringLiteral("Task:"), 1080, 4065);
    labelLeftOf(surface, QStringLiteral("Quick Notes"), 1080, 4455);

    // The lists lie over the Task and Req By fields and hide them.
    m_reqBy = addList(surface, QStringLiteral("cboReqBy"), 1080, 3600, 3375, 315);
    m_action = addList(surface, QStringLiteral("cboAction"), 1080, 4050, 3375, 315);
    m_quickNote = addList(surface, QStringLiteral("cboQuickNote"), 1080, 4440, 4935, 315);
    m_fields[logic::FieldTask]->lower();
    m_fields[logic::FieldReqBy]->lower();
    // Hidden under their lists, the two fields are reached through the lists.
    m_fields[logic::FieldTask]->setFocusPolicy(Qt::NoFocus);
    m_fields[logic::FieldReqBy]->setFocusPolicy(Qt::NoFocus);
    m_fields[logic::FieldTask]->setAccessibleName(QStringLiteral("Task"));
    m_fields[logic::FieldReqBy]->setAccessibleName(QStringLiteral("Req By"));

    const struct {
        int top;
        QStyle::StandardPixmap icon;
        const char* tip;
    } timers[2] = {{1320, QStyle::SP_MediaPlay, "Start the timer"},
                   {1920, QStyle::SP_MediaStop, "Stop the timer"}};
    for (int i = 0; i < 2; ++i) {
        auto* b = addButton(surface, QStringLiteral("cmdStartTimer"), i, QString(), 2160,
                            timers[i].top, 495, 495);
        b->setIcon(surface->style()->standardIcon(timers[i].icon));
        b->setIconSize(QSize(twips::toPixels(300, b), twips::toPixels(300, b)));
        b->setToolTip(QString::fromUtf8(timers[i].tip));
        m_timer[i] = b;
    }

    m_calendar = new QCalendarWidget(surface);
    setControlName(m_calendar, QStringLiteral("Calendar1"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    twips::place(m_calendar, 3960, 0, 3700, 2900);

    setControlName(m_timeGrid, QStringLiteral("grdTime"));
    m_timeGrid->setAccessibleName(QStringLiteral("Ten-minute cells"));
    twips::place(m_timeGrid, 0, 3000, 6495, 495);

    m_lblUser1 = addLabel(surface, QStringLiteral("lblUser1"), -1, QStringLiteral("UserField1"), 0,
                          5640, 1020, 285);
    m_lblUser2 = addLabel(surface, QStringLiteral("lblUser2"), -1, QStringLiteral("UserField2"),
                          2880, 5640, 1260, 285);
    // Profile captions can be longer than the designed labels; they grow leftwards.
    m_lblUser1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblUser2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const char* captions[4] = {"&Clear", "&Insert", "&Update", "&Delete"};
    for (int i = 0; i < 4; ++i) {
        auto* b = addButton(surface, QStringLiteral("cmdBtr"), i + 1,
                            QString::fromUtf8(captions[i]), i * 1000, 6120, 855, 375);
        setArialFont(b, 9.75, true);
        m_buttons[i] = b;
    }

    m_navigator = new RecordNavigator(QStringLiteral("Events"), surface);
    setControlName(m_navigator, QStringLiteral("Events"));
    twips::place(m_navigator, 840, 6600, 3015, 375);

    setTabOrder();
}

void EntryArea::setTabOrder()
{
    // The calendar and the time grid are for the mouse: a day or cells picked
    // with the keys change no field, so Tab passes them by, and Tab in the grid
    // leaves it rather than walking its 145 cells.
    for (QWidget* w : m_calendar->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus)
            w->setFocusPolicy(Qt::ClickFocus);
    m_timeGrid->setFocusPolicy(Qt::ClickFocus);
    if (auto* grid = qobject_cast<QAbstractItemView*>(m_timeGrid))
        grid->setTabKeyNavigation(false);
    // Tab follows a call as it is written down: who and when, the timer beside
    // its time, the minutes, then requester, task, rate and charge, the notes,
    // the user fields, the record buttons and the navigator.
    QWidget* const order[] = {m_fields[logic::FieldUserID],
                              m_fields[logic::FieldDateComplete],
                              m_fields[logic::FieldTimeStart],
                              m_timer[0],
                              m_fields[logic::FieldTimeStop],
                              m_timer[1],
                              m_fields[logic::FieldTotalMinutes],
                              m_reqBy,
                              m_action,
                              m_fields[logic::FieldHourly],
                              m_fields[logic::FieldCharge],
                              m_quickNote,
                              m_fields[logic::FieldNotes],
                              m_fields[logic::FieldUserField1],
                              m_fields[logic::FieldUserField2],
                              m_buttons[0],
                              m_buttons[1],
                              m_buttons[2],
                              m_buttons[3],
                              m_navigator};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void EntryArea::noteFocusIn(QComboBox* list)
{
    list->setProperty("textAtFocusIn", list->currentText());
}

bool EntryArea::changedSinceFocusIn(const QComboBox* list)
{
    const QVariant before = list->property("textAtFocusIn");
    return !before.isValid() || before.toString() != list->currentText();
}

QString EntryArea::text(int index) const
{
    QWidget* w = m_fields.at(index);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return static_cast<QPlainTextEdit*>(w)->toPlainText();
}

void EntryArea::setText(int index, const QString& text)
{
    if (this->text(index) == text)
        return;
    QWidget* w = m_fields.at(index);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else
        static_cast<QPlainTextEdit*>(w)->setPlainText(text);
}

logic::EntryFields EntryArea::texts() const
{
    logic::EntryFields f;
    for (int i = 0; i < kFieldCount; ++i)
        f[i] = text(i);
    return f;
}

void EntryArea::setTexts(const logic::EntryFields& texts)
{
    for (int i = 0; i < kFieldCount; ++i)
        setText(i, texts[i]);
}

} // namespace tv::ui
