#pragma once

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// The database element names (respectively phase names) that begin with the
// last blank-separated word of the "elements" ("phases") value, ignoring
// case; nothing while no database is open.
class se_f_s : public ValueSuggester
{
public:
    se_f_s* clone() const override { return new se_f_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class se_ph_s : public ValueSuggester
{
public:
    se_ph_s* clone() const override { return new se_ph_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The current reference element marked "$( current reference element)$",
// then every element of the current Gibbs system.
class reference_element_suggester : public ValueSuggester
{
public:
    reference_element_suggester* clone() const override { return new reference_element_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

std::shared_ptr<Command> select_elements();
std::shared_ptr<Command> select_phases();
std::shared_ptr<Command> set_reference_element();
std::shared_ptr<Command> adjust_all_elements();
std::shared_ptr<Command> list_selected_elements();
std::shared_ptr<Command> list_selected_phases();

} // namespace coline2::command
