#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// The file routines take paths as the system's bytes; the window shows them
// as text.
inline std::string LocalPath(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

inline QString DisplayName(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
