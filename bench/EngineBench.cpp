#include "Errors.h"
#include "GravonFile.h"
#include "Laws.h"
#include "PassThreads.h"
#include "PlainDoublePass.h"
#include "RunLoop.h"
#include "TestSets.h"
#include "World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// The laws read as plainly as possible, with glibc's expl and logl: each axis
// routine recomputes the distance, the transcendental functions and every
// Power of every term. The engine's pass is measured against this.
namespace Literal {

long double Power(long double x, long double y)
{
    return std::exp(y * std::log(x));
}

long double Sin(long double x)
{
    return std::fabs(x) >= 0x1p63L ? 0.0L : std::sin(x);
}

long double Cos(long double x)
{
    return std::fabs(x) >= 0x1p63L ? 0.0L : std::cos(x);
}

enum class TAxis { X, Y, Z };

template <TAxis Axis> long double Accel(const TGravonWorld& w, int k)
{
    long double sum = 0.0L;
    for (int i = 1; i <= w.GravonCount; ++i) {
        if (!w.Present[i] || i == k) continue;
        const long double dx = w.X[k] - w.X[i];
        const long double dy = w.Y[k] - w.Y[i];
        const long double dz = w.Z[k] - w.Z[i];
        const long double q = (dx * dx + dy * dy) + dz * dz;
        const long double d = std::sqrt(q);
        const long double delta = Axis == TAxis::X ? dx : Axis == TAxis::Y ? dy : dz;
        const long double a = w.A[i];
        const long double b = w.B[i];
        switch (w.Law) {
        case TGravonLaw::EGravons:
            sum = sum - std::exp(-b / d) * (((delta * (1.0L / Power(q, 1.5L))) * a) * b);
            break;
        case TGravonLaw::PGravons:
            sum = (1.0L - std::log(d))
                    * (Power(d, b / d) * (((delta * (1.0L / Power(q, 1.5L))) * a) * b))
                + sum;
            break;
        case TGravonLaw::SEGravons: {
            const long double s = Sin(LawD * d) * LawC + d;
            const long double sp = Cos(LawD * d) * (LawC * LawD) + 1.0L;
            sum = sum
                - std::exp(-b / s)
                    * (((sp * ((1.0L / Power(s, 2.0L)) * (delta * (1.0L / Power(q, 1.0L))))) * a)
                        * b);
            break;
        }
        case TGravonLaw::SPGravons: {
            const long double s = Sin(LawD * d) * LawC + d;
            const long double sp = Cos(LawD * d) * (LawC * LawD) + 1.0L;
            sum = Power(d, b / s)
                    * ((((s - sp * (std::log(d) * d))
                            * ((1.0L / Power(s, 2.0L)) * (delta * (1.0L / Power(q, 1.0L)))))
                           * a)
                        * b)
                + sum;
            break;
        }
        case TGravonLaw::AcceleratZero:
            break;
        }
    }
    return sum;
}

[[gnu::noinline]] long double AccelX(const TGravonWorld& w, int k)
{
    return Accel<TAxis::X>(w, k);
}

[[gnu::noinline]] long double AccelY(const TGravonWorld& w, int k)
{
    return Accel<TAxis::Y>(w, k);
}

[[gnu::noinline]] long double AccelZ(const TGravonWorld& w, int k)
{
    return Accel<TAxis::Z>(w, k);
}

// Integration of every present moving gravon, then the copy phase. The set
// runs without annihilation, so that step is left out.
void Pass(TGravonWorld& w)
{
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        const long double ax = Literal::AccelX(w, k);
        w.NewV[k] = w.NewV[k] + ax * w.Dt;
        w.NewX[k] = w.NewX[k] + w.NewV[k] * w.Dt;
        const long double ay = Literal::AccelY(w, k);
        w.NewU[k] = w.NewU[k] + ay * w.Dt;
        w.NewY[k] = w.NewY[k] + w.NewU[k] * w.Dt;
        const long double az = Literal::AccelZ(w, k);
        w.NewW[k] = w.NewW[k] + az * w.Dt;
        w.NewZ[k] = w.NewZ[k] + w.NewW[k] * w.Dt;
    }
    CopyPhase(w);
    w.TimeCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(w.TimeCount) + 1u);
}

} // namespace Literal

