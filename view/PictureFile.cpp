#include "PictureFile.h"

#include "Errors.h"
#include "FileAccess.h"
#include "PixelRuns.h"

#include <QBuffer>
#include <QImageWriter>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr int MaxPaletteSize = 256;
constexpr QRgb ViewBlackArgb = 0xff000000;

// The distinct colours of a picture, in the order they first appear, but
// black first, so that the erased view is zero bytes whatever lies at its
// top left corner.
struct TPalette {
    std::array<QRgb, MaxPaletteSize> Colours {};
    int Count = 0;

    // The colour's index, added when new; -1 when the palette is full.
    int IndexOf(QRgb colour)
    {
        for (int i = 0; i < Count; ++i)
            if (Colours[static_cast<std::size_t>(i)] == colour) return i;
        if (Count == MaxPaletteSize) return -1;
        Colours[static_cast<std::size_t>(Count)] = colour;
        return Count++;
    }
};

// What libpng is told about the rows, which hold the picture as it goes into
// the file: palette indices packed at Bits a pixel, or RGB or RGBA bytes.
struct TPngLayout {
    int Width = 0;
    int Height = 0;
    int Bits = 8;
    int ColourType = PNG_COLOR_TYPE_PALETTE;
    const TPalette* Palette = nullptr;
    bool Alpha = false;
    const unsigned char* Rows = nullptr;
    std::size_t Stride = 0;
};

int BitsFor(int colours)
{
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    if (colours <= 16) return 4;
    return 8;
}

// The palette of the picture, or false when it has more colours than a
// palette holds.
bool CollectPalette(const QImage& image, TPalette& palette)
{
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; x = EndOfRun(line, x, width, line[x]))
            if (palette.IndexOf(line[x]) < 0) return false;
    }
    const auto end = palette.Colours.begin() + palette.Count;
    const auto black = std::find(palette.Colours.begin(), end, QRgb(ViewBlackArgb));
    if (black != end) std::rotate(palette.Colours.begin(), black, black + 1);
    return true;
}

// The picture's rows as palette indices of `bits` bits, the leftmost pixel
// in the highest bits of a byte, as PNG packs them.
std::vector<unsigned char> PackedIndices(
    const QImage& image, TPalette& palette, int bits, std::size_t stride)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<unsigned char> rows(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* out = rows.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width;) {
            const int end = EndOfRun(line, x, width, line[x]);
            const int index = palette.IndexOf(line[x]);
            for (; index != 0 && x < end; ++x) {
                const int bit = x * bits;
                const int shift = 8 - bits - bit % 8;
                out[bit / 8] = static_cast<unsigned char>(out[bit / 8] | (index << shift));
            }
            x = end;
        }
    }
    return rows;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        bytes->append(reinterpret_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory");
}

void FlushNothing(png_structp) { }

[[noreturn]] void LeaveOnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng's warnings concern only what it was asked to write, which is fixed.
void IgnorePngWarning(png_structp, png_const_charp) { }

