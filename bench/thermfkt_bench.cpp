// Every equilibrium step evaluates all thermodynamic functions of the system
// at its temperature and pressure, so UpdateValues is the innermost loop of
// the calculations and must not allocate.
#include "alloc_counter.h"
#include "bench_support.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "database/database_text.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// SGTE unary data for Al and Ni (A.T. Dinsdale, Calphad 15 (1991) 317) and
// a few fcc and liquid parameters built on them, the shape of a small
// assessed binary.
constexpr const char* kFixtureFunctions[] = {
    "GHSERAL 298.15 -7976.15+137.093038*T-24.3671976*T*LN(T)-.001884662*T**2-8.77664E-07*T**3"
    "+74092*T**(-1); 700 Y -11276.24+223.048446*T-38.5844296*T*LN(T)+.018531982*T**2"
    "-5.764227E-06*T**3+74092*T**(-1); 933.47 Y -11278.378+188.684153*T-31.748192*T*LN(T)"
    "-1.230524E+28*T**(-9); 2900 N",
    "GHSERNI 298.15 -5179.159+117.854*T-22.096*T*LN(T)-.0048407*T**2; 1728 Y -27840.655+279.135*T"
    "-43.1*T*LN(T)+1.12754E+31*T**(-9); 3000 N",
    "GALLIQ 298.15 +11005.029-11.841867*T+7.934E-20*T**7+GHSERAL#; 933.47 Y +10482.382-11.253974*T"
    "+1.231E+28*T**(-9)+GHSERAL#; 6000 N",
    "GNILIQ 298.15 +16414.686-9.397*T-3.82318E-21*T**7+GHSERNI#; 1728 Y +18290.88-10.537*T"
    "-1.12754E+31*T**(-9)+GHSERNI#; 3000 N",
};

constexpr const char* kFixtureParameters[] = {
    "G(FCC_A1,AL:VA;0) 298.15 +GHSERAL#; 6000 N",
    "G(FCC_A1,NI:VA;0) 298.15 +GHSERNI#; 6000 N",
    "TC(FCC_A1,NI:VA;0) 298.15 633; 6000 N",
    "BMAGN(FCC_A1,NI:VA;0) 298.15 .52; 6000 N",
    "L(FCC_A1,AL,NI:VA;0) 298.15 -162407.75+16.212965*T; 6000 N",
    "L(FCC_A1,AL,NI:VA;1) 298.15 +73417.798-34.914168*T; 6000 N",
    "L(FCC_A1,AL,NI:VA;2) 298.15 +33471.014-9.8373558*T; 6000 N",
    "G(LIQUID,AL;0) 298.15 +GALLIQ#; 6000 N",
    "G(LIQUID,NI;0) 298.15 +GNILIQ#; 6000 N",
    "L(LIQUID,AL,NI;0) 298.15 -207109.28+41.31501*T; 6000 N",
    "L(LIQUID,AL,NI;1) 298.15 -10185.79+5.8714*T; 6000 N",
    "G(FCC_A1,AL:VA;0) 298.15 GHSERAL#+P*1E-5*EXP(1E-4*T); 6000 N",
};

struct Managers
{
    TThermFktMgr symbols{"symbols"};
    TThermFktMgr parameters{"parameters"};

    void AddFunction(const char* text)
    {
        CVXString error;
        if (auto f = TThermFkt::ParseFunction(text, TemperatureDefaults{}, &error)) symbols.Add(std::move(f));
    }
    void AddParameter(const char* text)
    {
        auto parsed = TThermFkt::ParseParameter(text, {});
        if (parsed.status == TThermFkt::ParameterParse::Parsed) parameters.Add(std::move(parsed.function));
    }
    bool Link()
    {
        ThermFktLinkReport report;
        return symbols.Link(symbols, &report) >= 0 && parameters.Link(symbols, &report) >= 0;
    }
};

void UpdateAll(benchmark::State& state, Managers& m)
{
    if (!m.Link()) {
        state.SkipWithError("functions do not link");
        return;
    }
    const double temperatures[] = {812.5, 1234.5};
    // The once-only warnings for functions outside their ranges are printed
    // here, before counting starts.
    int outside = 0;
    for (const double T : temperatures) {
        m.symbols.UpdateValues(T, 101325.0, 2);
        m.parameters.UpdateValues(T, 101325.0, 2);
    }
    for (const TThermFktMgr* manager : {&m.symbols, &m.parameters})
        for (int k = 0; k < manager->GetSize(); ++k) outside += manager->At(k)->LastRangeIndex() < 0 ? 1 : 0;
    int i = 0;
    const long before = vx::bench::allocationCount();
    for (auto _ : state) {
        const double T = temperatures[i++ & 1];
        benchmark::DoNotOptimize(m.symbols.UpdateValues(T, 101325.0, 2));
        benchmark::DoNotOptimize(m.parameters.UpdateValues(T, 101325.0, 2));
    }
    vx::bench::reportAllocations(state, before);
    state.counters["functions"] = m.symbols.GetSize() + m.parameters.GetSize();
    state.counters["outside"] = outside;
    state.SetItemsProcessed(state.iterations() * (m.symbols.GetSize() + m.parameters.GetSize()));
}

void BM_UpdateValuesFixture(benchmark::State& state)
{
    Managers m;
    for (const char* text : kFixtureFunctions) m.AddFunction(text);
    for (const char* text : kFixtureParameters) m.AddParameter(text);
    UpdateAll(state, m);
}
BENCHMARK(BM_UpdateValuesFixture);

void BM_UpdateValuesCost507(benchmark::State& state)
{
    const auto dir = vx::bench::testDataSubDir(state, "databases");
    if (!dir) return;
    QFile file(QString::fromStdString(*dir + "/cost507r.TDB"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cost507r.TDB not readable");
        return;
    }
    Managers m;
    const auto list = vx::database::splitStatements(vx::database::decodeDatabaseText(file.readAll()));
    for (const auto& statement : list.statements) {
        const QByteArray text = statement.text.trimmed();
        const qsizetype blank = text.indexOf(' ');
        const QByteArray keyword = text.left(blank).toUpper();
        if (keyword.size() >= 3 && QByteArray("FUNCTION").startsWith(keyword)) m.AddFunction(text.mid(blank + 1).constData());
        if (keyword.size() >= 3 && QByteArray("PARAMETER").startsWith(keyword)) m.AddParameter(text.constData());
    }
    UpdateAll(state, m);
}
BENCHMARK(BM_UpdateValuesCost507);

} // namespace