// The floor of one pass: only the transcendental evaluations that no exact
// rewrite of the laws avoids, each by the x87 unit's own instruction (fyl2x
// for ln, f2xm1 and fscale for exp, fsin and fcos), on the distances of the
// set. Per pair with a moving member: ln q and exp(1.5 ln q), with ln d under
// P; or sin(D d), cos(D d), exp(ln q) and exp(2 ln s), with ln d under SP.
// Per moving gravon and partner: the weight exp(-B / d), exp((B / d) ln d),
// exp(-B / s) or exp((B / s) ln d). Nothing else of the pass is counted.
namespace Floor {

long double Ln(long double x)
{
    long double r;
    asm("fldln2; fxch; fyl2x" : "=t"(r) : "0"(x));
    return r;
}

long double Exp(long double x)
{
    long double r;
    asm("fldl2e; fmulp; fld %%st(0); frndint; fsubr %%st(0),%%st(1); fxch; f2xm1; fld1; faddp; "
        "fscale; fstp %%st(1)"
        : "=t"(r)
        : "0"(x));
    return r;
}

long double Sin(long double x)
{
    long double r;
    asm("fsin" : "=t"(r) : "0"(x));
    return r;
}

long double Cos(long double x)
{
    long double r;
    asm("fcos" : "=t"(r) : "0"(x));
    return r;
}

using TPairReals = std::array<std::array<long double, MaxGravonCount + 1>, MaxGravonCount + 1>;

// The sum of every evaluation, so that none can be left out.
long double Pass(const TGravonWorld& w)
{
    static TPairReals dd, lnd, ss;
    const int n = w.GravonCount;
    const TGravonLaw law = w.Law;
    const bool shared = law == TGravonLaw::EGravons || law == TGravonLaw::PGravons;
    const bool withLnD = law == TGravonLaw::PGravons || law == TGravonLaw::SPGravons;
    long double acc = 0.0L;
    for (int i = 1; i <= n; ++i) {
        if (!w.Present[i]) continue;
        for (int j = std::max(i + 1, FirstMovingSlot); j <= n; ++j) {
            if (!w.Present[j]) continue;
            const long double dx = w.X[i] - w.X[j];
            const long double dy = w.Y[i] - w.Y[j];
            const long double dz = w.Z[i] - w.Z[j];
            const long double q = (dx * dx + dy * dy) + dz * dz;
            const long double d = std::sqrt(q);
            const long double lq = Ln(q);
            if (shared) {
                acc += Exp(1.5L * lq);
            } else {
                const long double s = Sin(LawD * d) * LawC + d;
                acc += Cos(LawD * d);
                acc += Exp(lq);
                acc += Exp(2.0L * Ln(s));
                ss[i][j] = ss[j][i] = s;
            }
            if (withLnD) lnd[i][j] = lnd[j][i] = Ln(d);
            dd[i][j] = dd[j][i] = d;
        }
    }
    for (int k = FirstMovingSlot; k <= n; ++k) {
        if (!w.Present[k]) continue;
        for (int i = 1; i <= n; ++i) {
            if (!w.Present[i] || i == k) continue;
            const long double b = w.B[i];
            switch (law) {
            case TGravonLaw::EGravons:
                acc += Exp(-b / dd[k][i]);
                break;
            case TGravonLaw::PGravons:
                acc += Exp((b / dd[k][i]) * lnd[k][i]);
                break;
            case TGravonLaw::SEGravons:
                acc += Exp(-b / ss[k][i]);
                break;
            case TGravonLaw::SPGravons:
                acc += Exp((b / ss[k][i]) * lnd[k][i]);
                break;
            case TGravonLaw::AcceleratZero:
                break;
            }
        }
    }
    return acc;
}

} // namespace Floor

