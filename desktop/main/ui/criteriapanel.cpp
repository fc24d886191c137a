/*
 * Lays out the selection criteria of the main window: two check boxes on top, captions and text
 * boxes below them, and the Refresh button at the right. The constructor creates and places the
 * controls but connects no signals; other code reaches them through the accessors.
 */
#include "main/ui/criteriapanel.h"

#include "ui/controls.h"
#include "ui/formbuild.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tv::ui
{

CriteriaPanel::CriteriaPanel(QWidget* parent) : QFrame(parent)
{
    setControlName(this, QStringLiteral("picCriteria"));
    setFrameShape(QFrame::Box);
    twips::place(this, 3960, 6120, 6255, 1095);

    m_allDates =
        addCheckBox(this, QStringLiteral("chkAllDates2"), QStringLiteral("All Dates"), 120, 50);
    m_allUsers =
        addCheckBox(this, QStringLiteral("chkAllUsers2"), QStringLiteral("All Users"), 3120, 50);
    // Captions sit in the strip between the check boxes and the text boxes.
    const struct {
        const char* name;
        const char* text;
        int left;
    } captions[] = {{"lblFromDate", "List from This Date:", 120},
                    {"lblToDate", "List To This Date:", 1560},
                    {"lblForUser", "For this user", 3120}};
    // At top 290 and height 190 a caption ends at 480, exactly where the text boxes begin. At 1400
    // wide the first ends at 1520, short of the next one at 1560.
    for (const auto& c : captions)
        setArialFont(addLabel(this, QString::fromLatin1(c.name), -1, QString::fromLatin1(c.text),
                              c.left, 290, 1400, 190),
                     7.5);
    // Indices 2 and 3 carry on from the listing panel's date boxes 0 and 1, which share this name.
    m_from = addTextBox(this, QStringLiteral("txtActivityDate"), 2, 120, 480, 1335, 285);
    m_to = addTextBox(this, QStringLiteral("txtActivityDate"), 3, 1560, 480, 1335, 285);
    m_user = addTextBox(this, QStringLiteral("txtUserName2"), -1, 3120, 480, 1215, 285);
    m_refresh = addButton(this, QStringLiteral("cmdBtr"), 0, QStringLiteral("&Refresh"), 4440, 480,
                          1095, 375);
    setArialFont(m_refresh, 9.75, true);
    auto* note = addLabel(this, QStringLiteral("lblCalendarNote"), -1,
                          QStringLiteral("Double-click any date to show calendar"), 120, 800);
    setArialFont(note, 7.5);
}

} // namespace tv::ui
