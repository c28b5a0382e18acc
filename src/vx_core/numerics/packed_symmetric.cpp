#include "numerics/packed_symmetric.h"

#include "numerics/alloc_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vx::numerics {

namespace {

// Level-1 vector kernels on contiguous runs of the packed data; each takes the
// address of the first element of its run (so &ap[ik + 1] is column k).

double sumOfMagnitudes(int n, const double* x)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::fabs(x[i]);
    return sum;
}

double dot(int n, const double* x, const double* y)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i] * y[i];
    return sum;
}

// y += a·x
void axpy(int n, double a, const double* x, double* y)
{
    if (a == 0.0) return;
    for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

void scale(int n, double a, double* x)
{
    for (int i = 0; i < n; ++i) x[i] *= a;
}

void swapRuns(int n, double* x, double* y)
{
    for (int i = 0; i < n; ++i) std::swap(x[i], y[i]);
}

// The 1-based index of the first element of largest magnitude; 0 when n < 1.
int indexOfLargest(int n, const double* x)
{
    if (n < 1) return 0;
    int best = 1;
    double largest = std::fabs(x[0]);
    for (int i = 1; i < n; ++i) {
        if (std::fabs(x[i]) > largest) {
            largest = std::fabs(x[i]);
            best = i + 1;
        }
    }
    return best;
}

// y += |x|, element by element
void addMagnitudes(int n, const double* x, double* y)
{
    for (int i = 0; i < n; ++i) y[i] += std::fabs(x[i]);
}

void zeroFill(int n, double* x)
{
    std::fill(x, x + n, 0.0);
}

// The offset of column k in the packed upper triangle (its element (i, k) is
// at offset + i).
int columnOffset(int k)
{
    return k * (k - 1) / 2;
}

// Applies the inverse of the 2×2 pivot block at (k-1, k) to (z[k-1], z[k]).
// The off-diagonal entry is divided out first to keep the arithmetic in range.
void solveTwoByTwo(const double* ap, int k, double* z)
{
    const int ik = columnOffset(k);
    const int ikm1 = columnOffset(k - 1);
    const double offDiagonal = ap[ik + k - 1];
    const double ak = ap[ik + k] / offDiagonal;
    const double akm1 = ap[ikm1 + k - 1] / offDiagonal;
    const double bk = z[k] / offDiagonal;
    const double bkm1 = z[k - 1] / offDiagonal;
    const double denominator = ak * akm1 - 1.0;
    z[k] = (akm1 * bk - bkm1) / denominator;
    z[k - 1] = (ak * bkm1 - bk) / denominator;
}

// Divides z[k] by the 1×1 pivot at ap[kk], first scaling the whole vector down
// when the quotient would exceed 1 in magnitude; returns the factor applied.
// A zero pivot leaves 1 in z[k] (and everything else scaled to 0).
double divideByPivot(double pivot, int n, double* z, int k)
{
    double applied = 1.0;
    if (std::fabs(z[k]) > std::fabs(pivot)) {
        applied = std::fabs(pivot) / std::fabs(z[k]);
        scale(n, applied, &z[1]);
    }
    z[k] = pivot != 0.0 ? z[k] / pivot : 1.0;
    return applied;
}

// Scales z[1 … n] to unit 1-norm and returns the factor.
double normalize(int n, double* z)
{
    const double s = 1.0 / sumOfMagnitudes(n, &z[1]);
    scale(n, s, &z[1]);
    return s;
}

// Solves Uᵀ·y = z in place (z[1 … n]), undoing the interchanges.
void applyTransposedFactor(const double* ap, int n, const int* kpvt, double* z)
{
    int k = 1;
    int ik = 0;
    while (k <= n) {
        const int ks = kpvt[k] < 0 ? 2 : 1;
        if (k != 1) {
            z[k] += dot(k - 1, &ap[ik + 1], &z[1]);
            if (ks == 2) z[k + 1] += dot(k - 1, &ap[ik + k + 1], &z[1]);
            const int kp = std::abs(kpvt[k]);
            if (kp != k) std::swap(z[k], z[kp]);
        }
        ik += k;
        if (ks == 2) ik += k + 1;
        k += ks;
    }
}

// Solves U·D·w = z in place for the condition estimate: with growing
// right-hand side e (±1 chosen to make the solution large) when `chooseSigns`,
// else for the given z. Returns the product of the scale factors applied.
double applyFactorAndDiagonal(const double* ap, int n, const int* kpvt, double* z, bool chooseSigns)
{
    double ek = 1.0;
    double scaled = 1.0;
    int k = n;
    int ik = columnOffset(n);
    while (k != 0) {
        const int kk = ik + k;
        const int ikm1 = ik - (k - 1);
        const int ks = kpvt[k] < 0 ? 2 : 1;
        if (chooseSigns || k != ks) {
            const int kp = std::abs(kpvt[k]);
            const int kps = k + 1 - ks;
            if (kp != kps) std::swap(z[kps], z[kp]);
        }
        if (chooseSigns) {
            if (z[k] != 0.0) ek = std::copysign(ek, z[k]);
            z[k] += ek;
            axpy(k - ks, z[k], &ap[ik + 1], &z[1]);
            if (ks == 2) {
                if (z[k - 1] != 0.0) ek = std::copysign(ek, z[k - 1]);
                z[k - 1] += ek;
                axpy(k - ks, z[k - 1], &ap[ikm1 + 1], &z[1]);
            }
        } else if (k != ks) {
            axpy(k - ks, z[k], &ap[ik + 1], &z[1]);
            if (ks == 2) axpy(k - ks, z[k - 1], &ap[ikm1 + 1], &z[1]);
        }
        if (ks == 1) {
            const double s = divideByPivot(ap[kk], n, z, k);
            ek *= s;
            scaled *= s;
        } else {
            solveTwoByTwo(ap, k, z);
        }
        k -= ks;
        ik -= k;
        if (ks == 2) ik -= k + 1;
    }
    return scaled;
}

} // namespace

