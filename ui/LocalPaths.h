#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <string>

// The file routines take paths as the system's bytes; the window holds them
// as text. Bytes need not be UTF-8, and Qt decodes a stray byte to U+FFFD and
// so loses it. Such a byte is held as the lone surrogate U+DC00 + byte
// instead (a stray byte is 0x80 or more), which turns back into that byte, so
// that every name comes back to the file routines as it came from them.

namespace LocalPathsDetail {

constexpr char16_t StrayByteBase = 0xDC00;

// The length of the valid UTF-8 character at text[at], or 0 for a stray byte.
inline std::size_t Utf8Length(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char least = 0x80, most = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) least = 0xA0; // no overlong forms
        if (lead == 0xED) most = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) least = 0x90;
        if (lead == 0xF4) most = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < least || byte(at + 1) > most) return 0;
    for (std::size_t i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

inline bool IsStrayByte(const QString& text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    return c >= StrayByteBase + 0x80 && c <= StrayByteBase + 0xFF
        && (at == 0 || !text[at - 1].isHighSurrogate());
}

} // namespace LocalPathsDetail

inline std::string LocalPath(const QString& name)
{
    using namespace LocalPathsDetail;
    std::string path;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= name.size(); ++at) {
        if (at < name.size() && !IsStrayByte(name, at)) continue;
        path += QFile::encodeName(name.mid(start, at - start)).toStdString();
        if (at < name.size()) path += static_cast<char>(name[at].unicode() - StrayByteBase);
        start = at + 1;
    }
    return path;
}

// The folder of the program's own files by the freedesktop rules, from the
// values of XDG_CONFIG_HOME and HOME (null when unset): $XDG_CONFIG_HOME/
// kestrovane, or $HOME/.config/kestrovane when that is unset or empty. A
// relative value is no value, so that the current folder never stands in for
// the user's own. Empty when neither names an absolute folder.
inline std::string ConfigurationFolder(const char* configHome, const char* home)
{
    const auto absolute = [](const char* value) { return value && value[0] == '/'; };
    const auto below = [](std::string folder, const char* rest) {
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        return folder + rest;
    };
    if (absolute(configHome)) return below(configHome, "/kestrovane");
    if (absolute(home)) return below(home, "/.config/kestrovane");
    return {};
}

inline QString DisplayName(const std::string& path)
{
    using namespace LocalPathsDetail;
    QString name;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t length = at < path.size() ? Utf8Length(path, at) : 0;
        if (length > 0) {
            at += length;
            continue;
        }
        name += QFile::decodeName(
            QByteArray(path.data() + start, static_cast<qsizetype>(at - start)));
        if (at == path.size()) break;
        name += QChar(static_cast<char16_t>(StrayByteBase + static_cast<unsigned char>(path[at])));
        start = ++at;
    }
    return name;
}
