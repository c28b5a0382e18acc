#pragma once

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// "search-phase-boundary <phase-name> temperature | element-content <element>
// <temperature> <temperature-in-C> | t0-temperature <parent-phase>
// <force-parent-composition-for-target-phase> <DFM-offset>": stores the
// search input in the global parameters 405-421 of the current Gibbs system
// and runs the solution-temperature, element-content or T0 search.
std::shared_ptr<Command> search_phase_boundary();

// Offers the temperature last entered for the element-content search (global
// parameter 411), six significant digits.
class temperature_suggester : public ValueSuggester
{
public:
    temperature_suggester* clone() const override { return new temperature_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// Offers the driving-force offset of the T0 search (global parameter 420),
// six significant digits.
class dfm_suggester : public ValueSuggester
{
public:
    dfm_suggester* clone() const override { return new dfm_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

} // namespace coline2::command
