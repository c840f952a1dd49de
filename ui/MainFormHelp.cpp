#include "MainForm.h"

#include "AboutBox.h"
#include "HelpWindow.h"

#include <QCoreApplication>

namespace {

// The help files lie beside the program, or in its installed help folder.
void ShowHelpBesideProgram(QWidget* parent, const QString& fileName)
{
    ShowHelpFile(parent, HelpFolder(QCoreApplication::applicationDirPath(), fileName), fileName);
}

} // namespace

void TMainForm::Help1Click()
{
    if (!HelpWindow) HelpWindow = new THelpWindow(this);
    HelpWindow->ShowBesideOwner();
}

void TMainForm::RusHelpClick()
{
    ShowHelpBesideProgram(this, QStringLiteral("Lirvadru.hlp"));
}

void TMainForm::PolHelpClick()
{
    ShowHelpBesideProgram(this, QStringLiteral("Lirvadpl.hlp"));
}

void TMainForm::About1Click()
{
    if (AboutBox) AboutBox->exec();
}
