#include "database/TemperaturePowerTable.h"

#include <cmath>

TemperaturePowerTable::TemperaturePowerTable(double T)
{
    double* one = powers_ - kMinPower;
    one[0] = 1.0;
    for (int k = 1; k <= kMaxPower; ++k) one[k] = one[k - 1] * T;
    const double inverse = 1.0 / T;
    for (int k = -1; k >= kMinPower; --k) one[k] = one[k + 1] * inverse;
    lnT_ = std::log(T);
    tLnT_ = T * lnT_;
}
