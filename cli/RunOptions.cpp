/*
 * Turns the program's arguments into a TRunOptions, or throws TUsageError with a text fit to
 * print. ArgumentsOf widens argv byte by byte, ParseRunOptions feeds that to a freshly built
 * TRunnerParser, and small readers convert and range-check each value before it is stored.
 * RunnerHelpText builds the same parser, so the help and the accepted options come from one table.
 * Nothing here opens the set or an output; only the text of the command line is judged.
 */
#include "RunOptions.h"

#include "FilmFile.h"
#include "FrameView.h"
#include "LawNames.h"
#include "NumberFormat.h"
#include "PassThreads.h"

#include <QCommandLineParser>

#include <utility>

namespace {

constexpr const char* ProgramName = "kestrovane-run";

// The table of options. A new option needs a member here, its place in the addOptions call, and a
// line in ParseRunOptions that reads it. Defaults are kept as text: value() returns them when the
// option is absent, so they pass through the same readers as typed values, while isSet() stays
// false for them.
struct TRunnerParser {
    QCommandLineParser Parser;
    QCommandLineOption Law { { "l", "law" },
        QString::fromStdString("Law of the run: " + LawChoice() + " (default E)."), "LAW", "E" };
    QCommandLineOption Passes { { "n", "passes" },
        "Number of passes to run (default 1; 0 runs none).", "N", "1" };
    QCommandLineOption Dt { "dt", "Time step instead of the set's own Dt ('.' as separator).",
        "VALUE" };
    QCommandLineOption Out { { "o", "out" }, "Write the resulting set to FILE (a gravon file).",
        "FILE" };
    QCommandLineOption List { "list", "Print the listing after the run: positions or velocities.",
        "MODE" };
    QCommandLineOption Trace { "trace",
        "Write a CSV line pass,slot,x,y,z,v,u,w per present slot after every K-th pass "
        "(K, 2K, ...; pass 0, the set as read, is not written), with '.' and 21 significant "
        "digits so that the numbers read back as the same values.",
        "FILE" };
    QCommandLineOption Archive { "archive",
        "Keep the set at pass 0 and after every K-th pass in FILE, a new archive that "
        "Python's kestrovane.Archive reads (an existing file is refused).",
        "FILE" };
    QCommandLineOption Every { "every",
        "Interval K in passes of --trace, --archive, --frames and --film (default 1).", "K", "1" };
    QCommandLineOption Threads { "threads",
        "Threads the passes are shared among, 1 to 64 (default KESTROVANE_THREADS, else 1), "
        "at most one per processor the run may use; the results are the same on any number.",
        "N" };
    QCommandLineOption Frames { "frames",
        "Write the view of the run as PNG pictures DIR/frame-000000.png, frame-000001.png, ...: "
        "pass 0 first, then every K-th pass, drawn as the window draws its view.",
        "DIR" };
    QCommandLineOption Film { "film",
        "Write the view of the run, as --frames draws it, as a film: FILE.mp4 (H.264), "
        "FILE.webm (VP9) or FILE.mkv (FFV1, lossless).",
        "FILE" };
    QCommandLineOption Fps { "fps", "Frames per second of the film (default 30).", "F", "30" };
    QCommandLineOption Size { "size",
        "Size of the frames in pixels (default 604x203, the window's view in a frame 4 pixels "
        "wide; the window's own view is as wide as its frame, as Export Picture shows).",
        "WxH", "604x203" };
    QCommandLineOption Turn { "turn",
        "View angles of the frames about the x, y and z axes in radians ('.' as separator; "
        "default 0,0,0).",
        "AX,AY,AZ", "0,0,0" };
    QCommandLineOption Zoom { "zoom", "Zoom of the frames: one unit is Z/2 pixels (default 120).",
        "Z", "120" };
    QCommandLineOption Numbers { "numbers",
        "Write the slot number beside each point of the frames." };
    QCommandLineOption Trails { "trails",
        "Draw behind each moving gravon a fading line through its last 256 positions, as "
        "View > Show Trails does." };
    QCommandLineOption ReplaceFrames { "replace-frames",
        "Remove the frame-*.png files of an earlier run from DIR before the first frame; "
        "without it a DIR that holds such files is refused." };
    QCommandLineOption Help { "help", "Show this help." };
    QCommandLineOption Version { "version", "Show the version." };

