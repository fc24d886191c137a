#pragma once

#include "reports/graph/graphhost.h"

#include <QMainWindow>
#include <QVector>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace tv::reports
{

class GraphChart;

// The graph window "Graph of your time": one user's minutes in a date range,
// added up by task, requester or a user field, drawn in one of twelve styles.
// Get Data points the shared selection at the graph's calls; Exit gives the
// main window its own selection back, the close box does not.
class frmGraph : public QMainWindow
{
    Q_OBJECT

public:
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

    explicit frmGraph(GraphHost host, QWidget* parent = nullptr);

    QLineEdit* txtStart() const { return m_start; }
    QLineEdit* txtStop() const { return m_stop; }
    QLineEdit* txtUserName() const { return m_user; }
    QComboBox* cboGraphBy() const { return m_graphBy; }
    QComboBox* cboChartType() const { return m_chartType; }
    QPushButton* cmdGetData() const { return m_getData; }
    GraphChart* cht() const { return m_chart; }
    QAction* mnuExit() const { return m_exit; }
    QAction* mnuPrintGraph() const { return m_print; }
    // The chart-type code of each "Graph Style" entry, by list position.
    const QVector<int>& typeCodes() const { return m_typeCodes; }

    // The printer "&Print Graph" prints on; by default the system's default
    // printer, none when there is none.
    void setPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    void getData();
    void printGraph();
    void exitGraph();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void buildControls(QWidget* surface);
    void placeChart();
    void styleChosen(int position);
    void openDatePicker(QLineEdit* box);

    GraphHost m_host;
    QLineEdit* m_start;
    QLineEdit* m_stop;
    QLineEdit* m_user;
    QComboBox* m_graphBy;
    QComboBox* m_chartType;
    QPushButton* m_getData;
    GraphChart* m_chart;
    QAction* m_exit;
    QAction* m_print;
    QVector<int> m_typeCodes;
    PrinterFactory m_printerFactory;
};

} // namespace tv::reports