int packedSymmetricFactor(double* ap, int n, int* kpvt)
{
    // Pivot threshold that bounds the element growth of 1×1 and 2×2 pivots alike.
    const double alpha = (1.0 + std::sqrt(17.0)) / 8.0;
    int info = 0;
    int k = n;
    int ik = columnOffset(n);
    while (k > 0) {
        if (k == 1) {
            kpvt[1] = 1;
            if (ap[1] == 0.0) info = 1;
            break;
        }

        // Choose the pivot block: kstep 1 or 2, and whether to interchange.
        const int km1 = k - 1;
        const int kk = ik + k;
        const double absakk = std::fabs(ap[kk]);
        const int imax = indexOfLargest(k - 1, &ap[ik + 1]);
        const int imk = ik + imax;
        const double colmax = std::fabs(ap[imk]);
        const int im = columnOffset(imax);
        int kstep = 1;
        bool swap = false;
        if (absakk < alpha * colmax) {
            // The largest off-diagonal element in row (and column) imax.
            double rowmax = 0.0;
            int imj = im + 2 * imax;
            for (int j = imax + 1; j <= k; ++j) {
                rowmax = std::max(rowmax, std::fabs(ap[imj]));
                imj += j;
            }
            if (imax != 1) {
                const int jmax = indexOfLargest(imax - 1, &ap[im + 1]);
                rowmax = std::max(rowmax, std::fabs(ap[im + jmax]));
            }
            if (std::fabs(ap[im + imax]) >= alpha * rowmax) {
                swap = true;
            } else if (absakk < alpha * colmax * (colmax / rowmax)) {
                kstep = 2;
                swap = imax != km1;
            }
        }

        if (std::max(absakk, colmax) == 0.0) {
            // Column k is zero: nothing to eliminate.
            kpvt[k] = k;
            info = k;
        } else if (kstep == 1) {
            if (swap) {
                // Interchange rows and columns imax and k of the leading block.
                swapRuns(imax, &ap[im + 1], &ap[ik + 1]);
                int imj = ik + imax;
                for (int j = k; j >= imax; --j) {
                    std::swap(ap[ik + j], ap[imj]);
                    imj -= j - 1;
                }
            }
            int ij = ik - (k - 1);
            for (int j = k - 1; j >= 1; --j) {
                const int jk = ik + j;
                const double mulk = -ap[jk] / ap[kk];
                axpy(j, mulk, &ap[ik + 1], &ap[ij + 1]);
                ap[jk] = mulk;
                ij -= j - 1;
            }
            kpvt[k] = swap ? imax : k;
        } else {
            const int km1k = ik + k - 1;
            const int ikm1 = ik - (k - 1);
            if (swap) {
                // Interchange rows and columns imax and k-1.
                swapRuns(imax, &ap[im + 1], &ap[ikm1 + 1]);
                int imj = ikm1 + imax;
                for (int j = km1; j >= imax; --j) {
                    std::swap(ap[ikm1 + j], ap[imj]);
                    imj -= j - 1;
                }
                std::swap(ap[km1k], ap[imk]);
            }
            if (k > 2) {
                const double ak = ap[kk] / ap[km1k];
                const double akm1 = ap[ikm1 + k - 1] / ap[km1k];
                const double denominator = 1.0 - ak * akm1;
                int ij = ik - (k - 1) - (k - 2);
                for (int j = km1 - 1; j >= 1; --j) {
                    const int jk = ik + j;
                    const int jkm1 = ikm1 + j;
                    const double bk = ap[jk] / ap[km1k];
                    const double bkm1 = ap[jkm1] / ap[km1k];
                    const double mulk = (akm1 * bk - bkm1) / denominator;
                    const double mulkm1 = (ak * bkm1 - bk) / denominator;
                    axpy(j, mulk, &ap[ik + 1], &ap[ij + 1]);
                    axpy(j, mulkm1, &ap[ikm1 + 1], &ap[ij + 1]);
                    ap[jk] = mulk;
                    ap[jkm1] = mulkm1;
                    ij -= j - 1;
                }
            }
            kpvt[k] = swap ? -imax : 1 - k;
            kpvt[k - 1] = kpvt[k];
        }

        ik -= k - 1;
        if (kstep == 2) ik -= k - 2;
        k -= kstep;
    }
    return info;
}

