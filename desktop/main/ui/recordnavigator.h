#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace tv::store
{
class DataSource;
}

namespace tv::ui
{

// The visible record navigator of a data source: first, previous, caption,
// next, last.
class RecordNavigator : public QWidget
{
    Q_OBJECT

public:
    enum class Move { First, Previous, Next, Last };

    RecordNavigator(const QString& caption, QWidget* parent);
    void setSource(store::DataSource* source);
    // Asked before every move; false keeps the current call (the person
    // chose to go back to what they typed).
    void setGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // No call is shown in the fields (a fresh entry): Next shows the call
    // under the navigator rather than the one after it.
    void setDetached(bool detached);
    void move(Move m);

Q_SIGNALS:
    // After every move, the position changed or not.
    void arrived();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    bool canGoBack() const;
    bool canGoOn() const;
    bool canMove(Move m) const;
    static void setAvailable(QToolButton* button, bool available);

    store::DataSource* m_source = nullptr;
    std::function<bool()> m_guard;
    bool m_detached = false;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    QLabel* m_caption;
};

} // namespace tv::ui
