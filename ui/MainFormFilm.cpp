#include "MainForm.h"

#include "Dialogs.h"
#include "Errors.h"
#include "FilmFile.h"
#include "LocalPaths.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QFileInfo>

#include <utility>

namespace {

const QString RecordingMark = QStringLiteral(" \u2013 recording ");

} // namespace

void TMainForm::RecordFilmClick()
{
    if (Recording()) {
        StopRecording();
        return;
    }
    const QString chosen = Dialogs().ChooseSaveFilm(this);
    if (chosen.isEmpty()) return;
    if (Canvas.Image.isNull()) throw TGravonError("The view has no picture to record");
    // The film has the view's size as it is now; the picture shown now is
    // its first frame.
    Film = std::make_unique<TFilmWriter>(
        LocalPath(chosen), Canvas.Image.width(), Canvas.Image.height(), DefaultFilmRate);
    FilmName = chosen;
    ShowRecording();
    PictureDrawn = true;
    RecordPicture();
}

void TMainForm::RecordPicture()
{
    if (!Recording() || !PictureDrawn) return;
    PictureDrawn = false;
    try {
        Film->Write(Canvas.Image);
    } catch (const std::exception& e) {
        // The film is lost (its old file, if any, stays): recording ends,
        // and the run or the view control that drew goes on.
        Film.reset();
        ShowRecording();
        ShowErrorBox(this, QString::fromUtf8(e.what()));
    }
}

void TMainForm::StopRecording()
{
    const std::unique_ptr<TFilmWriter> film = std::move(Film);
    ShowRecording();
    film->Finish();
}

void TMainForm::ShowRecording()
{
    Form->RecordFilm->setText(
        Recording() ? QStringLiteral("Stop Recording") : QStringLiteral("Record Film..."));
    QString caption = windowTitle();
    caption.truncate(
        caption.indexOf(RecordingMark) < 0 ? caption.size() : caption.indexOf(RecordingMark));
    if (Recording()) caption += RecordingMark + QFileInfo(FilmName).fileName();
    setWindowTitle(caption);
}
