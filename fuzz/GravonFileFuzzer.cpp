// Hostile gravon files: the input bytes are written to a file of their own
// size and go through the reader the program uses, then through everything
// that works on a loaded set: passes under every law, with the shared
// accelerations held to the checked ones bit for bit, the listings of every
// slot in both modes, and the drawing. Bytes beyond the record, which the
// reader ignores, give the camera its angles, zoom, shift and centre.

#include "Camera.h"
#include "Errors.h"
#include "FloatingPoint.h"
#include "GravonFile.h"
#include "GravonTableModel.h"
#include "Laws.h"
#include "Listing.h"
#include "NumberFormat.h"
#include "PassThreads.h"
#include "RunLoop.h"
#include "SceneDrawing.h"
#include "TestSets.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int PassesPerLaw = 3;
constexpr TGravonLaw AllLaws[] = { TGravonLaw::EGravons, TGravonLaw::PGravons,
    TGravonLaw::SEGravons, TGravonLaw::SPGravons, TGravonLaw::AcceleratZero };
// The longest text a number can have: sign, 15 digits, separator, "E-4951".
constexpr int LongestNumberText = 23;

void Check(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "gravon_file_fuzzer: %s\n", what);
    std::abort();
}

// One file per process, in a folder of its own, so parallel workers never
// share it.
const std::string& InputPath()
{
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "gravon-fuzz-XXXXXX");
        Check(::mkdtemp(folder.data()) != nullptr, "cannot make a temporary folder");
        return folder + "/set.ulv";
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
    }) == 0;
    (void)removedAtExit;
    return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    Check(file != nullptr, "cannot create the input file");
    // An empty input may come without any storage behind it.
    Check(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write the input file");
    Check(std::fclose(file) == 0, "cannot close the input file");
}

// What a save of the loaded world must write: the record as read, booleans
// as 0 or 1, padding zero.
TGravonFileRecord CanonicalRecord(TGravonFileRecord record)
{
    record.AnnEnabled = record.AnnEnabled != 0 ? 1 : 0;
    std::memset(record.Padding, 0, sizeof record.Padding);
    for (std::uint8_t& present : record.Present)
        present = present != 0 ? 1 : 0;
    return record;
}

// The start-up camera, with whatever the bytes after the record say instead.
TCamera CameraFrom(const std::uint8_t* tail, std::size_t size)
{
    TCamera camera;
    camera.Zoom = 120.0L;
    camera.ViewCenterX = 302;
    camera.ViewCenterY = 102;
    long double* const reals[] = { &camera.Teta, &camera.Psi, &camera.Phi, &camera.Zoom,
        &camera.PanOffsetX, &camera.PanOffsetY };
    for (long double* real : reals) {
        if (size < ExtendedSize) return camera;
        std::memcpy(real, tail, ExtendedSize);
        tail += ExtendedSize;
        size -= ExtendedSize;
    }
    for (std::int32_t* centre : { &camera.ViewCenterX, &camera.ViewCenterY }) {
        if (size < sizeof *centre) return camera;
        std::memcpy(centre, tail, sizeof *centre);
        tail += sizeof *centre;
        size -= sizeof *centre;
    }
    return camera;
}

// A listed number is "NAN", "INF", "-INF", or a text that reads back as a
// number listed the same way.
void CheckNumberText(const QString& cell, long double value)
{
    const std::string text = cell.toStdString();
    const bool finite = !std::isnan(value) && !std::isinf(value);
    if (text == "NAN" || text == "INF" || text == "-INF") {
        Check(!finite, "a finite value is listed as not a number or infinite");
        return;
    }
    Check(finite, "a value that is not finite is listed as a number");
    Check(!text.empty() && text.size() <= LongestNumberText, "a listed number has a wrong length");
    long double back = 0.0L;
    try {
        back = ParseReal(text);
    } catch (const TConvertError&) {
        Check(false, "a listed number does not read back");
    }
    Check(FormatGeneral(back) == text, "a listed number read back lists differently");
}

