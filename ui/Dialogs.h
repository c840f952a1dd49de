#pragma once

#include <QString>

#include <exception>
#include <functional>

class QFont;
class QMessageBox;
class QWidget;

// Every modal question and message of the program goes through this table,
// so that tests can answer them without a modal loop.
struct TDialogs {
    // A file name, or an empty text when the user cancels.
    std::function<QString(QWidget* parent)> ChooseOpenFile;
    std::function<QString(QWidget* parent)> ChooseSaveFile;
    // The save dialog for a picture, titled "Export Picture".
    std::function<QString(QWidget* parent)> ChooseSavePicture;
    // The save dialog for a film: MP4, WebM and Matroska files.
    std::function<QString(QWidget* parent)> ChooseSaveFilm;
    // "Confirm" box with Yes and No; true for Yes.
    std::function<bool(QWidget* parent, const QString& question)> Confirm;
    std::function<void(QWidget* parent, const QString& text)> ShowInformation;
    // The standard error box; the text already carries its full stop.
    std::function<void(QWidget* parent, const QString& text)> ShowError;
};

// The program's dialogs: the real ones unless a test replaced them.
TDialogs& Dialogs();

// The real dialogs, for restoring after a test.
TDialogs StandardDialogs();

// The window a message box stands over: the window of the control that asks
// when it is shown, else the main window, which is shown first when it is
// not yet (an error at start). Returns once the window is on the screen (or
// after a moment), so that the window system can place the box over it.
QWidget* MessageBoxOwner(QWidget* asking);

// Makes the box wide enough for its whole title in a frame that draws it in
// about that font, beside the frame's icon and buttons.
void FitTitle(QMessageBox& box, const QFont& titleFont);

// The application's title "The Kestrovane", the title of its message boxes.
// It is not Qt's display name, which the window system would append to
// every window's caption.
QString ApplicationTitle();

// The message followed by a full stop, unless it already ends in one or in a
// character below it.
QString ErrorBoxText(const QString& message);

// Shows the standard error box for a failure.
void ShowErrorBox(QWidget* parent, const QString& message);

// Runs one event handler; a failure ends it at the failing step and is shown
// in the standard error box. Qt must never see an exception pass through it.
template <class Handler> void Guarded(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorBox(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("Unknown error"));
    }
}