    TRunnerParser()
    {
        Parser.setApplicationDescription(
            "Runs a gravon set for a number of passes without a window, with the engine\n"
            "of the desktop program. The run starts at pass 0 with the set's own Dt,\n"
            "annihilation distance and annihilation switch.");
        // The parser keeps copies and later finds an option by its name, so the members serve as
        // keys for isSet() and value(). An option left out of this list is refused as unknown when
        // typed.
        Parser.addOptions({ Law, Passes, Dt, Out, List, Trace, Archive, Every, Threads, Frames,
            Film, Fps, Size, Turn, Zoom, Numbers, Trails, ReplaceFrames, Help, Version });
        Parser.addPositionalArgument("SET.ulv", "The gravon file to run.");
    }
};

// The command line comes in as Latin-1, one character for each byte, so that
// names and texts go back out as the very bytes they were, UTF-8 or not.
std::string Bytes(const QString& text)
{
    // Undoes the fromLatin1 of ArgumentsOf: the byte C3 became the character U+00C3 and becomes C3
    // again. It holds only for text that came in that way, as a character above U+00FF has no
    // Latin-1 byte.
    return text.toLatin1().toStdString();
}

std::string PathArgument(const QString& text, const char* option)
{
    // An empty path in TRunOptions means that the output was not asked for, so an empty argument
    // let through here would drop the output without a word.
    if (text.isEmpty()) throw TUsageError(std::string("--") + option + ": Invalid filename.");
    return Bytes(text);
}

std::int64_t WholeNumber(const QString& text, const char* option, std::int64_t least)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // ok is false for empty text, for trailing characters as in "10x" or "2.5", and for a number
    // beyond 64 bits, so all of these get the same message as a value below least.
    if (!ok || value < least) {
        throw TUsageError(std::string("--") + option + " needs a whole number of "
            + std::to_string(least) + " or more, not '" + Bytes(text) + "'.");
    }
    return value;
}

long double RealOf(const QString& text, const char* option)
{
    try {
        return ParseReal(Bytes(text));
    } catch (const TConvertError& e) {
        // The caller of ParseRunOptions handles TUsageError and TFileError, so a conversion error
        // is rethrown as the former, with the option named in front.
        throw TUsageError(std::string("--") + option + ": " + e.what() + ".");
    }
}

void ReadFrameSize(const QString& text, TRunOptions& options)
{
    // "604x203" splits into "604" and "203". With any other number of parts, as in "604" or
    // "604x203x1", neither toInt runs, both flags stay false and the text is refused.
    const QStringList sides = text.split(QLatin1Char('x'));
    bool wide = false, high = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
    if (!wide || !high || width < 1 || height < 1 || width > MaxFrameSide
        || height > MaxFrameSide) {
        throw TUsageError("--size takes WxH, each from 1 to " + std::to_string(MaxFrameSide)
            + ", not '" + Bytes(text) + "'.");
    }
    options.FrameWidth = width;
    options.FrameHeight = height;
}

void ReadTurn(const QString& text, TRunOptions& options)
{
    // The comma separates the angles, so it cannot also be a decimal sign: "0,5,0,0" gives four
    // parts and is refused, where "0.5,0,0" gives three.
    const QStringList angles = text.split(QLatin1Char(','));
    if (angles.size() != 3)
        throw TUsageError("--turn takes three angles AX,AY,AZ, not '" + Bytes(text) + "'.");
    options.TurnX = RealOf(angles[0], "turn");
    options.TurnY = RealOf(angles[1], "turn");
    options.TurnZ = RealOf(angles[2], "turn");
}

double FilmRateOf(const QString& text)
{
    // Compared as the film writer takes it: 0.001 read as an extended real
    // lies just below the double 0.001.
    const double rate = static_cast<double>(RealOf(text, "fps"));
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(rate >= MinFilmRate && rate <= MaxFilmRate)) {
        throw TUsageError(
            "--fps takes from 0.001 to 1000 frames per second, not '" + Bytes(text) + "'.");
    }
    return rate;
}

TGravonLaw LawNamed(const QString& name)
{
    if (const TLawName* entry = FindLaw(name.toStdString())) return entry->Law;
    throw TUsageError("Unknown law '" + Bytes(name) + "': choose " + LawChoice() + ".");
}

} // namespace

