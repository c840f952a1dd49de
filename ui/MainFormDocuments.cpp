#include "MainForm.h"

#include "Figures.h"

#include <QDir>
#include <QStandardPaths>

QString DefaultStartFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("Start.048"));
}

// Until the start file exists, start-up shows the built-in figure.
void TMainForm::LoadStartSet()
{
    BuildFigure(World, FigureKind);
    Document.CurrentFileName = QStringLiteral("ThetraSpiral");
}

void TMainForm::WriteStartFile() {}
void TMainForm::New1Click() {}
void TMainForm::Open1Click() {}
void TMainForm::Save1Click() {}
void TMainForm::Saveas1Click() {}
void TMainForm::CommentChange() {}
void TMainForm::CommentExit() {}
