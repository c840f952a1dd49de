#include "FilmFile.h"

#include "Errors.h"
#include "FileAccess.h"
#include "PixelRuns.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <strings.h>

const char* const FilmSuffixes = ".mp4, .webm or .mkv";

namespace {

struct TKindSetting {
    TFilmKind Kind;
    const char* Suffix;
    const char* Muxer;
    const char* Encoder;
    AVPixelFormat Pixels;
};

// FFV1 takes the picture's own bytes (B, G, R and one unused), so nothing is
// converted and nothing is lost.
constexpr TKindSetting KindSettings[] = {
    { TFilmKind::H264, ".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P },
    { TFilmKind::Vp9, ".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P },
    { TFilmKind::Ffv1, ".mkv", "matroska", "ffv1", AV_PIX_FMT_BGR0 },
};

const TKindSetting& SettingOf(TFilmKind kind)
{
    return *std::find_if(std::begin(KindSettings), std::end(KindSettings),
        [&](const TKindSetting& s) { return s.Kind == kind; });
}

std::string AvErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Bytes between two encoder calls: what the muxer writes goes out in pieces
// of this size.
constexpr int IoBufferSize = 1 << 16;

constexpr QRgb OpaqueBlack = 0xff000000;

bool IsBlack(QRgb c)
{
    return (c & 0xffffff) == 0;
}

// The 2 x 2 block of pixels whose top left one is (x, y); those beyond the
// picture, in the margin of an odd size, are black.
std::array<QRgb, 4> BlockAt(const QImage& picture, int x, int y)
{
    std::array<QRgb, 4> block {};
    for (int i = 0; i < 4; ++i) {
        const int px = x + i % 2;
        const int py = y + i / 2;
        block[static_cast<std::size_t>(i)] = px < picture.width() && py < picture.height()
            ? reinterpret_cast<const QRgb*>(picture.constScanLine(py))[px]
            : OpaqueBlack;
    }
    return block;
}

// The picture in BT.601's studio range, which the stream is tagged with: Y
// for every pixel, U and V for every 2 x 2 block from the block's mean, so a
// lone coloured pixel on black keeps as much of its colour as 4:2:0 can.
// Black, most of a view, is where the planes are only filled; the rest is
// converted pixel by pixel (a general converter costs more than the coder).
void ToYuv420(const QImage& picture, AVFrame* frame)
{
    constexpr std::uint8_t BlackY = 16;
    constexpr std::uint8_t NeutralChroma = 128;
    for (int y = 0; y < frame->height; ++y)
        std::memset(frame->data[0] + y * frame->linesize[0], BlackY,
            static_cast<std::size_t>(frame->width));
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < frame->height / 2; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], NeutralChroma,
                static_cast<std::size_t>(frame->width / 2));

    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        std::uint8_t* luma = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < width;) {
            if (IsBlack(line[x])) {
                x = std::max(x + 1, EndOfRun(line, x, width, line[x]));
                continue;
            }
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            luma[x] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            // The block's chroma, again for each of its pixels that is not black.
            int rs = 0, gs = 0, bs = 0;
            for (QRgb c : BlockAt(picture, x & ~1, y & ~1)) {
                rs += qRed(c);
                gs += qGreen(c);
                bs += qBlue(c);
            }
            const std::size_t at = static_cast<std::size_t>(x / 2);
            frame->data[1][(y / 2) * frame->linesize[1] + at]
                = static_cast<std::uint8_t>(((-38 * rs - 74 * gs + 112 * bs + 512) >> 10) + 128);
            frame->data[2][(y / 2) * frame->linesize[2] + at]
                = static_cast<std::uint8_t>(((112 * rs - 94 * gs - 18 * bs + 512) >> 10) + 128);
            ++x;
        }
    }
}

// The picture in 32-bit colours at the film's size: as it is where it fits.
QImage FittedTo(const QImage& picture, int width, int height)
{
    const bool ownFormat
        = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    if (picture.width() == width && picture.height() == height && ownFormat) return picture;
    QImage fitted(width, height, QImage::Format_RGB32);
    if (fitted.isNull()) throw std::bad_alloc();
    fitted.fill(OpaqueBlack);
    const QImage source = ownFormat ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (source.isNull() && !picture.isNull()) throw std::bad_alloc();
    const int rows = std::min(height, source.height());
    const auto bytes = static_cast<std::size_t>(std::min(width, source.width())) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(fitted.scanLine(y), source.constScanLine(y), bytes);
    return fitted;
}

