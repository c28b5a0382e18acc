/* A host written in C: it sees only the public header and registers no sink.
 *
 * vx_c_host APP_DIR SCRIPT
 *   starts the engine twice, as a host that repeats its set-up would, and
 *   runs the script; exit 0 when the script ran, 1 when it failed.
 * vx_c_host --equilibrium APP_DIR DATABASE T REFERENCE [ELEMENT X]...
 *   reads the database for VA, the reference and the listed elements, sets
 *   the mole fractions and T, calculates the equilibrium through plain calls
 *   and checks the equilibrium conditions; prints "elements NAME...", one
 *   line "phase NAME f x..." per phase present (x in element order) and
 *   "mu NAME value" per element but the vacancy; exit 0 when
 *   every check holds, 1 otherwise.
 * Wrong arguments exit with 2. */

#include "vx_core.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_ELEMENTS 16
#define MAX_PHASES 64

/* The phase names the host is given are C++ new[] copies it cannot free (see
   run_equilibrium); a leak checker of a sanitized build is told so, and of
   nothing else. */
const char* __lsan_default_suppressions(void);
const char* __lsan_default_suppressions(void) { return "leak:latin1Copy\n"; }

static double absolute(double v) { return v < 0.0 ? -v : v; }

static int failures = 0;

static void check(int holds, const char* what, const char* name, double got, double expected)
{
    if (holds) return;
    ++failures;
    fprintf(stderr, "vx_c_host: %s failed for %s: %.12g, expected %.12g\n", what, name, got, expected);
}

/* Same within `relative` of the larger size, or absolutely below 1e-12. */
static int close_to(double a, double b, double relative)
{
    double size = absolute(a) > absolute(b) ? absolute(a) : absolute(b);
    return absolute(a - b) <= relative * size || absolute(a - b) < 1e-12;
}

static int select_database(const char* database, int argc, char** argv)
{
    int i, k, phases;
    if (!VXC_OpenDatabaseFile(database, 1, 0)) return 0;
    for (i = 0; i < VXC_GetNumDBElements(0); ++i) {
        const char* name = (const char*)VXC_GetDBElement(i);
        int wanted = strcmp(name, "VA") == 0;
        for (k = 0; k < argc; ++k) wanted = wanted || strcmp(name, argv[k]) == 0;
        VXC_SelectDBElement(i, wanted);
    }
    phases = VXC_GetNumDBPhases(0);
    for (i = 0; i < phases; ++i) VXC_SelectDBPhase(i, 1);
    return VXC_ReadDatabaseFile(1, 1, 0);
}

static int run_equilibrium(int argc, char** argv)
{
    const char* database;
    double T, composition[MAX_ELEMENTS], balance[MAX_ELEMENTS], sum = 0.0, mu;
    void* present[MAX_PHASES];
    int i, k, n, count = 0, vacancy, status;
    const char* names[MAX_ELEMENTS + 1];
    void* phase;

    if (argc < 4 || (argc - 4) % 2 != 0) return 2;
    database = argv[1];
    T = atof(argv[2]);
    names[0] = argv[3];
    for (i = 4, k = 1; i < argc && k <= MAX_ELEMENTS; i += 2) names[k++] = argv[i];
    if (!VXC_InitializeExternalConstChar(argv[0], false)) return 1;
    if (!select_database(database, k, (char**)names)) {
        fprintf(stderr, "vx_c_host: the database could not be read\n");
        return 1;
    }
    n = VXC_GetNumElements();
    vacancy = VXC_GetVacancyIndex();
    if (n > MAX_ELEMENTS) return 1;
    VXC_SetReferenceElement(VXC_GetElementIndex(argv[3]));
    for (i = 4; i < argc; i += 2)
        if (!VXC_SetTotalAmountOfElement(VXC_GetElementIndex(argv[i]), atof(argv[i + 1]), 0, 1)) return 1;
    VXC_SetTemperature(T, 1);
    VXC_SetAllStartValues(0);
    status = VXC_CalcEquilibrium(1, 0);
    check(status == 0, "VXC_CalcEquilibrium", "status", status, 0);
    VXC_GetGlobalCompositionIntoArray(composition);
    printf("elements");
    for (i = 0; i < n; ++i) printf(" %s", VXC_GetElement(i));
    printf("\n");

    for (i = 0; i < n; ++i) balance[i] = 0.0;
    for (phase = VXC_GetNextPhaseHandle(NULL); phase; phase = VXC_GetNextPhaseHandle(phase)) {
        double f;
        char* name;
        if (VXC_GetPhaseFlags(phase) & 0x1) continue;
        f = VXC_GetPhaseAmount(phase);
        name = VXC_GetPhaseName(phase);
        check(f >= 0.0 && f <= 1.0, "0 <= f <= 1", name, f, 0.5);
        sum += f;
        for (i = 0; i < n; ++i)
            if (i != vacancy) balance[i] += f * VXC_GetAmountOfElementInPhase(phase, i, 0);
        if (f > 0.0 && count < MAX_PHASES) {
            present[count++] = phase;
            printf("phase %s %.15g", name, f);
            for (i = 0; i < n; ++i) printf(" %.15g", VXC_GetAmountOfElementInPhase(phase, i, 0));
            printf("\n");
        }
        /* A C host cannot reach C++ delete[]: the copy is left to the process. */
    }
    check(absolute(sum - 1.0) <= 1e-8, "sum of phase fractions", "all phases", sum, 1.0);
    for (i = 0; i < n; ++i) {
        const char* element = VXC_GetElement(i);
        if (i == vacancy) continue;
        check(absolute(balance[i] - composition[i]) <= 1e-8, "mass balance", element, balance[i], composition[i]);
        mu = VXC_GetGlobalChemicalPotential(i);
        printf("mu %s %.15g\n", element, mu);
        for (k = 0; k < count; ++k) {
            double inPhase = VXC_GetChemicalPotentialInPhase(present[k], i);
            check(close_to(inPhase, mu, 1e-6), "equal chemical potential", element, inPhase, mu);
        }
    }
    VXC_FlushStdOut();
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    int result;
    if (argc >= 2 && strcmp(argv[1], "--equilibrium") == 0) return run_equilibrium(argc - 2, argv + 2);
    if (argc != 3) {
        fprintf(stderr, "usage: vx_c_host APP_DIR SCRIPT | --equilibrium APP_DIR DATABASE T REFERENCE [ELEMENT X]...\n");
        return 2;
    }
    if (!VXC_InitializeExternalConstChar(argv[1], false) || !VXC_InitializeExternalConstChar(argv[1], false))
        return 1;
    result = VXCOL_RunScriptFileChar(argv[2]);
    VXC_FlushStdOut();
    if (result != 0) {
        fprintf(stderr, "vx_c_host: script ended with code %d\n", result);
        return 1;
    }
    return 0;
}