TRunOptions ParseRunOptions(const QStringList& arguments)
{
    TRunnerParser p;
    // parse() only reports failure, where process() would print the message and end the program
    // itself; it also needs no application object, and none exists yet at this point.
    if (!p.Parser.parse(arguments)) throw TUsageError(Bytes(p.Parser.errorText()));

    TRunOptions options;
    options.Help = p.Parser.isSet(p.Help);
    options.Version = p.Parser.isSet(p.Version);
    // Help and version win over everything below, so they need no set and other values go
    // unchecked. An unknown option beside them still fails, as parse() has run already.
    if (options.Help || options.Version) return options;

    const QStringList sets = p.Parser.positionalArguments();
    if (sets.isEmpty()) throw TUsageError("No gravon set given (SET.ulv).");
    if (sets.size() > 1) throw TUsageError("Only one gravon set can be run at a time.");
    options.SetPath = Bytes(sets.front());

    options.Law = LawNamed(p.Parser.value(p.Law));
    // Zero passes are allowed, and the set is then only read and written out. The interval must be
    // at least 1, because the run takes the pass number modulo it.
    options.Passes = WholeNumber(p.Parser.value(p.Passes), "passes", 0);
    options.Every = WholeNumber(p.Parser.value(p.Every), "every", 1);
    std::optional<int> threads;
    if (p.Parser.isSet(p.Threads)) {
        const std::string text = Bytes(p.Parser.value(p.Threads));
        threads = ParseThreadCount(text);
        if (!threads) throw TUsageError(ThreadCountError("--threads", text) + ".");
    }
    // Called with or without --threads: an empty threads leaves the choice to PassThreadCount,
    // with 1 as its second argument. Its errors therefore need turning into usage errors even when
    // the option was not typed.
    try {
        options.Threads = PassThreadCount(threads, 1);
    } catch (const TGravonError& e) {
        throw TUsageError(std::string(e.what()) + ".");
    }
    // Dt has no default text, so it is read only when given; left empty, it lets the run keep the
    // step that came with the set.
    if (p.Parser.isSet(p.Dt)) options.Dt = RealOf(p.Parser.value(p.Dt), "dt");
    if (p.Parser.isSet(p.Out)) options.OutPath = PathArgument(p.Parser.value(p.Out), "out");
    if (p.Parser.isSet(p.Trace)) options.TracePath = PathArgument(p.Parser.value(p.Trace), "trace");
    if (p.Parser.isSet(p.Archive))
        options.ArchivePath = PathArgument(p.Parser.value(p.Archive), "archive");
    if (p.Parser.isSet(p.Frames)) {
        options.FramesPath = PathArgument(p.Parser.value(p.Frames), "frames");
        options.ReplaceFrames = p.Parser.isSet(p.ReplaceFrames);
    } else if (p.Parser.isSet(p.ReplaceFrames)) {
        throw TUsageError("--replace-frames needs --frames.");
    }
    if (p.Parser.isSet(p.Film)) {
        options.FilmPath = PathArgument(p.Parser.value(p.Film), "film");
        // The kind of film follows from the name alone, so a wrong ending is refused here, before
        // any pass is run.
        if (!FilmKindOf(options.FilmPath)) {
            throw TUsageError("--film: a film's name ends in " + std::string(FilmSuffixes)
                + ", not '" + options.FilmPath + "'.");
        }
        options.FilmRate = FilmRateOf(p.Parser.value(p.Fps));
    } else if (p.Parser.isSet(p.Fps)) {
        throw TUsageError("--fps needs --film.");
    }
    // Frames and film share one picture, so either option brings these in. Absent ones are read
    // from their default texts, for example "604x203" for the size.
    if (p.Parser.isSet(p.Frames) || p.Parser.isSet(p.Film)) {
        ReadFrameSize(p.Parser.value(p.Size), options);
        ReadTurn(p.Parser.value(p.Turn), options);
        options.Zoom = RealOf(p.Parser.value(p.Zoom), "zoom");
        options.Numbers = p.Parser.isSet(p.Numbers);
        options.Trails = p.Parser.isSet(p.Trails);
    } else {
        // Drawing options without anything to draw are refused rather than ignored. isSet() does
        // not count defaults, so only typed ones are caught. The last name is the one shown, which
        // is the long form in this table.
        for (const QCommandLineOption* o : { &p.Size, &p.Turn, &p.Zoom, &p.Numbers, &p.Trails }) {
            if (p.Parser.isSet(*o)) {
                throw TUsageError(
                    "--" + Bytes(o->names().constLast()) + " needs --frames or --film.");
            }
        }
    }
    // ListVelocities has three states: empty prints no listing, false lists positions and true
    // lists velocities. Code that asks whether there is a listing must test the optional, not the
    // value in it.
    if (p.Parser.isSet(p.List)) {
        const QString mode = p.Parser.value(p.List);
        if (mode == "positions")
            options.ListVelocities = false;
        else if (mode == "velocities")
            options.ListVelocities = true;
        else
            throw TUsageError("--list takes positions or velocities, not '" + Bytes(mode) + "'.");
    }
    return options;
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    // The program's name at index 0 is kept, because parse() skips the first entry. Each byte
    // becomes one character, so a two-byte UTF-8 letter is two characters until Bytes joins them
    // again.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLatin1(argv[i]);
    return arguments;
}

std::string RunnerHelpText()
{
    TRunnerParser p;
    // Without an application object the parser cannot know the program's name.
    QString text = p.Parser.helpText();
    text.replace("<executable_name>", ProgramName);
    // These numbers must agree with the exit codes in main: a signal gives 128 plus its number, so
    // SIGHUP (1) is 129, SIGINT (2) is 130 and SIGTERM (15) is 143.
    text += "\nExit status:\n"
            "  0  every pass ran.\n"
            "  1  a floating-point fault stopped the run; --out and --list still give the\n"
            "     set as the last completed pass left it, and the frames end with that pass.\n"
            "  2  a bad command line, or a file that cannot be read or written.\n"
            "  129, 130, 143  SIGHUP, Ctrl+C (SIGINT) or SIGTERM stopped the run after a\n"
            "     whole pass; the outputs are written as for 1.\n";
    // UTF-8 here, not Bytes: this text comes from the program itself, and the law choices in it
    // were read in with fromStdString, which takes UTF-8.
    return text.toStdString();
}