void SetOption(AVCodecContext* codec, const char* name, const char* value)
{
    av_opt_set(codec->priv_data, name, value, 0);
}

} // namespace

std::optional<TFilmKind> FilmKindOf(const std::string& path)
{
    for (const TKindSetting& s : KindSettings) {
        const std::size_t n = std::strlen(s.Suffix);
        if (path.size() > n && ::strcasecmp(path.c_str() + path.size() - n, s.Suffix) == 0)
            return s.Kind;
    }
    return std::nullopt;
}

struct TFilmWriter::TState {
    explicit TState(const std::string& path)
        : File(path)
    {
    }
    ~TState()
    {
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        avformat_free_context(Format);
        if (Io) av_freep(&Io->buffer);
        avio_context_free(&Io);
    }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    // The file's own error when a write or seek of the muxer failed, else
    // the encoder's text for the step.
    void Check(int result, const char* step)
    {
        if (result >= 0) return;
        if (FileFailure) std::rethrow_exception(FileFailure);
        if (result == AVERROR(ENOMEM)) throw std::bad_alloc();
        throw TGravonError(
            std::string("The film cannot be made (") + step + "): " + AvErrorText(result));
    }

    void Open(TFilmKind kind, int width, int height, double rate);
    void Encode(const AVFrame* frame);

    // The muxer's output, into File. A C library lies between these and the
    // writer: nothing may be thrown through it.
    static int WriteToFile(void* opaque, std::uint8_t* data, int size)
    {
        auto* state = static_cast<TState*>(opaque);
        try {
            state->File.Write(data, static_cast<std::size_t>(size));
            return size;
        } catch (...) {
            state->FileFailure = std::current_exception();
            return AVERROR(EIO);
        }
    }

    static std::int64_t SeekInFile(void* opaque, std::int64_t offset, int whence)
    {
        auto* state = static_cast<TState*>(opaque);
        if (whence & AVSEEK_SIZE) return state->File.Length();
        whence &= ~AVSEEK_FORCE;
        if (whence == SEEK_END)
            offset += state->File.Length();
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        try {
            state->File.Seek(offset);
            return offset;
        } catch (...) {
            state->FileFailure = std::current_exception();
            return AVERROR(EIO);
        }
    }

    TFileReplacement File;
    std::exception_ptr FileFailure;
    int Width = 0, Height = 0;
    AVFormatContext* Format = nullptr;
    AVIOContext* Io = nullptr;
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    std::int64_t Frames = 0;
};

