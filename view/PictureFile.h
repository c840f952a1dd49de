#pragma once

#include <QImage>

#include <string>

// Writes the picture to the file as a PNG, replacing it safely as the sets
// are: a failure leaves the old file whole and nothing half written behind.
// Throws TFileError with the program's file error texts, and TGravonError
// for a picture without area.
void WritePictureFile(const std::string& path, const QImage& picture);
