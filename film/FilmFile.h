#pragma once

#include <QImage>

#include <memory>
#include <optional>
#include <string>

// What a film's file name asks for, by its suffix.
enum class TFilmKind {
    H264, // .mp4: H.264, for sharing; every player has it
    Vp9, // .webm: VP9, for web pages
    Ffv1, // .mkv: FFV1, lossless: the frames come back as they were drawn
};

// The kind that the name's suffix (in any case) asks for, or none.
std::optional<TFilmKind> FilmKindOf(const std::string& path);

// The text naming the suffixes, for messages.
extern const char* const FilmSuffixes;

// Frames per second, from 1/1000 to 1000.
constexpr double MinFilmRate = 0.001;
constexpr double MaxFilmRate = 1000.0;
constexpr double DefaultFilmRate = 30.0;

// A video file made picture by picture, with Debian's FFmpeg libraries. It is
// written to a temporary file beside its name, which it takes only when
// Finish has written the whole film, so a film that fails on the way, or is
// never finished, leaves the old file (or none) under the name. Films of
// H.264 and VP9 have an even width and height: a picture of odd size gets a
// black column or row on the right or the bottom.
class TFilmWriter {
public:
    // Throws TFileError for the file and TGravonError for a film the
    // encoder cannot make (a size it refuses, an unknown suffix).
    TFilmWriter(const std::string& path, int width, int height, double rate);
    ~TFilmWriter();
    TFilmWriter(const TFilmWriter&) = delete;
    TFilmWriter& operator=(const TFilmWriter&) = delete;

    // Adds the picture as the next frame. A picture of another size (the
    // window's view after a resize) is cut or widened with black to the
    // film's, at its top left. Throws as the constructor does; the film is
    // then lost.
    void Write(const QImage& picture);
    // Ends the film and gives it its name. Throws as Write does.
    void Finish();

    int Frames() const;

private:
    struct TState;
    std::unique_ptr<TState> State;
};