namespace {

// 5 fixed and 43 moving gravons on a jittered 4 x 4 x 3 lattice, 1.5 apart,
// so that no two come close enough for any law to fault. With kinds = 0
// every gravon has A and B of its own; with kinds = 2 the odd and the even
// slots share theirs, as gravons of two kinds do.
TGravonWorld SpreadSet(TGravonLaw law, int kinds)
{
    TGravonWorld w = EmptyWorld(law);
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_real_distribution<double> parameter(0.5, 2.0);
    std::uniform_real_distribution<double> speed(-0.5, 0.5);
    const auto draw = [&random](std::uniform_real_distribution<double>& d) {
        return static_cast<long double>(d(random));
    };
    for (int k = 1; k <= MaxGravonCount; ++k) {
        const int cell = k - 1;
        const long double a = draw(parameter);
        const long double b = draw(parameter);
        const bool kin = kinds == 2 && k > 2;
        const long double x = 1.5L * (cell % 4) + draw(jitter);
        const long double y = 1.5L * (cell / 4 % 4) + draw(jitter);
        const long double z = 1.5L * (cell / 16) + draw(jitter);
        const bool moves = k >= FirstMovingSlot;
        const long double v = moves ? draw(speed) : 0.0L;
        const long double u = moves ? draw(speed) : 0.0L;
        const long double wz = moves ? draw(speed) : 0.0L;
        PutGravon(w, k, kin ? w.A[k - 2] : a, kin ? w.B[k - 2] : b, x, y, z, v, u, wz);
    }
    return w;
}

// The example cloud: 5 fixed and 43 moving gravons spread over a cube,
// annihilation on, every moving pair of opposite kind able to annihilate.
TGravonWorld Cloud(TGravonLaw law)
{
    TGravonWorld w = EmptyWorld(law);
    WorldFromRecord(w, ReadGravonFile(EXAMPLES_DIR "/Cloud48.ulv"));
    w.Law = law;
    return w;
}

// set: 0 the lattice with parameters of every gravon's own, 1 the lattice
// with two kinds, 2 the example cloud.
TGravonWorld SetOf(TGravonLaw law, int set)
{
    return set == 2 ? Cloud(law) : SpreadSet(law, set == 1 ? 2 : 0);
}

// A comparison is only fair when both sides compute the same thing. The
// engine's exponential is not glibc's, so the last bits may differ: every
// acceleration and every value after one pass must agree to a relative
// 1E-15, which no wrong or missing term would pass.
bool Close(long double a, long double b)
{
    return std::fabs(a - b) <= 1E-15L * std::fabs(b);
}

bool Close(const TSlotReals& a, const TSlotReals& b)
{
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!Close(a[k], b[k])) return false;
    }
    return true;
}

bool CloseAccelerations(const TGravonWorld& w)
{
    TSlotReals ax, ay, az;
    if (!PassAccelerations(w, ax, ay, az)) return false;
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (w.Present[k]
            && !(Close(ax[k], Literal::AccelX(w, k)) && Close(ay[k], Literal::AccelY(w, k))
                && Close(az[k], Literal::AccelZ(w, k))))
            return false;
    }
    return true;
}

bool ClosePasses(const TGravonWorld& a, const TGravonWorld& b)
{
    return Close(a.X, b.X) && Close(a.NewX, b.NewX) && Close(a.Y, b.Y) && Close(a.NewY, b.NewY)
        && Close(a.Z, b.Z) && Close(a.NewZ, b.NewZ) && Close(a.V, b.V) && Close(a.NewV, b.NewV)
        && Close(a.U, b.U) && Close(a.NewU, b.NewU) && Close(a.W, b.W) && Close(a.NewW, b.NewW)
        && Close(a.FigureX, b.FigureX) && Close(a.FigureY, b.FigureY) && Close(a.FigureZ, b.FigureZ)
        && SameBits(a.A, b.A) && SameBits(a.B, b.B) && a.Present == b.Present
        && a.TimeCount == b.TimeCount;
}

void CheckBaselineMatchesEngine(TGravonLaw law, int set)
{
    TGravonWorld literal = SetOf(law, set);
    TGravonWorld engine = literal;
    const bool accelerations = CloseAccelerations(literal);
    Literal::Pass(literal);
    engine.TimeCount = RunPass(engine, engine.TimeCount);
    if (!accelerations || !ClosePasses(literal, engine)) {
        std::fprintf(stderr,
            "engine_bench: the engine's pass under law %d on set %d differs from the "
            "literal one; the comparison would not be fair\n",
            static_cast<int>(law), set);
        std::abort();
    }
}

TGravonWorld SetOf(const benchmark::State& state)
{
    return SetOf(static_cast<TGravonLaw>(state.range(0)), static_cast<int>(state.range(1)));
}

