#pragma once

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// Global arrays of the current system.
std::shared_ptr<Command> create_global_array();
std::shared_ptr<Command> remove_global_array();
std::shared_ptr<Command> export_global_array();
std::shared_ptr<Command> import_global_array();
std::shared_ptr<Command> list_global_arrays();
std::shared_ptr<Command> list_array_contents();
std::shared_ptr<Command> set_array_entry();
// The deprecated twin of set-array-entry; its value argument is "cell".
std::shared_ptr<Command> set_global_array_value();

// Global tables of the current system.
std::shared_ptr<Command> create_global_table();
std::shared_ptr<Command> remove_global_table();
std::shared_ptr<Command> export_global_table();
std::shared_ptr<Command> import_global_table();
std::shared_ptr<Command> list_global_tables();
std::shared_ptr<Command> list_table_contents();
// Appends a record.
std::shared_ptr<Command> add_table_entry();
// The same command under this name: a record of equal x takes the new y,
// else the record goes before the first larger x.
std::shared_ptr<Command> set_table_entry();

// The names of the global arrays in list order.
class array_names_suggester : public ValueSuggester
{
public:
    array_names_suggester* clone() const override { return new array_names_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class r_gl_a_s : public array_names_suggester
{
public:
    r_gl_a_s* clone() const override { return new r_gl_a_s(*this); }
};

class e_gl_a_s : public array_names_suggester
{
public:
    e_gl_a_s* clone() const override { return new e_gl_a_s(*this); }
};

class i_gl_a_s : public array_names_suggester
{
public:
    i_gl_a_s* clone() const override { return new i_gl_a_s(*this); }
};

class l_a_c_s : public array_names_suggester
{
public:
    l_a_c_s* clone() const override { return new l_a_c_s(*this); }
};

// The array names, or "any array available" while there is none.
class s_gl_a_v_s : public ValueSuggester
{
public:
    s_gl_a_v_s* clone() const override { return new s_gl_a_v_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// "0".
class zero_s : public ValueSuggester
{
public:
    zero_s* clone() const override { return new zero_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The names of the global tables in list order.
class table_names_suggester : public ValueSuggester
{
public:
    table_names_suggester* clone() const override { return new table_names_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class e_gl_t_s : public table_names_suggester
{
public:
    e_gl_t_s* clone() const override { return new e_gl_t_s(*this); }
};

class i_gl_t_s : public table_names_suggester
{
public:
    i_gl_t_s* clone() const override { return new i_gl_t_s(*this); }
};

class l_t_c_s : public table_names_suggester
{
public:
    l_t_c_s* clone() const override { return new l_t_c_s(*this); }
};

class s_gl_t_e_s : public table_names_suggester
{
public:
    s_gl_t_e_s* clone() const override { return new s_gl_t_e_s(*this); }
};

// The table names; refuses with "Gibbs system not linked" (named after its
// own argument) while the system is not linked.
class r_gl_t_s : public table_names_suggester
{
public:
    r_gl_t_s* clone() const override { return new r_gl_t_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

} // namespace coline2::command
