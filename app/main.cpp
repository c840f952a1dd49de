#include "AboutBox.h"
#include "Application.h"
#include "EditDlg.h"
#include "LocalPaths.h"
#include "MainForm.h"
#include "ProgramState.h"
#include "Version.h"

#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// Whether the command line asks only for a text: the parser prints it and
// ends the program before any window is made. --help-all lists the options
// of the window system too, which only its application object knows.
bool AsksForTextOnly(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") return false;
        for (const char* option : { "-h", "--help", "-v", "--version" }) {
            if (argument == option) return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // The window system is needed for windows only: --help and --version
    // work from a terminal without a display too.
    const std::unique_ptr<QCoreApplication> application = AsksForTextOnly(argc, argv)
        ? std::make_unique<QCoreApplication>(argc, argv)
        : OpenDisplay(argc, argv);
    // The program's name for Qt; the start file's folder bears it too.
    QApplication::setApplicationName(QStringLiteral("kestrovane"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROVANE_VERSION));
    // Lets the desktop match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROVANE_APP_ID));

    // A file manager's double click and the desktop entry name one set.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Moves gravons and shows them as a point cloud."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("SET.ulv"),
        QStringLiteral("A gravon file to open at start instead of the last one."),
        QStringLiteral("[SET.ulv]"));
    // Qt took its own options out of argv. The rest is decoded as the window
    // holds file names, so that a name that is not UTF-8 keeps its bytes.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << DisplayName(argv[i]);
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        // The same status as the parser's own usage errors.
        std::fputs("kestrovane: give at most one gravon file.\n", stderr);
        return EXIT_FAILURE;
    }

    TProgramState state;
    TMainForm mainForm(state);
    TEditDlg editDlg(state);
    TAboutBox aboutBox(&mainForm);
    mainForm.SetDialogs(&editDlg, &aboutBox);
    mainForm.show();
    if (!files.isEmpty()) mainForm.OpenCommandLineSet(files.first());
    return QCoreApplication::exec();
}