// The plain-double pass computes the same accelerations to about 10^-16 of
// the largest: 10^-13 leaves room for a sum of 47 terms and no room for a
// wrong or missing one, which shows at 10^-3 or worse.
void CheckPlainDoubleMatchesLiteral(TGravonLaw law, int set)
{
    const TGravonWorld w = SetOf(law, set);
    TPlainDoublePass plain(w);
    plain.Run();
    long double scale = 0.0L, worst = 0.0L;
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        const long double literal[]
            = { Literal::AccelX(w, k), Literal::AccelY(w, k), Literal::AccelZ(w, k) };
        const long double own[] = { plain.AccelX(k), plain.AccelY(k), plain.AccelZ(k) };
        for (int axis = 0; axis < 3; ++axis) {
            scale = std::max(scale, std::fabs(literal[axis]));
            worst = std::max(worst, std::fabs(own[axis] - literal[axis]));
        }
    }
    if (!(worst <= 1E-13L * scale)) {
        std::fprintf(stderr,
            "engine_bench: the plain-double pass under law %d on set %d is %Lg of the largest "
            "acceleration away from the literal one; the comparison would not be fair\n",
            static_cast<int>(law), set, worst / scale);
        std::abort();
    }
}

void LiteralPass(benchmark::State& state)
{
    const TGravonWorld start = SetOf(state);
    TGravonWorld w;
    for (auto _ : state) {
        w = start;
        Literal::Pass(w);
        benchmark::DoNotOptimize(w);
    }
}

void EnginePass(benchmark::State& state)
{
    const TGravonWorld start = SetOf(state);
    TGravonWorld w;
    for (auto _ : state) {
        w = start;
        w.TimeCount = RunPass(w, w.TimeCount);
        benchmark::DoNotOptimize(w);
    }
}

// The regimes in which a pass may cost more than on the cloud as it starts,
// each against the cloud after 100 passes of its law (regime 0): 1 after
// 2000 passes and 4 after 20000, when under SP it has spread far (some D d
// beyond 10^5); 2 every position scaled by 1e200, far outside a double's
// range for q; 3 every B 1e-100, which makes weights of arguments near 0; 5
// one moving gravon 1e200 away, whose pairs alone leave a double's range.
TGravonWorld Regime(TGravonLaw law, int regime)
{
    TGravonWorld w = Cloud(law);
    if (regime == 5) {
        const int far = w.GravonCount / 2;
        w.X[far] = 1e200L;
        SyncSlotCopies(w, far);
    }
    if (regime == 2) {
        for (int k = 1; k <= w.GravonCount; ++k) {
            w.X[k] *= 1e200L;
            w.Y[k] *= 1e200L;
            w.Z[k] *= 1e200L;
            SyncSlotCopies(w, k);
        }
    }
    if (regime == 3) w.B.fill(1e-100L);
    const int passes = regime == 1 ? 2000 : regime == 4 ? 20000 : 100;
    for (int pass = 0; pass < passes; ++pass)
        w.TimeCount = RunPass(w, w.TimeCount);
    return w;
}

void EngineRegime(benchmark::State& state)
{
    try {
        const TGravonWorld start
            = Regime(static_cast<TGravonLaw>(state.range(0)), static_cast<int>(state.range(1)));
        TGravonWorld w;
        for (auto _ : state) {
            w = start;
            w.TimeCount = RunPass(w, w.TimeCount);
            benchmark::DoNotOptimize(w);
        }
    } catch (const TGravonError& e) {
        state.SkipWithError(e.what());
    }
}

// The cloud's pass on 1 to 4 threads; the ratios below are against one.
void EngineThreads(benchmark::State& state)
{
    const TGravonWorld start = Cloud(static_cast<TGravonLaw>(state.range(0)));
    TPassThreads threads(static_cast<int>(state.range(1)));
    TGravonWorld w;
    for (auto _ : state) {
        w = start;
        w.TimeCount = RunPass(w, w.TimeCount, &threads);
        benchmark::DoNotOptimize(w);
    }
}

void PlainDoublePass(benchmark::State& state)
{
    if (!TPlainDoublePass::Available()) {
        state.SkipWithError("no AVX2 and FMA");
        return;
    }
    TPlainDoublePass plain(SetOf(state));
    for (auto _ : state)
        plain.Run();
}

