// The control cards: frequency, incident wave, ground plane, ground,
// pattern, near field and run selector. Each card of a kind rewrites what the
// ones above it wrote, so the last card of a kind decides.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "import/NecImporter.h"
#include "records/Configuration.h"
#include "records/PatternGrid.h"

namespace nec {

namespace {

// The largest sweep whose frequency count (steps + 1) still fits 16 bits.
constexpr double MAX_FREQ_STEPS = 65534.0;

// The field values of one frequency are held in memory whole and written as
// one record: at most 1 GiB of them. A near-field point holds three complex
// components, a far-field direction two.
constexpr double MAX_FIELD_RECORD_BYTES = 1073741824.0;
constexpr double NEAR_FIELD_POINT_BYTES = 3 * 16.0;
constexpr double FAR_FIELD_DIRECTION_BYTES = 2 * 16.0;

// Frequencies the kernels can take, in Hz (1e-100 to 1e100 MHz). The
// integrands square the wave number k = 2 pi f / c, which must stay a normal,
// finite double together with its products with the model's lengths; scaled
// models give the same impedance over this whole range and fail only beyond
// about 1e146 MHz either way.
constexpr double MIN_FREQUENCY_HZ = 1e-94;
constexpr double MAX_FREQUENCY_HZ = 1e106;

bool UsableFrequency(double hz) { return hz >= MIN_FREQUENCY_HZ && hz <= MAX_FREQUENCY_HZ; }

// Whether every frequency of the list that the setup step makes of these
// values lies in the usable range; the list is built the same way, step by
// step, so that a sweep that overflows is seen where it overflows.
bool FrequenciesUsable(double FreqType, double FreqSteps, double Freq, double FreqInc) {
    if (!(Freq > 0.0)) return true;  // the default frequency
    const double start = Freq * 1e6;
    if (!(FreqInc > 0.0)) return UsableFrequency(start);
    const double steps = FreqSteps >= 0.0 ? std::min(std::trunc(FreqSteps), MAX_FREQ_STEPS) : 0.0;
    if (FreqType == 0.0) {
        // Additive steps rise steadily: the first and the last decide.
        const double step = FreqInc * 1e6;
        return UsableFrequency(start) && UsableFrequency(start + steps * step);
    }
    double f = start;
    if (!UsableFrequency(f)) return false;
    for (double i = 1.0; i <= steps; ++i) {
        f *= FreqInc;
        if (!UsableFrequency(f)) return false;
    }
    return true;
}

// The lowest and highest frequency (Hz) of the list that the setup step
// makes of these values, formed the same way; both 0 when the values ask for
// the default one.
NecImporter::FrequencySpan FrequencyBounds(double FreqType, double FreqSteps, double Freq, double FreqInc) {
    if (!(Freq > 0.0)) return {};
    const double start = Freq * 1e6;
    if (!(FreqInc > 0.0)) return {start, start};
    const double steps = FreqSteps >= 0.0 ? std::min(std::trunc(FreqSteps), MAX_FREQ_STEPS) : 0.0;
    if (FreqType == 0.0) return {start, start + steps * (FreqInc * 1e6)};  // additive steps rise
    double f = start, lowest = start, highest = start;
    for (double i = 1.0; i <= steps; ++i) {
        f *= FreqInc;
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    return {lowest, highest};
}

// The largest amplitude (V/m) along either axis of an incident wave's
// polarisation ellipse: the power figures square the field of the wave and
// of the currents it drives.
constexpr double MAX_WAVE_AMPLITUDE = 1e150;

// Whether the solver can form the field of a wave of major semi-axis
// |Emajor| and minor semi-axis |AxialRatio Emajor|. An elliptical wave is
// found from the squares of its semi-axes and of their product, which must
// be normal, finite doubles; a linear one (axial ratio 0) needs only the
// bound on its amplitude.
bool WaveUsable(double Emajor, double AxialRatio) {
    const double b = std::fabs(Emajor);
    const double a = std::fabs(AxialRatio) * b;
    if (!(b <= MAX_WAVE_AMPLITUDE && a <= MAX_WAVE_AMPLITUDE)) return false;
    if (a == 0.0) return AxialRatio == 0.0 || b == 0.0;
    auto normal = [](double x) { return x >= DBL_MIN && x <= DBL_MAX; };
    return normal(a * a) && normal(b * b) && normal((a * b) * (a * b));
}

// Points of one near-field axis from start to stop in steps of step: a single
// point when start equals stop; false when the steps never reach the stop or
// the count does not fit 16 bits. A stop that the steps reach to within a
// rounding (0.3 in steps of 0.1) is a point of the grid.
bool AxisPoints(double start, double step, double stop, WORD& n) {
    if (step == 0.0) {
        if (start != stop) return false;
        n = 1;
        return true;
    }
    const double steps = GridSteps(start, stop, step);
    if (!(steps >= 0.0) || !std::isfinite(steps)) return false;
    const double count = steps + 1.0;
    if (count > 65535.0) return false;
    n = static_cast<WORD>(count);
    return true;
}

}  // namespace

void NecImporter::PassFrequency() {
    ForEachCard(deck_, "FR", iLine_, FlagOk_, [&](FieldReader& r) {
        double& FreqType = *values_.FreqType;
        double& FreqSteps = *values_.FreqSteps;
        double& Freq = *values_.Freq;
        double& FreqInc = *values_.FreqInc;
        const double before[4] = {FreqType, FreqSteps, Freq, FreqInc};
        ReadLocale(r.Next(), FreqType);
        ReadLocale(r.Next(), FreqSteps);
        r.Next();  // fields 3 and 4 are not used
        r.Next();
        FreqInc = 0.0;
        double v = 0.0;
        const Field first = r.Next();
        const bool freqOk = ConvertToDouble(first, v);
        if (freqOk)
            Freq = v;
        else
            FieldFailed(first);
        // A step written as -1 is a step below zero like any other, not the
        // mark of a missing field.
        const bool stepWritten = !r.AtLineEnd();
        if (r.AtLineEnd()) {
            // No sixth field: -1 stands for it.
            if (freqOk) FreqInc = -1.0;
        } else {
            const Field step = r.Next();
            if (ConvertToDouble(step, v))
                FreqInc = v;
            else
                FieldFailed(step);
        }
        // A negative step count with a step, or a sweep of more than 65534
        // steps, would wrap the 16-bit count of frequencies: such a card
        // changes nothing. Without a step the run has one frequency and the
        // count is never used.
        const bool stepsNegative = FreqSteps < 0.0 && FreqInc != 0.0;
        const bool stepsTooMany = FreqSteps > MAX_FREQ_STEPS && FreqInc > 0.0;
        const bool stepsOutOfRange = stepsNegative || stepsTooMany;
        const std::size_t errorsBefore = ErrorLines_.size();
        if (!FlagOk_)
            Incomplete("FR");
        else if (Freq <= 0.0)
            AddError("Line %d: invalid frequency in FR");
        else if (FreqInc < 0.0 && (FreqInc != -1.0 || stepWritten) && std::trunc(FreqSteps) >= 1.0)
            // A step below zero asks for falling frequencies, which the sweep
            // does not take; with no step after the first it is never used.
            AddError("Line %d: invalid frequency increment in FR");
        else if (stepsNegative)
            AddError("Line %d: invalid number of frequency steps in FR");
        else if (stepsTooMany)
            AddError(
                "Line %d: too many frequency steps in FR (at most 65534 steps after the first "
                "frequency, 65535 frequencies)");
        else if (FreqType != 0.0 && FreqInc <= 0.0 && std::trunc(FreqSteps) >= 1.0)
            // Without a step a sweep has one frequency, and a factor is needed only for more.
            AddError("Line %d: invalid frequency multiplication factor in FR");
        // A frequency that no wire model can use (its wave number would
        // overflow or underflow the kernels) leaves the earlier values too.
        const bool outOfRange = !stepsOutOfRange && !FrequenciesUsable(FreqType, FreqSteps, Freq, FreqInc);
        if (outOfRange && ErrorLines_.size() == errorsBefore)
            AddError("Line %d: frequency out of range in FR");
        // A card in error changes no frequency: the run keeps those of the
        // cards above it (299.8 MHz without one).
        if (ErrorLines_.size() != errorsBefore) {
            FreqType = before[0];
            FreqSteps = before[1];
            Freq = before[2];
            FreqInc = before[3];
        }
    });
}

NecImporter::FrequencySpan NecImporter::DeckFrequencies() {
    // The FR cards are read ahead of the wires as the frequency pass will read
    // them, and everything that reading changes is put back: the frequency
    // pass reports them, and sets the values, in its own turn.
    const std::string errors = ErrorLines_;
    const std::size_t errorCount = errorCount_;
    const bool error = bError_;
    const std::size_t notes = notes_.size();
    const std::map<long long, std::string> lineErrors = lineErrors_;
    double* const fields[4] = {values_.FreqType, values_.FreqSteps, values_.Freq, values_.FreqInc};
    double saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = *fields[i];
    PassFrequency();
    const FrequencySpan span = FrequencyBounds(*fields[0], *fields[1], *fields[2], *fields[3]);
    for (int i = 0; i < 4; ++i) *fields[i] = saved[i];
    ErrorLines_ = errors;
    errorCount_ = errorCount;
    bError_ = error;
    notes_.resize(notes);
    lineErrors_ = lineErrors;
    return span;
}

double NecImporter::DeckWaveNumber() {
    // In vacuum, as the setup step takes the wires.
    return DeckFrequencies().highest * (2.0 * PI) * std::sqrt(EPS0 * MU0);
}

void NecImporter::PassIncidentWave() {
    ForEachCard(deck_, "IW", iLine_, FlagOk_, [&](FieldReader& r) {
        double v[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 5; ++i) ReadLocale(r.Next(), v[i]);
        ReadToDouble(r.Next(), v[5]);
        if (!FlagOk_) {
            Incomplete("IW");
            return;
        }
        // A wave whose field would overflow the solve changes nothing, as an
        // incomplete card does.
        if (!WaveUsable(v[0], v[1])) {
            AddError("Line %d: wave amplitude out of range in IW");
            return;
        }
        // A wave of no amplitude drives no current, as a null voltage source
        // does not; the smallest amplitudes still give their currents.
        if (v[0] == 0.0) {
            AddError("Line %d: null wave amplitude in IW");
            return;
        }
        Configuration& c = EMSetup::Config;
        c.IncWave = true;
        c.Emajor = v[0];
        c.AxialRatio = v[1];
        c.DeltaRef = v[2] * DEG_TO_RAD;
        c.Gamma = v[3] * DEG_TO_RAD;
        c.IncTheta = v[4] * DEG_TO_RAD;
        c.IncPhi = v[5] * DEG_TO_RAD;
    });
}

void NecImporter::PassGroundPlane() {
    ForEachCard(deck_, "GE", iLine_, FlagOk_, [&](FieldReader& r) {
        double& GE = *values_.GE;
        double v = 0.0;
        if (!ConvertLocale(r.Next(), v)) {
            GE = geCardType_ = 0.0;  // a bare GE card means free space
            return;
        }
        // A type that is reported leaves the ground of the cards above it.
        if (v != -1.0 && v != 0.0 && v != 1.0)
            AddError("Line %d: type in GE must be -1, 0 or 1");
        else
            GE = geCardType_ = v;
    });
}

void NecImporter::PassGround() {
    ForEachCard(deck_, "GN", iLine_, FlagOk_, [&](FieldReader& r) {
        double& GNtype = *values_.GNtype;
        double& GNscreen = *values_.GNscreen;
        double& Epsilon = *values_.Epsilon;
        double& Sigma = *values_.Sigma;
        double& RadialsLength = *values_.RadialsLength;
        double& RadialsRadius = *values_.RadialsRadius;
        double* const ground[6] = {&GNtype, &GNscreen, &Epsilon, &Sigma, &RadialsLength, &RadialsRadius};
        double before[6];
        for (int i = 0; i < 6; ++i) before[i] = *ground[i];
        auto zeros = [&] { GNscreen = Epsilon = Sigma = RadialsLength = RadialsRadius = 0.0; };

        ReadLocale(r.Next(), GNtype);
        // The one-field forms end at the type: text after -1 or 1 that is no
        // number is a comment and no field of the card (an empty field, as
        // after a comma, is a field left out).
        FieldReader ahead(deck_.Line(static_cast<std::size_t>(iLine_)));
        ahead.Next();
        const Field second = ahead.Next();
        double value = 0.0;
        const bool typeOnly = r.AtLineEnd() || ((GNtype == -1.0 || GNtype == 1.0) && !second.text.empty() &&
                                                !DeckNumber(second.text, value));
        if (FlagOk_ && typeOnly) {
            // The one-field forms: -1 free space, 1 a perfect ground plane.
            if (GNtype == -1.0 || GNtype == 1.0) {
                *values_.GE = GNtype == 1.0 ? 1.0 : 0.0;
                zeros();
                return;
            }
            FlagOk_ = false;
        }
        if (FlagOk_ && (GNtype == -1.0 || GNtype == 1.0)) {
            zeros();
            return;
        }
        if (FlagOk_) {
            ReadLocale(r.Next(), GNscreen);
            if (r.Next().missing) FlagOk_ = false;  // fields 3 and 4 are not used but must be there
            if (r.Next().missing) FlagOk_ = false;
            ReadToDouble(r.Next(), Epsilon);
            ReadToDouble(r.Next(), Sigma);
            if (!r.AtLineEnd()) {
                ReadToDouble(r.Next(), RadialsLength);
                ReadToDouble(r.Next(), RadialsRadius);
            }
        }
        if (!FlagOk_) {
            // An incomplete card leaves the ground of the cards above it.
            Incomplete("GN");
            for (int i = 0; i < 6; ++i) *ground[i] = before[i];
            return;
        }
        const bool lossy = GNtype == 0.0 || GNtype == 2.0 || GNscreen > 0.0;
        const char* failed = nullptr;
        if (GNtype != -1.0 && GNtype != 0.0 && GNtype != 1.0 && GNtype != 2.0)
            failed = "Line %d: invalid type of ground in GN";
        else if (GNscreen < 0.0)
            failed = "Line %d: invalid number of radials in GN";
        else if (GNscreen != std::trunc(GNscreen))
            // The screen's formula would take a fraction of a radial as written.
            failed = "Line %d: number of radials must be a whole number in GN";
        else if (lossy && Epsilon <= 0.0)
            failed = "Line %d: invalid relative permittivity in GN";
        else if (lossy && Sigma <= 0.0)
            failed = "Line %d: invalid conductivity in GN";
        else if (GNscreen > 0.0 && RadialsLength <= 0.0)
            failed = "Line %d: invalid radials length in GN";
        else if (GNscreen > 0.0 && RadialsRadius <= 0.0)
            failed = "Line %d: invalid radial wire radius in GN";
        if (failed != nullptr) {
            // A ground that failed its checks is not applied at all.
            AddError(failed);
            for (int i = 0; i < 6; ++i) *ground[i] = before[i];
            return;
        }
        groundCardType_ = GNtype == 0.0 || GNtype == 2.0 ? static_cast<int>(GNtype) : -1;
        if (GNscreen > 0.0) GNtype = 3.0;  // a lossy ground under a radial screen
    });
}

void NecImporter::PassPattern() {
    // Each RP card asks for a pattern of its own; the run takes one grid,
    // that of the last card. These are the cards that gave a grid.
    std::vector<long long> cards;
    double* const grid[8] = {values_.RP,   values_.Ntheta,   values_.Nphi,   values_.Theta0,
                             values_.Phi0, values_.ThetaInc, values_.PhiInc, values_.Rdist};
    ForEachCard(deck_, "RP", iLine_, FlagOk_, [&](FieldReader& r) {
        // A card that is reported leaves the grid of the cards above it (the
        // default grid without one).
        double before[8];
        for (int i = 0; i < 8; ++i) before[i] = *grid[i];
        auto keepEarlier = [&] {
            for (int i = 0; i < 8; ++i) *grid[i] = before[i];
        };
        ReadLocale(r.Next(), *values_.RP);
        ReadLocale(r.Next(), *values_.Ntheta);
        ReadLocale(r.Next(), *values_.Nphi);
        if (r.Next().missing) FlagOk_ = false;  // not used, but must be there
        ReadToDouble(r.Next(), *values_.Theta0);
        ReadToDouble(r.Next(), *values_.Phi0);
        ReadToDouble(r.Next(), *values_.ThetaInc);
        ReadToDouble(r.Next(), *values_.PhiInc);
        ReadToDouble(r.Next(), *values_.Rdist);
        if (!FlagOk_) {
            Incomplete("RP");
            keepEarlier();
            return;
        }
        // A count of 0 stands for one angle; a count below that describes no
        // grid at all, and a grid whose pattern cannot be held is refused.
        // Either leaves the far field to the default grid.
        const double Ntheta = *values_.Ntheta, Nphi = *values_.Nphi;
        if (Ntheta < 0.0 || (Ntheta > 0.0 && Ntheta < 1.0) || Nphi < 0.0 || (Nphi > 0.0 && Nphi < 1.0)) {
            AddError("Line %d: invalid number of angles in RP");
            keepEarlier();
            return;
        }
        // The pattern holds at most 65535 angles of either kind.
        auto held = [](double n) { return std::min(std::max(n, 1.0), 65535.0); };
        if (held(Ntheta) * held(Nphi) * FAR_FIELD_DIRECTION_BYTES > MAX_FIELD_RECORD_BYTES) {
            AddError("Line %d: pattern grid too large in RP");
            keepEarlier();
            return;
        }
        // A zero step means the default step of 5 degrees.
        if (*values_.ThetaInc == 0.0) *values_.ThetaInc = 5.0;
        if (*values_.PhiInc == 0.0) *values_.PhiInc = 5.0;
        cards.push_back(iLine_);
        if (*values_.RP != 0.0)
            AddNote(iLine_,
                    "RP card of mode " + ValueText(*values_.RP) +
                        ": only mode 0 is built, and the pattern is taken on the default grid, every 5 "
                        "degrees");
    });
    if (cards.empty()) return;
    for (std::size_t i = 0; i + 1 < cards.size(); ++i)
        AddNote(cards[i], "RP card replaced by the RP card on line " + std::to_string(cards.back()) +
                              ": the run takes one pattern, that of the last card");
    // The grid of a card of mode 0 is used over a ground plane or in free
    // space chosen by a GE card (or a one-field GN card).
    const double GE = *values_.GE;
    if (*values_.RP == 0.0 && GE != -1.0 && GE != 0.0 && GE != 1.0)
        AddNote(cards.back(),
                "RP card without a GE card: the pattern is taken on the default grid, every 5 degrees");
}

void NecImporter::PassNearField() {
    ForEachCard(deck_, "NF", iLine_, FlagOk_, [&](FieldReader& r) {
        double v[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 12; ++i) ReadLocale(r.Next(), v[i]);
        ReadToDouble(r.Next(), v[12]);
        if (!FlagOk_) {
            // An incomplete card names no grid: it leaves the grid of a card
            // above it, and without one the near field is not computed
            // (unless a later card gives a grid).
            Incomplete("NF");
            if (!nearFieldGiven_) nearFieldRefused_ = true;
            return;
        }
        const double type = std::trunc(v[0]);
        const double start[3] = {v[4], v[5], v[6]};
        const double step[3] = {v[7], v[8], v[9]};
        const double stop[3] = {v[10], v[11], v[12]};
        WORD n[3] = {0, 0, 0};
        bool ok = type >= 0.0 && type <= 2.0;
        for (int k = 0; k < 3 && ok; ++k) ok = AxisPoints(start[k], step[k], stop[k], n[k]);
        if (!ok) {
            // A grid of no points, of too many, or of an unknown kind asks for nothing.
            AddError("Line %d: invalid near-field grid in NF");
            if (!nearFieldGiven_) nearFieldRefused_ = true;
            return;
        }
        if (double(n[0]) * n[1] * n[2] * NEAR_FIELD_POINT_BYTES > MAX_FIELD_RECORD_BYTES) {
            AddError("Line %d: near-field grid too large in NF");
            if (!nearFieldGiven_) nearFieldRefused_ = true;
            return;
        }
        nearFieldRefused_ = false;
        nearFieldGiven_ = true;
        Configuration& c = EMSetup::Config;
        c.tnearfield = static_cast<TNearField>(static_cast<int>(type));
        c.Xf = v[1];
        c.Yf = v[2];
        c.Zf = v[3];
        c.Nx = n[0];
        c.Ny = n[1];
        c.Nz = n[2];
        // Angles are degrees on the card: the azimuth of a cylindrical grid,
        // the polar angle and azimuth of a spherical one.
        const double yScale = type == 0.0 ? 1.0 : DEG_TO_RAD;
        const double zScale = type == 2.0 ? DEG_TO_RAD : 1.0;
        c.Xstart = start[0];
        c.Xstep = step[0];
        c.Xstop = stop[0];
        c.Ystart = start[1] * yScale;
        c.Ystep = step[1] * yScale;
        c.Ystop = stop[1] * yScale;
        c.Zstart = start[2] * zScale;
        c.Zstep = step[2] * zScale;
        c.Zstop = stop[2] * zScale;
    });
}

void NecImporter::PassRun() {
    ForEachCard(deck_, "XQ", iLine_, FlagOk_, [&](FieldReader& r) {
        double v = 0.0;
        // A bare or unreadable XQ card selects neither field.
        *values_.XQ = ConvertLocale(r.Next(), v) ? v : 0.0;
    });
    // The near field of a grid that was refused is not computed on some other
    // grid: the run then computes neither field.
    if (*values_.XQ == 2.0 && nearFieldRefused_) *values_.XQ = 0.0;
}

}  // namespace nec
