/*
 * Offers help in two ways: a built-in page in a window placed next to its owner, and help files on
 * disk handed to the system's viewer. The window loads its page once, on construction, and works
 * out its place only when shown from hidden. HelpFolder and ShowHelpFile both test for a file
 * through HelpFileIn, whose empty result means not found.
 */
#include "HelpWindow.h"

#include "Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

THelpWindow::THelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setWindowTitle(QStringLiteral("The Kestrovane Help"));
    Browser = new QTextBrowser(this);
    Browser->setSource(QUrl(QStringLiteral("qrc:/kestrovane/help/english.html")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(640, 560);
}

void THelpWindow::ShowBesideOwner()
{
    const QWidget* owner = parentWidget();
    // A window already open keeps the place the user gave it and is only raised.
    if (!isVisible() && owner && owner->screen()) {
        const QRect main = owner->frameGeometry();
        const QRect screen = owner->screen()->availableGeometry();
        // Before the first show the frame is not known; the owner's frame
        // margins stand for this window's.
        QRect frame = frameGeometry() != geometry()
            ? frameGeometry()
            : QRect(pos(), size() + main.size() - owner->size());
        // QRect::right() is the last column inside: an owner at 100 and 600 wide ends at 699, so
        // this window starts at 700.
        frame.moveTopLeft(QPoint(main.right() + 1, main.top()));
        if (!screen.contains(frame)) frame.moveTopRight(QPoint(main.left() - 1, main.top()));
        if (!screen.contains(frame)) {
            frame.moveCenter(main.center());
            // The title bar stays on the screen.
            frame.moveLeft(std::clamp(frame.left(), screen.left(),
                std::max(screen.left(), screen.right() - frame.width() + 1)));
            // std::clamp needs ordered bounds. A frame 700 high on a screen from 0 to 599 gives
            // -100 as the upper bound; the inner max lifts it to 0, so the top edge wins.
            frame.moveTop(std::clamp(frame.top(), screen.top(),
                std::max(screen.top(), screen.bottom() - frame.height() + 1)));
        }
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

QString HelpFileIn(const QString& folder, const QString& fileName)
{
    // A directory of that name does not count as the help file.
    const QFileInfo file(QDir(folder), fileName);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

QString HelpFolder(const QString& programFolder, const QString& fileName)
{
    const QString installed
        = QDir(programFolder).filePath(QStringLiteral(KESTROVANE_HELP_FROM_PROGRAM));
    // The program's own folder is tried first and wins when both hold the file.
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