void FloorPass(benchmark::State& state)
{
    const TGravonWorld w = SetOf(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(Floor::Pass(w));
}

// Every law, with each of values as a second argument; law: 0 E, 1 P, 2 SE,
// 3 SP.
void EachLawWith(benchmark::internal::Benchmark* b, const std::string& name,
    const std::vector<std::int64_t>& values)
{
    b->ArgNames({ "law", name });
    b->ArgsProduct(
        { { static_cast<int>(TGravonLaw::EGravons), static_cast<int>(TGravonLaw::PGravons),
              static_cast<int>(TGravonLaw::SEGravons), static_cast<int>(TGravonLaw::SPGravons) },
            values });
    b->Unit(benchmark::kMicrosecond);
}

// set as SetOf takes it.
void EachSet(benchmark::internal::Benchmark* b)
{
    EachLawWith(b, "set", { 0, 1, 2 });
}

void EachThreadCount(benchmark::internal::Benchmark* b)
{
    EachLawWith(b, "threads", { 1, 2, 3, 4 });
}

void EachRegime(benchmark::internal::Benchmark* b)
{
    EachLawWith(b, "regime", { 0, 1, 2, 3, 4, 5 });
}

// Prints, after the usual table, for each set how many times faster the
// engine's pass is than the literal one, the engine's time against the
// floor's and the plain-double pass's, and each regime's against the usual
// one, from the fastest run of each: the least disturbed by whatever else
// the machine is doing.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const std::size_t slash = name.find('/');
            double& fastest = fastestTimes[name.substr(slash + 1)][name.substr(0, slash)];
            // The time on the clock: a pass on threads takes processor time on
            // each of them.
            const double time = run.GetAdjustedRealTime();
            if (fastest == 0.0 || time < fastest) fastest = time;
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        for (const auto& [set, times] : fastestTimes) {
            const double literal = Fastest(times, "LiteralPass");
            const double engine = Fastest(times, "EnginePass");
            const double floor = Fastest(times, "FloorPass");
            const double plain = Fastest(times, "PlainDoublePass");
            if (literal > 0.0 && engine > 0.0)
                out << "Engine pass faster than the literal one, " << set << ": "
                    << literal / engine << "x\n";
            if (floor > 0.0 && engine > 0.0)
                out << "Engine pass against the x87 floor, " << set << ": engine " << engine
                    << " us, floor " << floor << " us, engine/floor " << engine / floor << "x\n";
            if (plain > 0.0 && engine > 0.0)
                out << "Engine pass against the plain-double one, " << set << ": engine " << engine
                    << " us, plain double " << plain << " us, engine/plain double "
                    << engine / plain << "x\n";
            Against(out, set, times, "EngineRegime", "regime:", "0",
                "Engine pass in a regime against the cloud at pass 100");
            Against(out, set, times, "EngineThreads", "threads:", "1",
                "Engine pass on the cloud against one thread");
        }
        ConsoleReporter::Finalize();
    }

private:
    // The time of one benchmark against the same one whose argument named
    // key has the value usual.
    void Against(std::ostream& out, const std::string& set,
        const std::map<std::string, double>& times, const std::string& name, const std::string& key,
        const std::string& usual, const char* title) const
    {
        const double time = Fastest(times, name);
        const std::size_t at = set.find(key);
        if (time <= 0.0 || at == std::string::npos || set.substr(at + key.size()) == usual) return;
        const auto found = fastestTimes.find(set.substr(0, at) + key + usual);
        const double base = found == fastestTimes.end() ? 0.0 : Fastest(found->second, name);
        if (base > 0.0)
            out << title << ", " << set << ": " << time << " us against " << base << " us, "
                << time / base << "x\n";
    }

    static double Fastest(const std::map<std::string, double>& times, const std::string& name)
    {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

    std::map<std::string, std::map<std::string, double>> fastestTimes;
};

} // namespace

BENCHMARK(LiteralPass)->Apply(EachSet);
BENCHMARK(EnginePass)->Apply(EachSet);
BENCHMARK(FloorPass)->Apply(EachSet);
BENCHMARK(PlainDoublePass)->Apply(EachSet);
BENCHMARK(EngineRegime)->Apply(EachRegime);
BENCHMARK(EngineThreads)->Apply(EachThreadCount);

int main(int argc, char** argv)
{
    for (TGravonLaw law : { TGravonLaw::EGravons, TGravonLaw::PGravons, TGravonLaw::SEGravons,
             TGravonLaw::SPGravons }) {
        for (int set : { 0, 1, 2 }) {
            CheckBaselineMatchesEngine(law, set);
            if (TPlainDoublePass::Available()) CheckPlainDoubleMatchesLiteral(law, set);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
