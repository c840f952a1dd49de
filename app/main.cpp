#include "AboutBox.h"
#include "Application.h"
#include "EditDlg.h"
#include "MainForm.h"
#include "ProgramState.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    // The configuration folder (and so the start file) follows this name.
    QApplication::setApplicationName(QStringLiteral("kestrovane"));

    TProgramState state;
    TMainForm mainForm(state);
    TEditDlg editDlg(state);
    TAboutBox aboutBox(&mainForm);
    mainForm.SetDialogs(&editDlg, &aboutBox);
    mainForm.show();
    return application.exec();
}
