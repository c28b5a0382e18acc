#pragma once

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// Result buffers, calculation states, node groups and nodes of the current
// node's Gibbs system.
std::shared_ptr<Command> list_calculation_buffer_contents();
std::shared_ptr<Command> list_calculation_buffers();
std::shared_ptr<Command> list_calculation_states();
std::shared_ptr<Command> append_state_to_buffer();
std::shared_ptr<Command> clear_calculation_buffer();
std::shared_ptr<Command> create_calculation_buffer();
std::shared_ptr<Command> create_calculation_state();
std::shared_ptr<Command> create_node_group();
std::shared_ptr<Command> create_core_node();
std::shared_ptr<Command> load_buffer_state();
std::shared_ptr<Command> rename_current_buffer();
std::shared_ptr<Command> select_calculation_buffer();

// Every buffer by name in index order; a buffer named like the active one
// (ignoring case) shows as "* $(active buffer)$".
class buffer_suggester : public ValueSuggester
{
public:
    buffer_suggester* clone() const override { return new buffer_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// Every node group as "<index> $( <name> )$", the selected node's group
// followed by " $(current value)$".
class core_node_group_suggester : public ValueSuggester
{
public:
    core_node_group_suggester* clone() const override { return new core_node_group_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The value of an index argument cut toward zero; false for a text that does
// not evaluate and for NaN, infinities and values outside the int range.
bool evaluateIndex(const QString& text, int& index);

} // namespace coline2::command
