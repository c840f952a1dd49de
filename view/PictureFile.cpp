#include "PictureFile.h"

#include "Errors.h"
#include "FileAccess.h"

#include <QBuffer>
#include <QByteArray>

void WritePictureFile(const std::string& path, const QImage& picture)
{
    // The whole file is made in memory first, so that only the safe write
    // touches the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG"))
        throw TGravonError("The view has no picture to export");
    ReplaceFileContents(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
