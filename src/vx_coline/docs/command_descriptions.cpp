// One line per command for the command reference. A command given its body
// later gets its line here when the reference is regenerated.
#include "docs/command_reference.h"

#include <map>

namespace coline2::docs {

namespace {

const std::map<QString, QString>& descriptions()
{
    static const std::map<QString, QString> lines = {
            {"add-table-entry", "Adds a point (x, y) to a global table."},
            {"adjust-all-elements", "Chooses whether entering a content adjusts the other elements."},
            {"append-state-to-buffer", "Appends the current state of the system as a line of the active buffer."},
            {"apply-tangent-construction",
             "Sets the site fractions of all phases from the current chemical potentials."},
            {"calculate-equilibrium", "Calculates the equilibrium of the current system at the conditions set."},
            {"change-phase-status",
             "Sets or clears a phase's status flags, its amount, defect fraction, major constituents or constraints."},
            {"clear-calculation-buffer", "Removes every line of a result buffer."},
            {"create-calculation-buffer", "Creates a result buffer and makes it the active one."},
            {"create-calculation-state", "Stores the current state of the system under a name."},
            {"create-core-node", "Creates a calculation node with its own system."},
            {"create-global-array", "Creates a global array of numbers."},
            {"create-global-table", "Creates a global table of (x, y) points."},
            {"create-new-phase",
             "Derives a phase from a parent: a composition set, a Scheil or transformation phase or a precipitate."},
            {"create-node-group", "Creates a group of calculation nodes."},
            {"enter-composition", "Enters the overall composition of the alloy in a unit and element=value pairs."},
            {"export-close-file", "Closes the export file."},
            {"export-file-buffer", "Writes one line per line of the active buffer into the export file."},
            {"export-file-region-buffer", "Writes one line per line of the active region buffer into the export file."},
            {"export-file-variables", "Writes one formatted line of values into the export file."},
            {"export-global-array", "Writes a global array into a text file."},
            {"export-global-table", "Writes a global table into a text file."},
            {"export-list-file", "Shows the name and path of the export file."},
            {"export-open-file", "Opens the export file, emptied unless the option asks to append."},
            {"format-variable-string", "Sets a string variable from a format text and values."},
            {"import-global-array", "Reads a global array from a text file."},
            {"import-global-table", "Reads a global table from a text file."},
            {"input-variable-value", "Sets a user variable from a value asked for with a prompt."},
            {"list-all-functions", "Lists the user functions with their expressions."},
            {"list-all-string-variables", "Lists the string variables with their texts."},
            {"list-all-variables", "Lists the user variables with their values."},
            {"list-array-contents", "Lists the cells of a global array."},
            {"list-calculation-buffer-contents", "Lists the lines of a result buffer."},
            {"list-calculation-buffers", "Lists the result buffers."},
            {"list-calculation-states", "Lists the stored calculation states."},
            {"list-core-status", "Lists conditions, overall composition and phases of the current system."},
            {"list-database-contents", "Lists the elements and phases of the open databases."},
            {"list-defaults", "Lists the defaults tree."},
            {"list-equilibrium", "Lists the equilibrium: amounts, compositions and driving forces of the phases."},
            {"list-global-arrays", "Lists the global arrays."},
            {"list-global-tables", "Lists the global tables."},
            {"list-internal-variables", "Lists the constants and internal variables."},
            {"list-modules", "Lists the command-language modules."},
            {"list-phase-status", "Lists amount, defect density, status flags and constraints of a phase."},
            {"list-selected-elements", "Lists the selected elements."},
            {"list-selected-phases", "Lists the selected phases."},
            {"list-step-options", "Lists the current settings of stepped and Scheil calculations."},
            {"list-table-contents", "Lists the points of a global table."},
            {"load-buffer-state", "Loads the state stored in a line of the active buffer."},
            {"open-thermodynamic-database", "Opens a thermodynamic database (.tdb) and lists its elements and phases."},
            {"query", "Lists the commands, optionally filtered by a regular expression."},
            {"read-mobility-database", "Reads the mobility data of the selection from the open mobility database."},
            {"read-physical-database", "Reads the physical data of the selection from the open physical database."},
            {"read-thermodynamic-database",
             "Reads the selected elements and phases from the open thermodynamic database."},
            {"remove-global-array", "Removes a global array."},
            {"remove-global-table", "Removes a global table."},
            {"remove-phase", "Removes a phase unless it is in use (\"force\" overrides) or has derived phases."},
            {"rename-current-buffer", "Renames the active result buffer."},
            {"search-phase-boundary", "Searches the temperature or content at which a phase appears or vanishes."},
            {"select-calculation-buffer", "Makes a result buffer the active one."},
            {"select-elements", "Selects the elements to read from the database."},
            {"select-phases", "Selects the phases to read from the database."},
            {"send-console-string", "Writes a line of text, with #variable references expanded."},
            {"set-array-entry", "Sets a cell of a global array."},
            {"set-function-expression", "Defines or redefines a user function by its expression."},
            {"set-global-array-value", "Sets a cell of a global array (older name of set-array-entry)."},
            {"set-pressure", "Sets the pressure in Pa."},
            {"set-reference-element", "Sets the reference (balance) element of the composition."},
            {"set-start-values", "Sets automatic start values for all phases."},
            {"set-step-option", "Sets the range, type and options of stepped and Scheil calculations."},
            {"set-table-entry", "Adds a point (x, y) to a global table (same as add-table-entry)."},
            {"set-temperature-celsius", "Sets the temperature in degrees Celsius."},
            {"set-temperature-fahrenheit", "Sets the temperature in degrees Fahrenheit."},
            {"set-temperature-kelvin", "Sets the temperature in kelvin."},
            {"set-variable-string", "Sets a string variable."},
            {"set-variable-value", "Sets a user variable to a number or the value of an expression."},
            {"show-expression", "Evaluates variables and expressions and writes each value on its own line."},
            {"step-equilibrium", "Calculates a series of equilibria over the step range (temperature or content)."},
    };
    return lines;
}

} // namespace

QString commandDescription(const QString& name)
{
    const auto found = descriptions().find(name);
    return found == descriptions().end() ? QString() : found->second;
}

} // namespace coline2::docs