// libpng reports errors by longjmp, which skips destructors: nothing here
// owns memory, and the bytes live outside. False when libpng failed.
bool EncodeRows(const TPngLayout& layout, std::string& bytes)
{
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, LeaveOnPngError, IgnorePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
    if (layout.ColourType == PNG_COLOR_TYPE_PALETTE) {
        // Few colours on black: unfiltered rows are long runs of one byte,
        // which run-length matching finds at a fraction of a full search.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_strategy(png, Z_RLE);
        png_set_compression_level(png, 1);
    } else {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width),
        static_cast<png_uint_32>(layout.Height), layout.Bits, layout.ColourType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (layout.Palette) {
        std::array<png_color, MaxPaletteSize> colours {};
        std::array<png_byte, MaxPaletteSize> alphas {};
        for (int i = 0; i < layout.Palette->Count; ++i) {
            const QRgb c = layout.Palette->Colours[static_cast<std::size_t>(i)];
            colours[static_cast<std::size_t>(i)] = { static_cast<png_byte>(qRed(c)),
                static_cast<png_byte>(qGreen(c)), static_cast<png_byte>(qBlue(c)) };
            alphas[static_cast<std::size_t>(i)] = static_cast<png_byte>(qAlpha(c));
        }
        png_set_PLTE(png, info, colours.data(), layout.Palette->Count);
        if (layout.Alpha) png_set_tRNS(png, info, alphas.data(), layout.Palette->Count, nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < layout.Height; ++y)
        png_write_row(png, layout.Rows + layout.Stride * static_cast<std::size_t>(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string EncodePicture(const QImage& picture)
{
    const bool alpha = picture.hasAlphaChannel();
    // Straight 32-bit colours, whatever the picture's own format.
    const QImage image
        = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) throw std::bad_alloc();

    TPngLayout layout;
    layout.Width = image.width();
    layout.Height = image.height();
    layout.Alpha = alpha;
    TPalette palette;
    std::vector<unsigned char> packed;
    QImage trueColour;
    if (CollectPalette(image, palette)) {
        layout.Bits = BitsFor(palette.Count);
        layout.Palette = &palette;
        layout.Stride = (static_cast<std::size_t>(layout.Width) * layout.Bits + 7) / 8;
        packed = PackedIndices(image, palette, layout.Bits, layout.Stride);
        layout.Rows = packed.data();
    } else {
        trueColour = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        if (trueColour.isNull()) throw std::bad_alloc();
        layout.ColourType = alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
        layout.Rows = trueColour.constBits();
        layout.Stride = static_cast<std::size_t>(trueColour.bytesPerLine());
    }
    std::string bytes;
    // Room for what an unfiltered, barely compressed picture takes.
    bytes.reserve(layout.Stride * static_cast<std::size_t>(layout.Height) / 8 + 4096);
    if (!EncodeRows(layout, bytes)) throw std::bad_alloc();
    return bytes;
}

} // namespace

std::string PngOfPicture(const QImage& picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw TGravonError("The view has no picture to export");
    try {
        return EncodePicture(picture);
    } catch (const std::bad_alloc&) {
        throw TGravonError("Not enough memory to encode a " + std::to_string(picture.width())
            + "\u00d7" + std::to_string(picture.height()) + " picture");
    }
}

QList<QByteArray> PictureSuffixes()
{
    // Icons would shrink the picture to their 256 pixels, and these formats
    // would drop its colours: neither holds what the view shows.
    static const QList<QByteArray> NotThePicture { "cur", "icns", "ico", "pbm", "pgm", "wbmp",
        "xbm" };
    QList<QByteArray> suffixes;
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        const QByteArray suffix = format.toLower();
        if (!NotThePicture.contains(suffix)) suffixes << suffix;
    }
    std::sort(suffixes.begin(), suffixes.end());
    suffixes.erase(std::unique(suffixes.begin(), suffixes.end()), suffixes.end());
    return suffixes;
}

TPictureTarget PictureTargetFor(const QString& name)
{
    // Only the file's own name has a suffix; a dot in a folder's is none.
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= slash + 1 || dot == name.size() - 1) {
        // A name ending in its dot asks for the suffix as much as one without.
        const bool endsInDot = dot > slash + 1;
        return { name + (endsInDot ? QStringLiteral("png") : QStringLiteral(".png")), "png" };
    }
    const QByteArray suffix = name.mid(dot + 1).toLower().toUtf8();
    const QList<QByteArray> known = PictureSuffixes();
    if (!known.contains(suffix)) {
        const QByteArray list = "." + known.join(", .");
        throw TGravonError("Pictures cannot be written as '." + name.mid(dot + 1).toStdString()
            + "'; choose a name ending in one of " + list.toStdString());
    }
    return { name, suffix };
}

void WritePictureFile(const std::string& path, const QImage& picture, const QByteArray& format)
{
    if (format == "png") {
        const std::string bytes = PngOfPicture(picture);
        ReplaceFileContents(path, bytes.data(), bytes.size());
        return;
    }
    if (picture.isNull()) throw TGravonError("The view has no picture to export");
    // The whole file is made in memory first, so that only the safe write
    // touches the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        throw TGravonError("The picture cannot be written as " + format.toUpper().toStdString()
            + ": " + writer.errorString().toStdString());
    ReplaceFileContents(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