bool packedSymmetricFactorWithCondition(double* ap, int n, int* kpvt, double& rcond)
{
    ScopedAllocList list(AllocList::create());
    auto* z = static_cast<double*>(AllocList::allocate(list.get(), AllocList::doubleArray, n > 0 ? n + 1 : 1, 0));
    if (!AllocList::ok(list.get())) return false;

    // 1-norm of A from the upper triangle: column j adds its entries to its
    // own sum and, by symmetry, each off-diagonal one to the sum of its row.
    int j1 = 1;
    for (int j = 1; j <= n; ++j) {
        z[j] = sumOfMagnitudes(j, &ap[j1]);
        addMagnitudes(j - 1, &ap[j1], &z[1]);
        j1 += j;
    }
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j) anorm = std::max(anorm, z[j]);

    packedSymmetricFactor(ap, n, kpvt);
    if (n < 1) {
        rcond = 0.0;
        return true;
    }

    // Estimate ‖A⁻¹‖ by solving A·z = y where y = A⁻ᵀ·e with e chosen to make
    // y large: solve U·D·w = e, Uᵀ·y = w, U·D·v = y, Uᵀ·z = v, keeping the
    // vectors scaled to avoid overflow.
    zeroFill(n, &z[1]);
    applyFactorAndDiagonal(ap, n, kpvt, z, true);
    normalize(n, z);
    applyTransposedFactor(ap, n, kpvt, z);
    normalize(n, z);
    double ynorm = applyFactorAndDiagonal(ap, n, kpvt, z, false);
    ynorm *= normalize(n, z);
    applyTransposedFactor(ap, n, kpvt, z);
    ynorm *= normalize(n, z);

    rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
    return true;
}

void packedSymmetricSolve(const double* ap, int n, const int* kpvt, double* b)
{
    // Backward: apply the transformations and D⁻¹.
    int k = n;
    int ik = columnOffset(n);
    while (k != 0) {
        const int kk = ik + k;
        if (kpvt[k] >= 0) {
            if (k != 1) {
                const int kp = kpvt[k];
                if (kp != k) std::swap(b[k], b[kp]);
                axpy(k - 1, b[k], &ap[ik + 1], &b[1]);
            }
            b[k] /= ap[kk];
            k -= 1;
            ik -= k;
        } else {
            const int ikm1 = ik - (k - 1);
            if (k != 2) {
                const int kp = std::abs(kpvt[k]);
                if (kp != k - 1) std::swap(b[k - 1], b[kp]);
                axpy(k - 2, b[k], &ap[ik + 1], &b[1]);
                axpy(k - 2, b[k - 1], &ap[ikm1 + 1], &b[1]);
            }
            solveTwoByTwo(ap, k, b);
            k -= 2;
            ik -= (k + 1) + k;
        }
    }

    // Forward: apply the transposed transformations.
    applyTransposedFactor(ap, n, kpvt, b);
}

} // namespace vx::numerics
