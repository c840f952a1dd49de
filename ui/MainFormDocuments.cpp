#include "MainForm.h"

#include "Dialogs.h"
#include "DocumentCommands.h"
#include "EditDlg.h"
#include "Errors.h"
#include "Figures.h"
#include "FileAccess.h"
#include "GravonFile.h"
#include "LocalPaths.h"
#include "NumberFields.h"
#include "PictureFile.h"
#include "TextFiles.h"
#include "Widgets.h"
#include "ui_MainForm.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

const QString FigureName = QStringLiteral("ThetraSpiral");

// The memo separates lines by "\n", commentary files by CR LF. An old
// commentary may hold bytes that are not UTF-8; they go through the memo as
// file names do, so that saving an edit elsewhere keeps them.
QString MemoText(const std::string& fileText)
{
    QString text = DisplayName(fileText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string FileText(const QString& memoText)
{
    QString text = memoText;
    text.replace(u'\n', QStringLiteral("\r\n"));
    return LocalPath(text);
}

// Makes the folder and the missing ones above it, for the user alone as the
// freedesktop rules ask. Returns 0 or the errno of the step that failed.
int MakeFolders(const std::string& folder)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (end == std::string::npos) return 0;
    }
}

} // namespace

TStartFilePlace StartFilePlace()
{
    const std::string folder
        = ConfigurationFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        return { {},
            QStringLiteral("No start file is kept: neither XDG_CONFIG_HOME nor HOME names an "
                           "absolute folder.") };
    }
    if (const int error = MakeFolders(folder); error != 0) {
        return { {},
            QStringLiteral("No start file is kept: the folder %1 cannot be made (%2).")
                .arg(DisplayName(folder), DisplayName(FileErrorText(error, folder))) };
    }
    return { DisplayName(folder + "/Start.048"), {} };
}

QString DefaultStartFilePath()
{
    return StartFilePlace().Path;
}

void RememberAsStartSet(TDocumentState& document)
{
    document.StartName = document.CurrentFileName;
    if (document.StartFilePath.isEmpty()) return;
    WriteStartFile(LocalPath(document.StartFilePath), LocalPath(document.StartName));
}

bool TMainForm::ReadStartFile()
{
    const std::string path = LocalPath(Document.StartFilePath);
    if (!CanOpenForReading(path)) return false;
    const std::optional<std::string> name = ReadStartName(path);
    // It opened a moment ago, so what failed now is the reading.
    if (!name) ThrowFileError(EIO, path);
    Document.StartName = DisplayName(*name);
    return true;
}

void TMainForm::CreateStartFile() const
{
    const std::string path = LocalPath(Document.StartFilePath);
    try {
        CreateEmptyFile(path);
    } catch (const TFileError& e) {
        // The user must learn which file to mend.
        throw TFileError("Cannot create the start file " + path + ": " + e.what(), e.Errno);
    }
}

bool TMainForm::LoadCurrentSet()
{
    const std::string path = LocalPath(Document.CurrentFileName);
    if (!CanOpenForReading(path)) {
        // FigureMode is false here, so this is the easy square.
        BuildFigure(World, FigureKind);
        return false;
    }
    WorldFromRecord(World, ReadGravonFile(path));
    return true;
}

void TMainForm::LoadCommentary()
{
    const std::optional<std::string> text
        = ReadCommentary(CommentaryFileName(LocalPath(Document.CurrentFileName)));
    if (!text) return;
    // Only a text that differs changes the memo, and so counts as a change.
    const QString memoText = MemoText(*text);
    if (memoText != Form->Comment->toPlainText()) Form->Comment->setPlainText(memoText);
}

void TMainForm::EnterGravonMode()
{
    World.FigureMode = false;
    Form->Go->setEnabled(true);
    Form->Null00->setEnabled(true);
}

// A set that came in from New or Open starts its time anew.
void TMainForm::ShowLoadedSet()
{
    ClearTrails(Trails);
    World.TimeCount = 0;
    Form->LTime->setText(QStringLiteral("0"));
    DrawGravons();
    ListGravons();
    ShowDt();
}

void TMainForm::SaveSetAs(const QString& name)
{
    Document.CurrentFileName = name;
    Form->FName->setText(name);
    WriteGravonFile(LocalPath(name), RecordFromWorld(World));
    RememberAsStartSet(Document);
}

void TMainForm::ShowDt()
{
    ShowNumber(Form->EditDT, World.Dt);
}

