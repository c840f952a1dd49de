#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The English help page, in a window of its own that stays open beside the
// main window until it is closed (also by Escape or Ctrl+W).
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner);

    // Shows the window where it covers the least of its owner: beside it
    // where it fits on the screen, else at the screen's edge.
    void ShowBesideOwner();

private:
    QTextBrowser* Browser = nullptr;
};

// The path of the help file of that name in the folder, or an empty text
// when it is not there.
QString HelpFileIn(const QString& folder, const QString& fileName);

// The folder of the program's help file of that name: the program's own
// folder, as in the build tree, else the help folder of an installed
// program; the program's own when neither holds the file.
QString HelpFolder(const QString& programFolder, const QString& fileName);

// Opens the help file of that name in the folder with the system's viewer,
// or tells the user that it is missing.
void ShowHelpFile(QWidget* parent, const QString& folder, const QString& fileName);
