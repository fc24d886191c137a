// A sample window wallpapered the way the program does it: the control is created from its
// identifier, then paints the window and one of its panels. With --shot FILE it saves a
// picture of itself once shown and quits.
#include "canvas/paint_target.h"
#include "components/form_loader.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace
{

// Builds the window without a parent, so the caller owns it and must delete it. The panel handed
// back through the pointer belongs to the window by way of its layout and goes with it.
QWidget* buildWindow(QFrame** panel)
{
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Tickvale  Ver: 1.0.0"));
    window->resize(640, 420);
    auto* layout = new QVBoxLayout(window);

    auto* title = new QLabel(QStringLiteral("Call entry"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Req By"), new QLineEdit(QStringLiteral("Front desk")));
    form->addRow(QStringLiteral("Task"), new QLineEdit(QStringLiteral("Printer set-up")));
    form->addRow(QStringLiteral("Notes"), new QLineEdit(QStringLiteral("Driver reinstalled")));
    layout->addLayout(form);

    *panel = new QFrame;
    (*panel)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* criteria = new QHBoxLayout(*panel);
    criteria->addWidget(new QLabel(QStringLiteral("Selection criteria:")));
    criteria->addWidget(new QCheckBox(QStringLiteral("All users")));
    criteria->addWidget(new QCheckBox(QStringLiteral("All dates")));
    criteria->addStretch();
    layout->addWidget(*panel);

    auto* buttons = new QHBoxLayout;
    for (const char* text : {"&Insert", "&Update", "&Delete", "C&lear"})
        buttons->addWidget(new QPushButton(QString::fromLatin1(text)));
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Labels and panels show the wallpaper through.")));
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A find must be above 0, as argument 0 is the program itself. With `--shot a.png` the index
    // is 1 and the file is argument 2; a trailing `--shot` without a file leaves shot empty, and
    // the window stays open as usual.
    const int shotAt = int(args.indexOf(QStringLiteral("--shot")));
    const QString shot = shotAt > 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    QFrame* panel = nullptr;
    QWidget* window = buildWindow(&panel);
    QString reason;
    QObject* wallpaper = tv::createControl(QStringLiteral("Vorn_WallPaper.Vorn_TILO"),
                                           tv::besideProgram(QStringLiteral("libVorn_Tilo.so")),
                                           window, nullptr, &reason);
    // A missing control is reported but does not end the program: the window is shown without
    // wallpaper.
    if (!wallpaper)
        std::fprintf(stderr, "no wallpaper: %s\n", qPrintable(reason));
    for (QWidget* widget : {window, static_cast<QWidget*>(panel)}) {
        QObject* target =
            tv::attachPaintTarget(widget, widget == window ? "frmSample" : "picCriteria");
        // Called by name, so the control's class need not be known here. The argument types must
        // match the method's signature, or Qt finds no method to call.
        if (wallpaper)
            QMetaObject::invokeMethod(wallpaper, "LoadWallpaper", Q_ARG(QVariant, QString()),
                                      Q_ARG(QObject*, target));
    }
    window->show();

    if (!shot.isEmpty()) {
        // The delay runs in the event loop, which gives the window time to be shown and painted
        // first. With the window as context, the timer is dropped if the window goes away.
        QTimer::singleShot(800, window, [window, shot] {
            window->grab().save(shot);
            QApplication::quit();
        });
    }
    const int result = app.exec();
    // Deleted here, while app still exists: widgets must not outlive the QApplication.
    delete window;
    return result;
}
