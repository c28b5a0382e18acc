#pragma once

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// File-name suggesters of the database commands: the files of the
// database/thermodynamic, database/diffusion and database/physical folders
// below the current directory, sorted by name ignoring case.
class o_t_db_s : public ValueSuggester
{
public:
    o_t_db_s* clone() const override { return new o_t_db_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class r_m_db_s : public ValueSuggester
{
public:
    r_m_db_s* clone() const override { return new r_m_db_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class r_p_db_s : public ValueSuggester
{
public:
    r_p_db_s* clone() const override { return new r_p_db_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// "open-thermodynamic-database <file-name>": opens and analyses the file.
std::shared_ptr<Command> open_thermodynamic_database();
// "read-thermodynamic-database": reads the selected elements and phases.
std::shared_ptr<Command> read_thermodynamic_database();
// "read-mobility-database <file-name>" and "read-physical-database <file-name>":
// open and read in one go.
std::shared_ptr<Command> read_mobility_database();
std::shared_ptr<Command> read_physical_database();
// "list-database-contents" with the sub-commands "equilibrium-database",
// "diffusion-database", "physical-database" and their deprecated forms.
std::shared_ptr<Command> list_database_contents();
// "list-defaults": the defaults tree, depth first.
std::shared_ptr<Command> list_defaults();
// "list-modules": one line per command-language module.
std::shared_ptr<Command> list_modules();

} // namespace coline2::command