void TFilmWriter::TState::Open(TFilmKind kind, int width, int height, double rate)
{
    const TKindSetting& setting = SettingOf(kind);
    const bool yuv = setting.Pixels == AV_PIX_FMT_YUV420P;
    Width = width;
    Height = height;
    // 4:2:0 pictures are made of 2 x 2 blocks.
    const int filmWidth = yuv ? width + width % 2 : width;
    const int filmHeight = yuv ? height + height % 2 : height;

    const AVCodec* encoder = avcodec_find_encoder_by_name(setting.Encoder);
    if (!encoder)
        throw TGravonError(std::string("This FFmpeg has no ") + setting.Encoder + " encoder");
    Check(avformat_alloc_output_context2(&Format, nullptr, setting.Muxer, nullptr), "muxer");
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    if (!buffer) throw std::bad_alloc();
    Io = avio_alloc_context(buffer, IoBufferSize, 1, this, nullptr, WriteToFile,
        File.Seekable() ? SeekInFile : nullptr);
    if (!Io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    Io->seekable = File.Seekable() ? AVIO_SEEKABLE_NORMAL : 0;
    Format->pb = Io;
    // No random identifier, date or library version in the file: the same
    // pictures make the same bytes, whichever program writes them, and when.
    Format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    Codec = avcodec_alloc_context3(encoder);
    if (!Codec) throw std::bad_alloc();
    const AVRational frameRate = av_d2q(rate, 1000000);
    Codec->width = filmWidth;
    Codec->height = filmHeight;
    Codec->pix_fmt = setting.Pixels;
    Codec->time_base = av_inv_q(frameRate);
    Codec->framerate = frameRate;
    // One core, and the same bytes at every run for the same pictures.
    Codec->thread_count = 1;
    Codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (yuv) {
        // The matrix that the conversion below uses, so players undo it.
        Codec->colorspace = AVCOL_SPC_SMPTE170M;
        Codec->color_range = AVCOL_RANGE_MPEG;
    }
    switch (kind) {
    case TFilmKind::H264:
        // Pictures of a few points on black are small at any preset (3 KB a
        // frame at 1920 x 1080); the fastest costs a fifth of the default's
        // time and plays everywhere, without CABAC.
        SetOption(Codec, "preset", "ultrafast");
        SetOption(Codec, "crf", "18");
        break;
    case TFilmKind::Vp9:
        SetOption(Codec, "deadline", "realtime");
        SetOption(Codec, "cpu-used", "8");
        SetOption(Codec, "crf", "24");
        Codec->bit_rate = 0;
        break;
    case TFilmKind::Ffv1:
        Codec->level = 3;
        break;
    }
    if (Format->oformat->flags & AVFMT_GLOBALHEADER) Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(Codec, encoder, nullptr), "encoder");

    Stream = avformat_new_stream(Format, nullptr);
    if (!Stream) throw std::bad_alloc();
    Stream->time_base = Codec->time_base;
    Stream->avg_frame_rate = frameRate;
    Check(avcodec_parameters_from_context(Stream->codecpar, Codec), "stream");

    AVDictionary* options = nullptr;
    // An MP4 file that cannot be sought in keeps its index in every fragment.
    if (kind == TFilmKind::H264 && !File.Seekable())
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
    const int header = avformat_write_header(Format, &options);
    av_dict_free(&options);
    Check(header, "header");

    Frame = av_frame_alloc();
    Packet = av_packet_alloc();
    if (!Frame || !Packet) throw std::bad_alloc();
    Frame->format = Codec->pix_fmt;
    Frame->width = filmWidth;
    Frame->height = filmHeight;
    Check(av_frame_get_buffer(Frame, 0), "frame");
}

void TFilmWriter::TState::Encode(const AVFrame* frame)
{
    Check(avcodec_send_frame(Codec, frame), "encoding");
    for (;;) {
        const int got = avcodec_receive_packet(Codec, Packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        Check(got, "encoding");
        av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
        Packet->stream_index = Stream->index;
        Check(av_interleaved_write_frame(Format, Packet), "writing");
    }
}

TFilmWriter::TFilmWriter(const std::string& path, int width, int height, double rate)
{
    const std::optional<TFilmKind> kind = FilmKindOf(path);
    if (!kind) throw TGravonError(std::string("A film's name ends in ") + FilmSuffixes);
    if (width <= 0 || height <= 0) throw TGravonError("A film needs a picture with area");
    if (!(rate >= MinFilmRate && rate <= MaxFilmRate))
        throw TGravonError("A film has from 0.001 to 1000 frames per second");
    av_log_set_level(AV_LOG_QUIET);
    try {
        State = std::make_unique<TState>(path);
        State->Open(*kind, width, height, rate);
    } catch (const std::bad_alloc&) {
        throw TGravonError("Not enough memory for a " + std::to_string(width) + "\u00d7"
            + std::to_string(height) + " film");
    }
}

TFilmWriter::~TFilmWriter() = default;

int TFilmWriter::Frames() const
{
    return static_cast<int>(State->Frames);
}

void TFilmWriter::Write(const QImage& picture)
{
    TState& s = *State;
    try {
        const QImage image = FittedTo(picture, s.Width, s.Height);
        s.Check(av_frame_make_writable(s.Frame), "frame");
        if (s.Frame->format == AV_PIX_FMT_YUV420P)
            ToYuv420(image, s.Frame);
        else
            av_image_copy_plane(s.Frame->data[0], s.Frame->linesize[0], image.constBits(),
                static_cast<int>(image.bytesPerLine()), s.Width * 4, s.Height);
        s.Frame->pts = s.Frames;
        s.Encode(s.Frame);
        ++s.Frames;
    } catch (const std::bad_alloc&) {
        throw TGravonError("Not enough memory for the film's frames");
    }
}

void TFilmWriter::Finish()
{
    TState& s = *State;
    try {
        s.Encode(nullptr);
        s.Check(av_write_trailer(s.Format), "trailer");
        avio_flush(s.Io);
        s.Check(s.Io->error, "writing");
    } catch (const std::bad_alloc&) {
        throw TGravonError("Not enough memory for the film's frames");
    }
    s.File.Commit();
}
