#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableView>
#include <QWidget>

// What a screen reader finds in a window through the toolkit's accessibility
// interface: the visible controls that take the focus but have no name, and
// the tables without a name or without their column heads.
namespace tv::test
{

inline QString describe(const QWidget* w)
{
    QString what = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        what += QLatin1Char(' ') + w->objectName();
    const QVariant index = w->property("Index");
    if (index.isValid())
        what += QStringLiteral("(%1)").arg(index.toInt());
    if (const QWidget* p = w->parentWidget(); p && !p->objectName().isEmpty())
        what += QStringLiteral(" in ") + p->objectName();
    return what;
}

inline QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// On Linux the toolkit reads a combo box's value as its name and gives its
// caption as the "labelled by" relation, which screen readers speak with it:
// a combo box needs that relation or a name of its own.
inline bool comboBoxIsLabelled(QWidget* combo)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
    return !combo->accessibleName().isEmpty() ||
           (iface && !iface->relations(QAccessible::Label).isEmpty());
}

inline bool exposesColumnHeads(QWidget* table)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
    if (!iface || !iface->tableInterface())
        return false;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* c = iface->child(i);
            c && c->role() == QAccessible::ColumnHeader && !c->text(QAccessible::Name).isEmpty())
            return true;
    return false;
}

// Controls of the window itself (not of windows opened over it) a person can
// see and reach with the focus, and the text boxes and buttons a reader shows
// even when the focus passes them by, each described when it lacks a name.
inline QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        // A table is read by its cells and heads, not by the widgets it is built of.
        const bool insideTable = qobject_cast<QAbstractItemView*>(w->parentWidget());
        const bool shownToReaders =
            !insideTable && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractButton*>(w));
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy() ||
            (w->focusPolicy() == Qt::NoFocus && !shownToReaders))
            continue;
        const QString name = accessibleName(w);
        if (name.isEmpty())
            unnamed << describe(w);
        else if (qEnvironmentVariableIsSet("TV_SHOW_NAMES"))
            qInfo("%s: %s", qPrintable(describe(w)), qPrintable(name));
        if (qobject_cast<QComboBox*>(w) && !comboBoxIsLabelled(w))
            unnamed << describe(w) + QStringLiteral(" (no label)");
        auto* table = qobject_cast<QTableView*>(w);
        if (table && !table->horizontalHeader()->isHidden() && !exposesColumnHeads(w))
            unnamed << describe(w) + QStringLiteral(" (column heads)");
    }
    return unnamed;
}

} // namespace tv::test
