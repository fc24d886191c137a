#pragma once

#include <QWidget>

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
    RecordNavigator(const QString& caption, QWidget* parent);
    void setSource(store::DataSource* source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    bool canGoBack() const;
    bool canGoOn() const;
    static void setAvailable(QToolButton* button, bool available);

    store::DataSource* m_source = nullptr;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    QLabel* m_caption;
};

} // namespace tv::ui