bool TMainForm::LoadStartSet()
{
    if (Document.StartFilePath.isEmpty()) {
        const TStartFilePlace place = StartFilePlace();
        Document.StartFilePath = place.Path;
        // Said once here; the commands then just write no start file.
        if (!place.Problem.isEmpty()) Dialogs().ShowInformation(this, place.Problem);
    }
    if (!ReadStartFile()) {
        if (!Document.StartFilePath.isEmpty()) CreateStartFile();
        BuildFigure(World, FigureKind);
        Document.CurrentFileName = FigureName;
        return false;
    }
    if (Document.StartName.isEmpty()) {
        BuildFigure(World, FigureKind);
        Document.CurrentFileName = FigureName;
        return false;
    }
    World.FigureMode = false;
    Form->Go->setEnabled(true);
    Document.CurrentFileName = Document.StartName;
    Form->FName->setText(Document.CurrentFileName);
    if (!LoadCurrentSet()) {
        Form->FName->setText(QStringLiteral("The easy square"));
        return false;
    }
    LoadCommentary();
    return true;
}

void TMainForm::New1Click()
{
    if (!EditDlg) return;
    if (EditDlg->exec() != QDialog::Accepted) return;
    EnterGravonMode();
    Form->FName->setText(Document.CurrentFileName);
    ShowLoadedSet();
}

// The steps of Open after the file was read.
void TMainForm::TakeOpenedSet(const TGravonFileRecord& record)
{
    RememberAsStartSet(Document);
    WorldFromRecord(World, record);
    ShowLoadedSet();
    LoadCommentary();
}

void TMainForm::Open1Click()
{
    const QString chosen = Dialogs().ChooseOpenFile(this);
    if (chosen.isEmpty()) return;
    EnterGravonMode();
    Document.CurrentFileName = chosen;
    Form->FName->setText(chosen);
    TakeOpenedSet(ReadGravonFile(LocalPath(chosen)));
}

// Unlike Open, the file is read before anything changes: a file that
// cannot be read leaves the start-up set in place, not a half-opened one.
void TMainForm::OpenCommandLineSet(const QString& name)
{
    Guarded(this, [&] {
        // The start file holds full paths, as the open dialog gives them.
        // Joined by hand: Qt would decode a folder name that is not UTF-8.
        const QString path = name.startsWith(u'/')
            ? name
            : DisplayName(std::filesystem::current_path().string()) + u'/' + name;
        const TGravonFileRecord record = ReadGravonFile(LocalPath(path));
        EnterGravonMode();
        Document.CurrentFileName = path;
        Form->FName->setText(path);
        TakeOpenedSet(record);
    });
}

void TMainForm::Save1Click()
{
    if (World.FigureMode) return;
    WriteGravonFile(LocalPath(Document.CurrentFileName), RecordFromWorld(World));
}

void TMainForm::Saveas1Click()
{
    if (World.FigureMode) return;
    const QString chosen = Dialogs().ChooseSaveFile(this);
    if (chosen.isEmpty()) return;
    SaveSetAs(chosen);
}

void TMainForm::ExportPictureClick()
{
    const QString chosen = Dialogs().ChooseSavePicture(this);
    if (chosen.isEmpty()) return;
    // A folder's name has no suffix, but ".png" must not put the picture
    // beside the folder.
    std::error_code notFolder;
    if (std::filesystem::is_directory(LocalPath(chosen), notFolder))
        ThrowFileError(EISDIR, LocalPath(chosen));
    const TPictureTarget target = PictureTargetFor(chosen);
    const std::string path = LocalPath(target.Name);
    // A name that cannot even be looked at is no file to replace; the write
    // says what is wrong with it.
    std::error_code unknown;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, unknown))
        && !Dialogs().Confirm(
            this, QStringLiteral("%1 already exists. Replace it?").arg(target.Name)))
        return;
    // During a run the picture is the pass the screen is about to show.
    DrawDueGravons();
    WritePictureFile(path, Canvas.Image, target.Format);
}

void TMainForm::CommentChange()
{
    Document.CommentChanged = true;
}

void TMainForm::CommentExit()
{
    if (!Document.CommentChanged) return;
    Document.CommentChanged = false;
    if (!Dialogs().Confirm(this, QStringLiteral("The text was changed. Save now?"))) return;
    WriteCommentary(CommentaryFileName(LocalPath(Document.CurrentFileName)),
        FileText(Form->Comment->toPlainText()));
}
