#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <string>

// The picture as a PNG file, lossless. The view's pictures hold a few colours
// on black, so they are written with a palette of as few bits a pixel as
// their colours need, unfiltered rows and a fast run-length deflate: a frame
// then costs a tenth of what general settings cost, and its file is about as
// small. A picture of more than 256 colours is written as true colour. Throws
// TGravonError for a picture without area or without the memory to encode it.
std::string PngOfPicture(const QImage& picture);

// The suffixes of the picture formats Qt can write here that hold the whole
// picture in its colours, in lower case and in alphabetical order: "bmp",
// "jpeg", "jpg", "png", ...
QList<QByteArray> PictureSuffixes();

// Where a picture the user named goes, and in which format.
struct TPictureTarget {
    QString Name;
    QByteArray Format;
};

// The name with ".png" added when its file name has no suffix, and the
// format its suffix names, in any case. Throws TGravonError for a suffix
// that names no format Qt can write.
TPictureTarget PictureTargetFor(const QString& name);

// Writes the picture to the file in the format (a suffix of
// PictureSuffixes; a PNG as PngOfPicture encodes it), replacing it safely
// as the sets are: a failure leaves the old file whole and nothing half
// written behind. Throws TFileError with the program's file error texts, and
// TGravonError as PngOfPicture does, or for a picture the format cannot hold.
void WritePictureFile(
    const std::string& path, const QImage& picture, const QByteArray& format = "png");
