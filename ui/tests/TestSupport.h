#pragma once

#include "Dialogs.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPair>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// One row of a QtTest data table: its name, then a value for each column
// in the order the columns were added.
template <class... Values> void row(const char* name, const Values&... values)
{
    (QTest::newRow(name) << ... << values);
}

// A number written with a full stop, as the windows show it: with the
// decimal separator of the user's locale.
inline QString LocalNumber(const char* text)
{
    return QString::fromLatin1(text).replace(u'.', QLocale::system().decimalPoint());
}

// The form's child of that kind and design name. A form without it is
// built wrong: the test program ends, naming what is missing.
template <class T> T* Named(const QObject* form, const char* name)
{
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s named %s", form->metaObject()->className(),
            T::staticMetaObject.className(), name);
    return child;
}

// Answers the program's dialogs in place of a user and records what they
// said. The real dialogs come back when it goes out of scope.
struct TDialogScript {
    QStringList Errors;
    QStringList Informations;
    QStringList Questions;
    // Answers of the file dialogs, first in first out; none left means
    // the user cancels.
    QStringList OpenAnswers;
    QStringList SaveAnswers;
    QStringList PictureAnswers;
    QStringList FilmAnswers;
    bool ConfirmAnswer = false;

    TDialogScript()
    {
        TDialogs& d = Dialogs();
        d.ChooseOpenFile = [this](QWidget*) { return Next(OpenAnswers); };
        d.ChooseSaveFile = [this](QWidget*) { return Next(SaveAnswers); };
        d.ChooseSavePicture = [this](QWidget*) { return Next(PictureAnswers); };
        d.ChooseSaveFilm = [this](QWidget*) { return Next(FilmAnswers); };
        d.Confirm = [this](QWidget*, const QString& q) {
            Questions << q;
            return ConfirmAnswer;
        };
        d.ShowInformation = [this](QWidget*, const QString& t) { Informations << t; };
        d.ShowError = [this](QWidget*, const QString& t) { Errors << t; };
    }
    ~TDialogScript() { Dialogs() = StandardDialogs(); }
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;

private:
    static QString Next(QStringList& answers)
    {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// Whether the window's frame stands in the middle of its screen, to the
// pixel that halving an odd size leaves.
inline bool IsCentredOnScreen(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QPoint off = frame.center() - window.screen()->availableGeometry().center();
    return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
}

// Call first in a test program's initTestCase: the start file then lives in
// Qt's test folder, never in the user's own configuration.
inline void UseTestConfiguration()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME",
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

// The first and the last pixel column of the area, counted from its left
// edge, that differ from the colour at its top-left corner: where the text
// in it begins and ends on the screen. (-1, -1) for a blank area.
inline QPair<int, int> InkColumns(const QImage& picture, const QRect& area)
{
    const QRgb ground = picture.pixel(area.topLeft());
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (picture.pixel(x, y) != ground) {
                if (first < 0) first = x - area.left();
                last = x - area.left();
                break;
            }
    return { first, last };
}

// The same for a cell of a grid, as it shows on the screen.
inline QPair<int, int> InkColumns(QTableView& grid, int column, int modelRow)
{
    const QModelIndex index = grid.model()->index(modelRow, column);
    grid.scrollTo(index);
    return InkColumns(grid.viewport()->grab().toImage(), grid.visualRect(index));
}

// The grid's header row and slot-number column as the user sees them.
inline QImage HeaderCellsPicture(QTableView& grid)
{
    const QImage picture = grid.horizontalHeader()->viewport()->grab().toImage();
    const QRect column(0, 0, grid.columnWidth(0), grid.viewport()->height());
    const QImage numbers = grid.viewport()->grab(column).toImage();
    QImage both(picture.width() + numbers.width(), std::max(picture.height(), numbers.height()),
        QImage::Format_RGB32);
    both.fill(Qt::black);
    QPainter painter(&both);
    painter.drawImage(0, 0, picture);
    painter.drawImage(picture.width(), 0, numbers);
    return both;
}
