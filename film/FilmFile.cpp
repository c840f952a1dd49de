#include "FilmFile.h"

#include "Errors.h"
#include "FileAccess.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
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
        sws_freeContext(Convert);
        av_packet_free(&Packet);
        av_frame_free(&Padded);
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
    // The picture with a black margin, for a film of even size.
    AVFrame* Padded = nullptr;
    SwsContext* Convert = nullptr;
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
    Format->flags |= AVFMT_FLAG_CUSTOM_IO;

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
    if (yuv) {
        // The matrix that the conversion below uses, so players undo it.
        Codec->colorspace = AVCOL_SPC_SMPTE170M;
        Codec->color_range = AVCOL_RANGE_MPEG;
    }
    switch (kind) {
    case TFilmKind::H264:
        SetOption(Codec, "preset", "veryfast");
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
    if (!yuv) return;
    if (filmWidth != width || filmHeight != height) {
        Padded = av_frame_alloc();
        if (!Padded) throw std::bad_alloc();
        Padded->format = AV_PIX_FMT_BGR0;
        Padded->width = filmWidth;
        Padded->height = filmHeight;
        Check(av_frame_get_buffer(Padded, 0), "frame");
        for (int y = 0; y < filmHeight; ++y)
            std::memset(Padded->data[0] + y * Padded->linesize[0], 0,
                static_cast<std::size_t>(filmWidth) * 4);
    }
    // Each chroma sample the mean of its 2 x 2 pixels: of the filters, the
    // one that keeps single coloured pixels on black closest to their colour.
    Convert = sws_getContext(filmWidth, filmHeight, AV_PIX_FMT_BGR0, filmWidth, filmHeight,
        AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
    if (!Convert) throw std::bad_alloc();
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
    if (picture.width() != s.Width || picture.height() != s.Height)
        throw TGravonError("A film's pictures are all of one size");
    const QImage image
        = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    try {
        s.Check(av_frame_make_writable(s.Frame), "frame");
        if (s.Convert) {
            const std::uint8_t* source[4] = { image.constBits(), nullptr, nullptr, nullptr };
            int sourceStride[4] = { static_cast<int>(image.bytesPerLine()), 0, 0, 0 };
            if (s.Padded) {
                av_image_copy_plane(s.Padded->data[0], s.Padded->linesize[0], image.constBits(),
                    static_cast<int>(image.bytesPerLine()), s.Width * 4, s.Height);
                source[0] = s.Padded->data[0];
                sourceStride[0] = s.Padded->linesize[0];
            }
            sws_scale(s.Convert, source, sourceStride, 0, s.Frame->height, s.Frame->data,
                s.Frame->linesize);
        } else {
            av_image_copy_plane(s.Frame->data[0], s.Frame->linesize[0], image.constBits(),
                static_cast<int>(image.bytesPerLine()), s.Width * 4, s.Height);
        }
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
