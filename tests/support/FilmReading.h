#pragma once

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// What Debian's ffprobe and ffmpeg read of a film: its size, its rate as
// ffprobe gives it ("30/1"), and every frame as RGB bytes.
struct TReadFilm {
    int Width = 0;
    int Height = 0;
    std::string Rate;
    std::vector<std::string> Frames;
};

inline std::string OutputOf(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

// A film that does not play reads as no size and no frames.
inline TReadFilm ReadFilm(const std::string& path)
{
    TReadFilm film;
    const std::string quoted = "'" + path + "'";
    const std::string probe = OutputOf(std::string(FFPROBE_PROGRAM)
        + " -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate"
          " -of default=noprint_wrappers=1 "
        + quoted + " 2>/dev/null");
    char rate[64] = {};
    for (const char* line = probe.c_str(); *line; ++line) {
        std::sscanf(line, "width=%d", &film.Width);
        std::sscanf(line, "height=%d", &film.Height);
        std::sscanf(line, "r_frame_rate=%63s", rate);
        line = std::strchr(line, '\n');
        if (!line) break;
    }
    film.Rate = rate;
    if (film.Width <= 0 || film.Height <= 0) return film;
    const std::string bytes = OutputOf(std::string(FFMPEG_PROGRAM) + " -v error -i " + quoted
        + " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const std::size_t frameSize = static_cast<std::size_t>(film.Width) * film.Height * 3;
    for (std::size_t at = 0; at + frameSize <= bytes.size(); at += frameSize)
        film.Frames.push_back(bytes.substr(at, frameSize));
    return film;
}

// The picture's RGB bytes within a frame of the film's (maybe larger) size.
inline std::string RgbOf(const QImage& picture, int width, int height)
{
    std::string rgb(static_cast<std::size_t>(width) * height * 3, '\0');
    for (int y = 0; y < picture.height() && y < height; ++y)
        for (int x = 0; x < picture.width() && x < width; ++x) {
            const QRgb c = picture.pixel(x, y);
            char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<char>(qRed(c));
            p[1] = static_cast<char>(qGreen(c));
            p[2] = static_cast<char>(qBlue(c));
        }
    return rgb;
}

// Peak signal-to-noise ratio of two frames of one size, in dB; 99 for equal.
inline double Psnr(const std::string& a, const std::string& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}
