#pragma once

#include "parser/ValueSuggester.h"

namespace coline2::command {

// The shared suggesters of the core commands. Each ignores what was typed and
// offers its whole list in engine order; narrowing is the caller's business.
// None checks whether a database is read: each lists what the active Gibbs
// system holds at the moment. Each first asks the engine for its current
// context, so outside a command line they raise "Stack is empty.".

// The full name of every phase of the active Gibbs system, in phase-list order.
class gibbs_all_phases_suggester : public ValueSuggester
{
public:
    gibbs_all_phases_suggester* clone() const override { return new gibbs_all_phases_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// Every element of the active Gibbs system (the vacancy included), by index.
class elements_suggester : public ValueSuggester
{
public:
    elements_suggester* clone() const override { return new elements_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The phases that are kinetic matrix phases.
class gibbs_all_matrix_phases_suggester : public ValueSuggester
{
public:
    gibbs_all_matrix_phases_suggester* clone() const override { return new gibbs_all_matrix_phases_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The kinetic precipitates and trapping phases, each once, as "<name> $( phase )$".
class kinetic_phase_suggester : public ValueSuggester
{
public:
    kinetic_phase_suggester* clone() const override { return new kinetic_phase_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The heat treatments of the default system ("::<name>" while a node is
// selected), then those of the selected node's system.
class heat_treatment_suggester : public ValueSuggester
{
public:
    heat_treatment_suggester* clone() const override { return new heat_treatment_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// Every precipitation domain as "<name> $( precipitation domain )$".
class precipitation_domain_suggester : public ValueSuggester
{
public:
    precipitation_domain_suggester* clone() const override { return new precipitation_domain_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// "yes", "no".
class yes_no_suggester : public ValueSuggester
{
public:
    yes_no_suggester* clone() const override { return new yes_no_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

} // namespace coline2::command