// The grid's cells, and the text listing of kestrovane-run and the Python
// module: each row the same slot number and the same five cells.
void CheckListing(const TGravonWorld& w)
{
    TGravonTableModel listing;
    for (const bool velocities : { false, true }) {
        listing.Fill({}, w, velocities);
        const QStringList lines = QString::fromStdString(ListingText(w, velocities)).split('\n');
        Check(lines.size() == MaxGravonCount + 2 && lines.back().isEmpty(),
            "the text listing has other lines than a header and one per slot");
        for (int slot = 1; slot <= MaxGravonCount; ++slot) {
            const TSlotReals* const columns[] = { &w.A, &w.B, velocities ? &w.V : &w.X,
                velocities ? &w.U : &w.Y, velocities ? &w.W : &w.Z };
            Check(listing.Cell(0, slot) == QString::number(slot), "a slot number is wrong");
            QStringList row { listing.Cell(0, slot) };
            for (int column = 1; column <= 5; ++column) {
                const QString cell = listing.Cell(column, slot);
                if (w.Present[slot])
                    CheckNumberText(cell, (*columns[column - 1])[slot]);
                else
                    Check(cell.isEmpty(), "an absent slot lists a value");
                row << cell;
            }
            Check(lines[slot] == row.join('\t'), "the text listing differs from the grid");
        }
    }
}

bool OnCanvasRange(std::int32_t pixel)
{
    return pixel >= -PixelLimit && pixel <= PixelLimit;
}

// The set drawn as the window draws it, slot numbers shown, on a small
// canvas: every projected pixel stays in range, and the picture holds only
// black and the lime of the points and their numbers.
void CheckDrawing(TCamera camera, const TGravonWorld& w)
{
    TViewCanvas canvas;
    ResizeCanvas(canvas, 64, 48);
    DrawGravons(canvas, w, camera, true);
    for (int slot = 1; slot <= w.GravonCount; ++slot) {
        if (w.Present[slot])
            Check(OnCanvasRange(camera.ScreenX[slot]) && OnCanvasRange(camera.ScreenY[slot]),
                "a pixel is out of range");
    }
    for (int y = 0; y < canvas.Image.height(); ++y) {
        for (int x = 0; x < canvas.Image.width(); ++x) {
            const QRgb pixel = canvas.Image.pixel(x, y);
            Check(pixel == ViewBlack || pixel == ViewLime, "the picture holds another colour");
        }
    }
}

// Bit for bit, except that a not-a-number result may come with either sign:
// the arithmetic leaves a NaN's sign open, and clang's optimiser uses that
// freedom where GCC does not.
bool SameResult(long double a, long double b)
{
    return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// The shared pass faults exactly when one of the checked routines does, and
// otherwise gives their results bit for bit.
void CompareAccelerations(const TGravonWorld& w)
{
    TSlotReals ax, ay, az;
    const bool shared = PassAccelerations(w, ax, ay, az);
    bool checkedFault = false;
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        try {
            const long double x = AccelX(w, k), y = AccelY(w, k), z = AccelZ(w, k);
            if (shared)
                Check(SameResult(x, ax[k]) && SameResult(y, ay[k]) && SameResult(z, az[k]),
                    "a shared acceleration differs from the checked one");
        } catch (const TFloatingPointError&) {
            checkedFault = true;
        }
    }
    Check(checkedFault == !shared, "the shared and the checked accelerations disagree on a fault");
}

void CheckPassedWorld(const TGravonWorld& w, std::int32_t counter)
{
    Check(w.TimeCount == counter, "the pass count is wrong");
    Check(!FloatingPointFaultRaised(), "a pass leaves a fault flag raised");
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        Check(SameBits(w.FigureX[k], w.X[k]) && SameBits(w.FigureY[k], w.Y[k])
                && SameBits(w.FigureZ[k], w.Z[k]),
            "a display copy differs from its position");
        if (k >= FirstMovingSlot)
            Check(SameBits(w.NewX[k], w.X[k]) && SameBits(w.NewY[k], w.Y[k])
                    && SameBits(w.NewZ[k], w.Z[k]) && SameBits(w.NewV[k], w.V[k])
                    && SameBits(w.NewU[k], w.U[k]) && SameBits(w.NewW[k], w.W[k]),
                "a working copy differs from its saved value after a pass");
    }
}

