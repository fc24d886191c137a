#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv::report
{
class PageFeed;
}

namespace tv::reports
{

class PagePreview;

// Reads the selected calls as the activity grid shows them, in its order,
// handing on one line of texts a call. It may run on another thread than the
// one that made it, so it holds copies of what it needs.
using LineReader = std::function<void(const std::function<void(QStringList&&)>& line)>;

// What the report window needs of the program. The main window hands it in,
// so the report window knows nothing of the main window.
struct ReportHost {
    // Sets the program's selection from the criteria controls of the window
    // passed (read by name); throws StoreError when a date does not read.
    std::function<void(QWidget* criteriaWindow)> applyCriteria;
    // A reader of the current selection.
    std::function<LineReader()> selectedLines;
    // Whether the selection is large enough that the preview should show its
    // first page before the rest is laid out.
    std::function<bool()> largeSelection;
    // The entries of the main window's task and requester lists.
    std::function<QStringList()> tasks;
    std::function<QStringList()> requesters;
    // The user's captions of the two user-defined fields.
    std::function<QString()> userField1Caption;
    std::function<QString()> userField2Caption;
    // Whose calls they are, for the author of a PDF.
    std::function<QString()> currentUser;
    // Asks for a file and saves the selection there as a spreadsheet.
    std::function<void()> saveSpreadsheet;
};

// Where the "Save as PDF File" dialog opens: the folder of the last PDF, else
// the documents folder, else the home folder; the first of them that exists,
// so the dialog never offers a missing folder's name as the file's.
QString pdfDialogFolder(const QString& last, const QString& documents, const QString& home);

// The report window "Reports": the page preview `pp1` fills it, and the
// hidden frame "Print Selection" holds the criteria of the report.
class frmPrint : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmPrint(ReportHost host, QWidget* parent = nullptr);
    ~frmPrint() override;

    // Lays the current selection out as the report and shows it in the
    // preview. A large selection shows its first page at once; the rest are
    // laid out on another thread and join the preview as they come. Lines
    // given (the activity listing's, in the order it shows) are reported
    // instead, in their order.
    void subPrintReport(std::optional<std::vector<QStringList>> lines = std::nullopt);
    // Waits until the report is laid out whole.
    void finishLayout();

    // The commands of the window's menu and buttons.
    void mnuSelectData();
    void cmdPreview();
    void cmdClose();
    void mnuCreatePDF();
    void mnuCreateSpreadsheet();
    void menuExit();

    PagePreview* pp1() const { return m_preview; }
    QGroupBox* fraSelectData() const { return m_frame; }
    QLineEdit* txtActivityDate(int index) const { return m_dates[index]; }
    QLineEdit* txtUserName() const { return m_user; }
    QLineEdit* txtReqBy() const { return m_reqBy; }
    QComboBox* cboReqBy() const { return m_reqByList; }
    QLineEdit* txtAction() const { return m_task; }
    QComboBox* cboAction() const { return m_taskList; }
    QLineEdit* txtUser1() const { return m_user1; }
    QLineEdit* txtUser2() const { return m_user2; }
    QLabel* lblUser1() const { return m_lblUser1; }
    QLabel* lblUser2() const { return m_lblUser2; }
    QLineEdit* txtReportTitle() const { return m_title; }
    QPushButton* cmdPreviewButton() const { return m_previewButton; }
    QPushButton* cmdCloseButton() const { return m_closeButton; }
    QAction* exitAction() const { return m_exit; }
    QAction* selectDataAction() const { return m_selectData; }
    QAction* createPdfAction() const { return m_createPdf; }
    QAction* createSpreadsheetAction() const { return m_createSpreadsheet; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildFrame();
    QComboBox* addListUnderBox(QLineEdit* box, const QString& name, int left, int top, int width);
    void fillLists();
    void openDatePicker(QLineEdit* box);
    void takeLaidOutPages();
    void layoutFailed(const QString& problem);

    ReportHost m_host;
    std::unique_ptr<report::PageFeed> m_feed; // the report still being laid out
    PagePreview* m_preview;
    QGroupBox* m_frame = nullptr;
    QLineEdit* m_dates[2] = {nullptr, nullptr};
    QLineEdit* m_user = nullptr;
    QLineEdit* m_reqBy = nullptr;
    QComboBox* m_reqByList = nullptr;
    QLineEdit* m_task = nullptr;
    QComboBox* m_taskList = nullptr;
    QLineEdit* m_user1 = nullptr;
    QLineEdit* m_user2 = nullptr;
    QLabel* m_lblUser1 = nullptr;
    QLabel* m_lblUser2 = nullptr;
    QLineEdit* m_title = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_selectData = nullptr;
    QAction* m_createPdf = nullptr;
    QAction* m_createSpreadsheet = nullptr;
};

} // namespace tv::reports
