/*
 * Switches the view between the start file's gravon set and the built figure. World.FigureMode is
 * the shared switch: both handlers set it first and then clear the trails, since those belong to
 * the picture being left.
 */
#include "MainForm.h"

#include "Dialogs.h"
#include "Figures.h"
#include "LocalPaths.h"
#include "Widgets.h"
#include "ui_MainForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

void TMainForm::Daons1Click()
{
    EnterGravonMode();
    ClearTrails(Trails);
    if (!ReadStartFile()) {
        Dialogs().ShowInformation(this, QStringLiteral("The start File not found."));
        return;
    }
    if (Document.StartName.isEmpty()) {
        // FigureMode is false, so this is the easy square.
        BuildFigure(World, FigureKind);
        Document.CurrentFileName = QStringLiteral("This is a stabil structur of ulvos");
        ListGravons();
        Form->FName->setText(Document.CurrentFileName);
        DrawGravons();
        return;
    }
    Document.CurrentFileName = Document.StartName;
    Form->FName->setText(Document.CurrentFileName);
    if (!LoadCurrentSet()) return;
    DrawGravons();
    ListGravons();
}

void TMainForm::Spiral1Click()
{
    // Set before BuildFigure, which goes by this flag; with it false the easy square would be
    // built instead.
    World.FigureMode = true;
    ClearTrails(Trails);
    BuildFigure(World, FigureKind);
    Form->Go->setEnabled(false);
    Form->Null00->setEnabled(false);
    DrawFigure();
}