// A pass that faults is abandoned before its copy phase: the saved values,
// the flags and the count stay as they were.
void CheckAbandonedPass(const TGravonWorld& w, const TGravonWorld& before)
{
    Check(SameBits(w.A, before.A) && SameBits(w.B, before.B) && SameBits(w.X, before.X)
            && SameBits(w.Y, before.Y) && SameBits(w.Z, before.Z) && SameBits(w.V, before.V)
            && SameBits(w.U, before.U) && SameBits(w.W, before.W)
            && SameBits(w.FigureX, before.FigureX) && SameBits(w.FigureY, before.FigureY)
            && SameBits(w.FigureZ, before.FigureZ) && w.Present == before.Present
            && w.TimeCount == before.TimeCount,
        "a faulting pass changed the saved set");
    Check(!FloatingPointFaultRaised(), "a fault leaves its flag raised");
}

bool SameResults(const TSlotReals& a, const TSlotReals& b)
{
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!SameResult(a[k], b[k])) return false;
    }
    return true;
}

// The pass on three threads against the same pass on one: the same fault,
// or none, and the same values.
void CompareThreadedPass(const TGravonWorld& one, const std::string& oneFault,
    const TGravonWorld& before, std::int32_t counter)
{
    static TPassThreads threads(3);
    TGravonWorld w = before;
    std::string fault;
    try {
        RunPass(w, counter, &threads);
    } catch (const TFloatingPointError& e) {
        fault = e.what();
    }
    Check(fault == oneFault, "a pass on threads faults otherwise than on one");
    bool same = w.Present == one.Present && w.TimeCount == one.TimeCount;
    for (TSlotReals TGravonWorld::*values :
        { &TGravonWorld::X, &TGravonWorld::Y, &TGravonWorld::Z, &TGravonWorld::V, &TGravonWorld::U,
            &TGravonWorld::W, &TGravonWorld::NewX, &TGravonWorld::NewY, &TGravonWorld::NewZ,
            &TGravonWorld::NewV, &TGravonWorld::NewU, &TGravonWorld::NewW, &TGravonWorld::FigureX,
            &TGravonWorld::FigureY, &TGravonWorld::FigureZ })
        same = same && SameResults(w.*values, one.*values);
    Check(same, "a pass on threads gives other values than on one");
}

void RunEveryLaw(const TGravonWorld& loaded, const TCamera& camera)
{
    for (const TGravonLaw law : AllLaws) {
        TGravonWorld w = loaded;
        w.Law = law;
        std::int32_t counter = w.TimeCount;
        for (int pass = 0; pass < PassesPerLaw; ++pass) {
            CompareAccelerations(w);
            const TGravonWorld before = w;
            try {
                counter = RunPass(w, counter);
            } catch (const TFloatingPointError& e) {
                CheckAbandonedPass(w, before);
                CompareThreadedPass(w, e.what(), before, before.TimeCount);
                break;
            }
            CompareThreadedPass(w, "", before, before.TimeCount);
            CheckPassedWorld(w, counter);
        }
        CheckListing(w);
        CheckDrawing(camera, w);
    }
}

} // namespace

// The slot numbers are drawn with fonts, which need a GUI application.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The text listing writes a full stop; the grid must use one too.
    qputenv("LC_ALL", "C");
    static int argc = 1;
    static char name[] = "gravon_file_fuzzer";
    static char* argv[] = { name, nullptr };
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteInput(data, size);
    TGravonFileRecord record;
    try {
        record = ReadGravonFile(InputPath());
    } catch (const TFileError& e) {
        Check(size < GravonRecordSize && std::string(e.what()) == "Read beyond end of file",
            "a file of a whole record fails to read, or a short one fails otherwise");
        return 0;
    }
    Check(size >= GravonRecordSize, "a short file reads");
    Check(std::memcmp(&record, data, GravonRecordSize) == 0, "the record is not the file's start");

    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons);
    WorldFromRecord(w, record);
    const TGravonFileRecord saved = RecordFromWorld(w);
    const TGravonFileRecord canonical = CanonicalRecord(record);
    Check(std::memcmp(&saved, &canonical, GravonRecordSize) == 0,
        "a loaded set saves other bytes than it read");

    const TCamera camera = CameraFrom(data + GravonRecordSize, size - GravonRecordSize);
    CheckListing(w);
    CheckDrawing(camera, w);
    RunEveryLaw(w, camera);
    return 0;
}
