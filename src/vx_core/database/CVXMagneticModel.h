#pragma once

#include "CVXString.h"

// The magnetic contribution of a phase in the Inden-Hillert-Jarl form:
// G_mag = R T ln(beta + 1) f(tau), tau = T / TC. The phase sums TC and beta
// from its parameters; this model only knows the structure factor p, the
// anti-ferromagnetic factor and the temperature, and gives f with the
// derivatives the phase needs.
//
//   tau <= 1:  f = 1 - [79/(140 p tau) + 474/497 (1/p - 1)(tau^3/6 + tau^9/135 + tau^15/600)] / A
//   tau >  1:  f = -(tau^-5/10 + tau^-15/315 + tau^-25/1500) / A
//   A = 518/1125 + 11692/15975 (1/p - 1)
//
// Until a structure factor is set A is 0 and the model stays off: Calc gives 0
// for everything.
class CVXMagneticModel
{
public:
    CVXMagneticModel() = default;

    // Stores p, A and the series coefficients. The anti-ferromagnetic factor is
    // afm when negative (the database's MAGNETIC type definition gives it);
    // otherwise the structure rule decides: -3 for the phases "FCC_A1" and
    // "HCP_A3" (name compared ignoring case), else -1.
    // Only 0 < p <= 1 is physical; any other p (or NaN) turns the model off
    // and answers false.
    bool SetStructureFactor(double p, double afm = 0.0, const char* name = nullptr);

    // The phase hands its temperature and pressure over before Calc.
    void SetTemperaturePressure(double T, double p);

    // Evaluates f at tau = T / TC. A negative TC (a Neel temperature) is first
    // divided by the anti-ferromagnetic factor; the derivatives are by that
    // effective TC. Order 0 gives f and h, order 1 adds df/dTC, order 2 adds
    // d2f/dTC2, d2f/dTCdT and d3f/dTC2dT; derivatives above the order are 0.
    // TC = 0, T <= 0 or a model that is off give 0 for everything.
    void Calc(double tc, int order);

    // Appends both series with their coefficients (12 significant digits).
    void List(CVXString& out) const;

    double StructureFactor() const { return p_; }
    double A() const { return a_; }
    double AntiFerromagneticFactor() const { return afm_; }
    double Temperature() const { return temperature_; }
    double Pressure() const { return pressure_; }
    bool IsActive() const { return a_ != 0.0; }

    // Results of the last Calc.
    double EffectiveTC() const { return tc_; }
    double f() const { return f_; }
    // tau^2 df/dtau: the ordering term of the magnetic mobility correction;
    // it tends to 79/(140 p A) far below TC.
    double h() const { return h_; }
    double dfdTC() const { return dfdTC_; }
    double d2fdTC2() const { return d2fdTC2_; }
    double d2fdTCdT() const { return d2fdTCdT_; }
    double d3fdTC2dT() const { return d3fdTC2dT_; }
    // tau of the last Calc and the derivatives of f by tau there, k = 1, 2,
    // 3 (0 when the model was off): every mixed derivative by T and TC
    // follows from them, as f depends on both only through tau = T / TC.
    double Tau() const { return tau_; }
    double TauDerivative(int k) const { return k >= 1 && k <= 3 ? tauDerivatives_[k - 1] : 0.0; }

private:
    void ClearResults();

    double p_ = 0.0;
    double a_ = 0.0;
    double afm_ = -1.0;
    // Coefficients of tau^-1, tau^3, tau^9, tau^15 below TC (the leading 1 apart)
    // and of tau^-5, tau^-15, tau^-25 above it.
    double below_[4] = {0.0, 0.0, 0.0, 0.0};
    double above_[3] = {0.0, 0.0, 0.0};

    double temperature_ = 0.0;
    double pressure_ = 0.0;

    double tc_ = 0.0;
    double f_ = 0.0;
    double h_ = 0.0;
    double dfdTC_ = 0.0;
    double d2fdTC2_ = 0.0;
    double d2fdTCdT_ = 0.0;
    double d3fdTC2dT_ = 0.0;
    double tau_ = 0.0;
    double tauDerivatives_[3] = {0.0, 0.0, 0.0};
};
