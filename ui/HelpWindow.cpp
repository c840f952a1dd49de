/*
 * Offers help in two separate ways: a window that shows a page built into the program, and a help
 * file on disk handed to the desktop's viewer. The window is placed by its owner each time it is
 * shown from hidden. HelpFolder and ShowHelpFile share one test for the file, and a file that is
 * missing or cannot be opened ends in a message box.
 */
#include "HelpWindow.h"

#include "Dialogs.h"
#include "WindowPlacing.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

THelpWindow::THelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setWindowTitle(QStringLiteral("The Kestrovane Help"));
    Browser = new QTextBrowser(this);
    // The page loads here, so the program's resources must be registered before the window is
    // built.
    Browser->setSource(QUrl(QStringLiteral("qrc:/kestrovane/help/english.html")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(640, 560);
    for (const QKeySequence& keys :
        { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) })
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

void THelpWindow::ShowBesideOwner()
{
    const QWidget* owner = parentWidget();
    // A window already on the screen keeps its place and size and is only brought to the front.
    if (!isVisible() && owner && owner->screen()) {
        const QRect screen = owner->screen()->availableGeometry();
        // Before the first show the frame is not known; the owner's frame
        // margins stand for this window's.
        const QSize margins = frameGeometry() != geometry()
            ? frameGeometry().size() - size()
            : owner->frameGeometry().size() - owner->size();
        // On a screen smaller than the window the window takes the screen.
        resize(size().boundedTo(screen.size() - margins));
        // move sets the frame's corner but size() leaves the frame out: with margins of 2 by 32, a
        // 640 by 560 window needs 642 by 592.
        move(LeastCoveringPlace(owner->frameGeometry(), size() + margins, screen).topLeft());
    }
    show();
    raise();
    activateWindow();
}

QString HelpFileIn(const QString& folder, const QString& fileName)
{
    // A folder of that name does not count as the file.
    const QFileInfo file(QDir(folder), fileName);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

QString HelpFolder(const QString& programFolder, const QString& fileName)
{
    const QString installed
        = QDir(programFolder).filePath(QStringLiteral(KESTROVANE_HELP_FROM_PROGRAM));
    // The program's own folder wins when both hold the file; when neither does, it is still
    // returned, and ShowHelpFile then reports the file as not found.
    for (const QString& folder : { programFolder, installed })
        if (!HelpFileIn(folder, fileName).isEmpty()) return folder;
    return programFolder;
}

void ShowHelpFile(QWidget* parent, const QString& folder, const QString& fileName)
{
    const QString path = HelpFileIn(folder, fileName);
    if (path.isEmpty()) {
        Dialogs().ShowInformation(
            parent, QStringLiteral("The help file %1 was not found.").arg(fileName));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Dialogs().ShowInformation(
            parent, QStringLiteral("No viewer could open the help file %1.").arg(fileName));
}
