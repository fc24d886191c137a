#pragma once

#include "calls/callhistory.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <functional>

namespace tv::ui
{

class frmTickvale;

// The record commands of the main window's `cmdBtr` buttons: Refresh, Clear,
// Insert, Update and Delete. Each click reports its failure once, here.
class RecordButtons : public QObject
{
    Q_OBJECT

public:
    explicit RecordButtons(frmTickvale& window);

    // Click of cmdBtr(index), 0 to 4.
    void click(int index);

    // The fields stored as the person would with Update (a call shown) or
    // Insert (a new call); a failure is shown. False when nothing was stored.
    bool storeTyped();

    void subChangeDoubleQuoteToSingle();
    void subDeleteEventRecord();
    // Undo and redo of Insert, Update and Delete, the listing's Delete too.
    void undo();
    void redo();
    const logic::CallHistory& history() const { return m_history; }
    // Copies the criteria panel into the activity controls.
    void copyCriteriaPanel();

private:
    void refresh();
    void clear();
    void insert();
    void update();
    // Reads the selection again and shows call `id` in it as the store holds
    // it; the fields keep what was typed.
    void showStored(qint64 id, const QString& typedStatus);

    void record(logic::CallChange change);
    void afterHistoryStep(const logic::CallChange& c, const QString& said);
    void showHistoryState();

    frmTickvale& m_window;
    logic::CallHistory m_history;
    // What this window last wrote to each call it updated since the
    // selection was read: the call as it knows it.
    QHash<qint64, QVariantList> m_written;
};

} // namespace tv::ui
