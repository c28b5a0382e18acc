#pragma once

// The commands that edit the phases of the current Gibbs system:
// "change-phase-status" (status flags, amount, defect fraction, major
// constituents, element constraints), "create-new-phase" (composition sets,
// Scheil and transformation phases, precipitates), "remove-phase" and
// "list-phase-status". Every action looks the phase up again by name on the
// current node's system; no handle is kept across lines.

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// The amount of the phase named by "phase-name", formatted with six
// significant digits; nothing for an unknown phase.
class mole_suggester : public ValueSuggester
{
public:
    mole_suggester* clone() const override { return new mole_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The structural defect fraction of the phase named by "phase-name".
class struct_suggester : public ValueSuggester
{
public:
    struct_suggester* clone() const override { return new struct_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The major constituents of the phase named by "phase-name" in the form
// "major-constituents" reads (":PB:VA:"), so that the suggestion given back
// changes nothing.
class const_suggester : public ValueSuggester
{
public:
    const_suggester* clone() const override { return new const_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The constituent text of the phase named by "parent-phase", "%" after each
// major constituent.
class c_n_p_c_s : public ValueSuggester
{
public:
    c_n_p_c_s* clone() const override { return new c_n_p_c_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

std::shared_ptr<Command> change_phase_status();
std::shared_ptr<Command> create_new_phase();
std::shared_ptr<Command> remove_phase();
std::shared_ptr<Command> list_phase_status();

// Called after "create-new-phase" and "remove-phase" have changed the phase
// list. The windowed program installs the refresh of its windows; the
// library leaves it empty. Null removes the hook.
using PhaseListRefresh = void (*)();
void setPhaseListRefresh(PhaseListRefresh refresh);

} // namespace coline2::command
