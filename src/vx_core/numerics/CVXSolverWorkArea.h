#pragma once

#include "myCArray.h"

#include <cstdint>
#include <vector>

// Square matrix kept as an array of row pointers, the form the Newton solver
// and the linear solvers take.
class CVXSolverRows
{
public:
    // n rows of n zeros; every earlier row pointer becomes invalid.
    void Resize(int n);
    int GetSize() const { return size_; }
    double** Rows() { return rows_.data(); }
    double* operator[](int row) { return rows_[static_cast<size_t>(row)]; }

private:
    int size_ = 0;
    std::vector<double> values_;
    std::vector<double*> rows_;
};

// Vectors and matrices of the equilibrium solver of a Gibbs system. The
// default system owns its own; the systems of a node group share the group's.
struct CVXSolverWorkArea
{
    // Sized to the solver dimension.
    myCArray<double> Solution;      // the solution vector
    myCArray<double> SavedSolution; // copy kept by SaveSystemVector
    myCArray<double> SavedStep;     // copy of Step kept by SaveSystemVector
    myCArray<double> Residuals;
    myCArray<std::int32_t> Pivots;
    myCArray<double> Trial;
    myCArray<double> Step; // the Newton solver's step vector
    myCArray<double> SavedResiduals;
    myCArray<double> Scale;
    CVXSolverRows Jacobian;
    CVXSolverRows Factors;
    CVXSolverRows WorkRows;
    // Sized to WorkAreaCount of the system.
    myCArray<double> ElementPotentials;
    myCArray<double> SiteBalanceMultipliers;
    myCArray<double> TrapMultipliers;
    // Sized to NumPrimaryUnknowns of the system.
    myCArray<std::int32_t> PrimaryFlags;
    double AmountMultiplier = 0.0;
    double TemperatureMultiplier = 0.0;
    double ElementAmountMultiplier = 0.0;
};
