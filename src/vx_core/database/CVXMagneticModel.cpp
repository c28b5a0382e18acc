#include "database/CVXMagneticModel.h"

#include "kernel_helpers.h"


namespace {

constexpr int kBelowPowers[4] = {-1, 3, 9, 15};
constexpr int kAbovePowers[3] = {-5, -15, -25};

double IntegerPower(double x, int n)
{
    const bool inverse = n < 0;
    unsigned k = inverse ? static_cast<unsigned>(-n) : static_cast<unsigned>(n);
    double result = 1.0;
    while (k != 0) {
        if (k & 1u)
            result *= x;
        x *= x;
        k >>= 1;
    }
    return inverse ? 1.0 / result : result;
}

// f and its first three derivatives by tau, for a sum of c_i tau^n_i.
struct TauSeries
{
    double d[4] = {0.0, 0.0, 0.0, 0.0};

    void Add(double c, int n, double tau)
    {
        for (int k = 0; k < 4; ++k) {
            d[k] += c * IntegerPower(tau, n - k);
            c *= n - k; // falling factorial n (n-1) ... of the next derivative
        }
    }
};

bool IsStructureWithThreeFoldFactor(const char* name)
{
    return name != nullptr && (CompareNoCase(name, "FCC_A1") == 0 || CompareNoCase(name, "HCP_A3") == 0);
}

} // namespace

bool CVXMagneticModel::SetStructureFactor(double p, double afm, const char* name)
{
    afm_ = afm < 0.0 ? afm : (IsStructureWithThreeFoldFactor(name) ? -3.0 : -1.0);
    if (!(p > 0.0 && p <= 1.0)) {
        p_ = 0.0;
        a_ = 0.0;
        for (double& c : below_)
            c = 0.0;
        for (double& c : above_)
            c = 0.0;
        return false;
    }
    p_ = p;
    const double q = 1.0 / p - 1.0;
    a_ = 518.0 / 1125.0 + 11692.0 / 15975.0 * q;
    below_[0] = -79.0 / (140.0 * p * a_);
    const double b = -474.0 / 497.0 * q / a_;
    below_[1] = b / 6.0;
    below_[2] = b / 135.0;
    below_[3] = b / 600.0;
    above_[0] = -1.0 / (10.0 * a_);
    above_[1] = -1.0 / (315.0 * a_);
    above_[2] = -1.0 / (1500.0 * a_);
    return true;
}

void CVXMagneticModel::SetTemperaturePressure(double T, double p)
{
    temperature_ = T;
    pressure_ = p;
}

void CVXMagneticModel::ClearResults()
{
    f_ = h_ = dfdTC_ = d2fdTC2_ = d2fdTCdT_ = d3fdTC2dT_ = 0.0;
    tau_ = 0.0;
    for (double& d : tauDerivatives_)
        d = 0.0;
}

void CVXMagneticModel::Calc(double tc, int order)
{
    ClearResults();
    tc_ = tc < 0.0 ? tc / afm_ : tc;
    const double T = temperature_;
    if (a_ == 0.0 || tc_ == 0.0 || !(T > 0.0))
        return;

    const double tau = T / tc_;
    TauSeries s;
    if (tau <= 1.0) {
        s.Add(1.0, 0, tau);
        for (int i = 0; i < 4; ++i)
            s.Add(below_[i], kBelowPowers[i], tau);
    } else {
        for (int i = 0; i < 3; ++i)
            s.Add(above_[i], kAbovePowers[i], tau);
    }
    const double f1 = s.d[1];
    const double f2 = s.d[2];
    const double f3 = s.d[3];

    tau_ = tau;
    for (int k = 0; k < 3; ++k)
        tauDerivatives_[k] = s.d[k + 1];
    // f depends on T and TC only through tau = T / TC.
    f_ = s.d[0];
    h_ = tau * tau * f1;
    if (order >= 1)
        dfdTC_ = -tau * f1 / tc_;
    if (order >= 2) {
        const double tc2 = tc_ * tc_;
        d2fdTC2_ = (2.0 * tau * f1 + tau * tau * f2) / tc2;
        d2fdTCdT_ = -(f1 + tau * f2) / tc2;
        d3fdTC2dT_ = (2.0 * f1 + 4.0 * tau * f2 + tau * tau * f3) / (tc2 * tc_);
    }
}

void CVXMagneticModel::List(CVXString& out) const
{
    CVXString line;
    out += "   magnetic function below Curie temperature\n";
    line.Format("   1%+.12g*TAO**(-1)%+.12g*TAO**(3)%+.12g*TAO**(9)%+.12g*TAO**(15)\n", below_[0], below_[1],
                below_[2], below_[3]);
    out += line;
    out += "   magnetic function above Curie temperature\n";
    line.Format("   %+.12g*TAO**(-5)%+.12g*TAO**(-15)%+.12g*TAO**(-25)\n\n", above_[0], above_[1], above_[2]);
    out += line;
}
