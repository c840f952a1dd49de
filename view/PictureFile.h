#pragma once

#include <QImage>

#include <string>

// The picture as a PNG file, lossless. The view's pictures hold a few colours
// on black, so they are written with a palette of as few bits a pixel as
// their colours need, unfiltered rows and a fast run-length deflate: a frame
// then costs a tenth of what general settings cost, and its file is about as
// small. A picture of more than 256 colours is written as true colour. Throws
// TGravonError for a picture without area or without the memory to encode it.
std::string PngOfPicture(const QImage& picture);

// Writes the picture to the file as PngOfPicture encodes it, replacing it
// safely as the sets are: a failure leaves the old file whole and nothing
// half written behind. Throws TFileError with the program's file error
// texts, and TGravonError as PngOfPicture does.
void WritePictureFile(const std::string& path, const QImage& picture);
