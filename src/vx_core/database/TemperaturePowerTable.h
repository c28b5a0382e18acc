#pragma once

// The powers of one temperature that the polynomial ranges of thermodynamic
// functions use: T^k for k = -32 ... 30 (the two extra negative powers serve
// the second derivative of T^-30), ln T and T ln T.
//
// A table is built per evaluation on the caller's stack and handed down, never
// shared between threads: two threads evaluating at different temperatures
// must not see each other's powers.
class TemperaturePowerTable
{
public:
    static constexpr int kMinPower = -32;
    static constexpr int kMaxPower = 30;

    explicit TemperaturePowerTable(double T);

    double Temperature() const { return powers_[-kMinPower + 1]; }
    // T^k; k must lie in [kMinPower, kMaxPower].
    double Power(int k) const { return powers_[k - kMinPower]; }
    double LnT() const { return lnT_; }
    double TLnT() const { return tLnT_; }

private:
    double powers_[kMaxPower - kMinPower + 1];
    double lnT_;
    double tLnT_;
};
