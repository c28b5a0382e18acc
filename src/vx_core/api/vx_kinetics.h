#pragma once

/*
 * Kinetics: precipitation domains, precipitate energies and size distribution.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

/* ---- Precipitation domains ----------------------------------------------- */

/* The handle of the matrix phase of the current Gibbs system's precipitation
 * domain `index`; null when the domain has none or the index names no domain. */
VX_EXPORT void* VXC_GetPrecDomainMatrixPhase(int index);

/* ---- Precipitate energies and size distribution ---------------------------
 * A null precipitate handle prints "invalid phase" (Error) and gives 0.
 */

/* The calculated planar sharp interfacial energy (J/m^2) of the precipitate
 * `phase2` against the reference phase `phase` (null: the matrix of the
 * precipitate's domain, else the current kinetic matrix). A non-zero option
 * evaluates both phases first. 0 without a reference or against itself. */
VX_EXPORT double VXC_GetCalculatedPlanarSharpInterfaceEnergy(void* phase, void* phase2, int option);
/* The atomic interaction energy (J/mol) of the element pair in the phase at
 * its current composition; a non-zero option evaluates the phase first. 0 for
 * an element index outside the system. */
VX_EXPORT double VXC_GetAtomicInteractionEnergy(void* phase, int element, int element2, int option);
/* Histogram of the phase's precipitate size classes in `classes` equal bins
 * between the radii `lower` and `upper` (negative: the smallest or largest
 * class radius). `histogram` holds 2 * classes doubles: first the bin
 * centres, then the bin values. A non-zero `scaled` divides radii (and gives
 * bounds and centres) in units of the mean radius. The values are the number
 * densities (1/m^3) of the classes whose radius falls in the bin, or with a
 * non-zero `volume` their volume fractions 4/3 pi r^3 N; `normalise` 1
 * divides them by their sum, 2 also by the bin width. Classes outside the
 * bounds are not counted. 1 when written; 0, writing nothing, for a phase
 * without size classes, a single-radius distribution or an empty range. */
VX_EXPORT int VXC_GetParticleDistribution(void* phase, double* histogram, int classes, double lower, double upper,
                                          int scaled, int normalise, int volume);
