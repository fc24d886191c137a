#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class QComboBox;

namespace tv::ui
{

// The items of a list read when something first looks at them (the person
// opens or walks it, the program counts or searches it), not when the window
// opens or the lists are saved: a contacts import leaves tens of thousands of
// requesters, and reading them in the locale's order would be most of the
// start-up. The list keeps its order, typing and choosing.
class DeferredList : public QObject
{
    Q_OBJECT

public:
    explicit DeferredList(QComboBox* list);

    // The items come from `read` when next looked at; what is typed stays
    // and nothing is chosen. `failed` hears a read that threw (the items stay
    // empty until the next setReader).
    void setReader(std::function<QStringList()> read,
                   std::function<void(std::exception_ptr)> failed);
    // As setCurrentIndex(findText(text)), without reading the items now:
    // an item not read yet is chosen once they are read.
    void choose(const QString& text);
    // No item chosen.
    void chooseNone();
    bool isRead() const;
    // Reads the items now if they are not read yet.
    void read();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;
    void applyPendingChoice();

    QComboBox* m_list;
    Model* m_model;
    std::optional<QString> m_pending;
};

} // namespace tv::ui
