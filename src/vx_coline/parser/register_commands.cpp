#include "parser/register_commands.h"

#include "commands/core/buffer_commands.h"
#include "commands/core/composition_command.h"
#include "commands/core/conditions_commands.h"
#include "commands/core/database_commands.h"
#include "commands/core/equilibrium_commands.h"
#include "commands/core/export_commands.h"
#include "commands/core/global_data_commands.h"
#include "commands/core/listing_commands.h"
#include "commands/core/phase_commands.h"
#include "commands/core/query.h"
#include "commands/core/search_phase_boundary.h"
#include "commands/core/selection_commands.h"
#include "commands/core/step_option_command.h"
#include "commands/core/variable_commands.h"
#include "parser/Coline.h"
#include "parser/Command.h"

#include <QString>

#include <vector>

namespace coline2 {

namespace {

// The temperature commands go into every switchable module, each filing from
// a fresh call of the factory, so they work whichever module is current.
constexpr const char* kSwitchableModules[] = {"core", "monte", "sim", "region"};
constexpr CommandFiling kTemperatureCommands[] = {
        {nullptr, "set-temperature-kelvin", &command::set_temperature_kelvin},
        {nullptr, "set-temperature-celsius", &command::set_temperature_celsius},
        {nullptr, "set-temperature-fahrenheit", &command::set_temperature_fahrenheit},
};

// The table row that stands for the temperature loop: no module of its own,
// it expands into the twelve filings above.
constexpr CommandFiling kTemperatureLoop = {nullptr, nullptr, nullptr};

// Every command of the library in filing order. Each module is created by
// its first filing, and modules and commands keep that order. The
// heat-treatment commands are filed into "core" and "sim" alike.
constexpr CommandFiling kFilings[] = {
        // "core" up to the temperature loop
        // The windowed program's own filings come right after this one.
        {"core", "query", &command::query},
        {"core", "write-binary-file", nullptr},
        {"core", "trim-tm-treatment", nullptr},
        {"core", "test-exist-thermodynamic-database", nullptr},
        {"core", "test-exist-physical-database", nullptr},
        {"core", "test-exist-file", nullptr},
        {"core", "test-exist-mobility-database", nullptr},
        {"core", "step-equilibrium", &command::step_equilibrium},
        {"core", "start-ttp-simulation", nullptr},
        {"core", "start-precipitate-simulation", nullptr},
        {"core", "start-microstructure-simulation", nullptr},
        {"core", "set-ttp-parameter", nullptr},
        {"core", "set-transformation-option", nullptr},
        // The commands of the other modules that precede the temperature
        // commands in their own lists. Filed here, they create every module
        // before the loop creates "region", the last one.
        {"workspace", "use-module", nullptr},
        {"workspace", "test-valid-expression", nullptr},
        {"workspace", "test-command", nullptr},
        {"workspace", "stop-run-script", nullptr},
        {"workspace", "stop-current-action", nullptr},
        {"sim", "store-simulation-state", nullptr},
        {"monte", "store-monte-state", nullptr},
        {"monte", "start-weighted-histogram-analysis", nullptr},
        {"monte", "set-vacancy-statistics", nullptr},
        {"monte", "set-vacancy-position", nullptr},
        {"monte", "set-vacancy-concentration", nullptr},
        {"monte", "set-us-condition", nullptr},
        {"monte", "setup-neighbor-shell", nullptr},
        {"symbolic", "show-expression", &command::show_expression},
        {"internal", "debug-command", nullptr},
        kTemperatureLoop,
        // the rest of "core"
        {"core", "set-step-option", &command::set_step_option},
        {"core", "set-start-values|set-automatic-startvalues", &command::set_start_values},
        {"core", "initialize-smse-from-vx", nullptr},
        {"core", "initialize-smse-from-smse", nullptr},
        {"core", "set-smse-parameter", nullptr},
        {"core", "set-smse-variable", nullptr},
        {"core", "start-smse-simulation", nullptr},
        {"core", "set-simulation-parameter", nullptr},
        {"core", "set-reference-element", &command::set_reference_element},
        {"core", "set-pressure", &command::set_pressure},
        {"core", "set-precipitation-parameter", nullptr},
        {"core", "set-history-mode", nullptr},
        {"core", "set-global-array-value", &command::set_global_array_value},
        {"core", "set-array-entry", &command::set_array_entry},
        {"core", "set-coline-mode", nullptr},
        {"core", "set-active-precipitation-domain", nullptr},
        {"core", "select-phases", &command::select_phases},
        {"core", "select-elements", &command::select_elements},
        {"core", "select-calculation-state|select-calc-state", nullptr},
        {"core", "select-calculation-buffer|select-calc-buffer", &command::select_calculation_buffer},
        {"core", "search-phase-boundary", &command::search_phase_boundary},
        {"core", "reset-rexx", nullptr},
        {"core", "rename-current-buffer", &command::rename_current_buffer},
        {"core", "remove-tm-treatment", nullptr},
        {"core", "remove-precipitation-domain", nullptr},
        {"core", "remove-phase", &command::remove_phase},
        {"core", "remove-global-transformation", nullptr},
        {"core", "remove-global-table", &command::remove_global_table},
        {"core", "remove-global-array", &command::remove_global_array},
        {"core", "read-thermodynamic-database", &command::read_thermodynamic_database},
        {"core", "read-physical-database", &command::read_physical_database},
        {"core", "read-mobility-database", &command::read_mobility_database},
        {"core", "read-binary-file", nullptr},
        {"core", "open-thermodynamic-database", &command::open_thermodynamic_database},
        {"core", "load-library", nullptr},
        {"core", "load-calculation-state|load-calc-state", nullptr},
        {"core", "load-buffer-state", &command::load_buffer_state},
        {"core", "list-verification-results", nullptr},
        {"core", "list-ttp-parameters", nullptr},
        {"core", "list-ttp-buffer-contents", nullptr},
        {"core", "list-transformations-options", nullptr},
        {"core", "list-tmt-segment", nullptr},
        {"core", "list-tm-treatments", nullptr},
        {"core", "list-tmt-data", nullptr},
        {"core", "list-table-contents", &command::list_table_contents},
        {"core", "list-step-options", &command::list_step_options},
        {"core", "list-simulation-parameters", nullptr},
        {"core", "list-selected-phases", &command::list_selected_phases},
        {"core", "list-selected-elements", &command::list_selected_elements},
        {"core", "list-precipitation-domains", nullptr},
        {"core", "list-precipitate-distribution", nullptr},
        {"core", "list-phase-status", &command::list_phase_status},
        {"core", "list-modules", &command::list_modules},
        {"core", "list-kinetic-parameters", nullptr},
        {"core", "list-global-transformations", nullptr},
        {"core", "list-global-tables", &command::list_global_tables},
        {"core", "list-global-arrays", &command::list_global_arrays},
        {"core", "list-equilibrium", &command::list_equilibrium},
        {"core", "list-defaults", &command::list_defaults},
        {"core", "list-database-contents", &command::list_database_contents},
        {"core", "list-core-status", &command::list_core_status},
        {"core", "list-calculation-states|list-calc-states", &command::list_calculation_states},
        {"core", "list-calculation-buffers|list-calc-buffers", &command::list_calculation_buffers},
        {"core", "list-calculation-buffer-contents|list-calc-buffer-contents", &command::list_calculation_buffer_contents},
        {"core", "list-buffer-contents", nullptr},
        {"core", "list-array-contents", &command::list_array_contents},
        {"core", "insert-tmt-segment", nullptr},
        {"core", "import-tm-treatment", nullptr},
        {"core", "import-precipitate-distribution", nullptr},
        {"core", "import-grain-distribution", nullptr},
        {"core", "import-global-table", &command::import_global_table},
        {"core", "import-global-array", &command::import_global_array},
        {"core", "import-append-tm-treatment", nullptr},
        {"core", "generate-precipitate-distribution", nullptr},
        {"core", "generate-grain-distribution", nullptr},
        {"core", "export-tm-treatment", nullptr},
        {"core", "export-precipitate-distribution", nullptr},
        {"core", "export-plot-to-file", nullptr},
        {"core", "export-open-file", &command::export_open_file},
        {"core", "export-list-file", &command::export_list_file},
        {"core", "export-grain-distribution", nullptr},
        {"core", "export-global-table", &command::export_global_table},
        {"core", "export-global-array", &command::export_global_array},
        {"core", "export-frame-to-file", nullptr},
        {"core", "export-file-variables", &command::export_file_variables},
        {"core", "export-file-buffer", &command::export_file_buffer},
        {"core", "export-file-region-buffer", &command::export_file_region_buffer},
        {"core", "export-close-file", &command::export_close_file},
        {"core", "enter-composition", &command::enter_composition},
        {"core", "edit-tmt-segment", nullptr},
        {"core", "edit-precipitate-distribution", nullptr},
        {"core", "create-verification-state", nullptr},
        {"core", "create-verification-buffer", nullptr},
        {"core", "create-tm-treatment", nullptr},
        {"core", "create-precipitation-domain", nullptr},
        {"core", "create-node-group", &command::create_node_group},
        {"core", "create-new-phase", &command::create_new_phase},
        {"core", "create-global-transformation", nullptr},
        {"core", "create-global-array", &command::create_global_array},
        {"core", "create-core-node", &command::create_core_node},
        {"core", "create-calculation-state|create-calc-state", &command::create_calculation_state},
        {"core", "create-calculation-buffer|create-calc-buffer", &command::create_calculation_buffer},
        {"core", "copy-plot-to-clipboard", nullptr},
        {"core", "copy-frame-to-clipboard", nullptr},
        {"core", "clear-verification-table", nullptr},
        {"core", "clear-ttp-buffer", nullptr},
        {"core", "clear-calculation-buffer|clear-calc-buffer", &command::clear_calculation_buffer},
        {"core", "change-phase-status", &command::change_phase_status},
        {"core", "calculate-equilibrium", &command::calculate_equilibrium},
        {"core", "calculate-partition-ratio|calc-partition-ratio", nullptr},
        {"core", "calculate-nucleus-compositions|calc-nucleus-compositions", nullptr},
        {"core", "apply-tangent-construction", &command::apply_tangent_construction},
        {"core", "append-ttp-buffer", nullptr},
        {"core", "append-tmt-segment", nullptr},
        {"core", "append-state-to-buffer", &command::append_state_to_buffer},
        {"core", "adjust-all-elements", &command::adjust_all_elements},
        {"core", "create-composition-table", nullptr},
        {"core", "rename-composition-table", nullptr},
        {"core", "remove-composition-table", nullptr},
        {"core", "select-composition-table", nullptr},
        {"core", "list-composition-tables", nullptr},
        {"core", "set-new-features", nullptr},
        {"core", "io", nullptr},
        {"core", "add-conditional-command", nullptr},
        {"core", "clear-conditional-commands", nullptr},
        {"core", "edit-conditional-command", nullptr},
        {"core", "list-conditional-commands", nullptr},
        {"core", "remove-conditional-command", nullptr},
        {"core", "init", nullptr},
        {"core", "parameter-append", nullptr},
        {"core", "parameter-replace", nullptr},
        {"core", "batch-run", nullptr},
        {"core", "batch-set-range", nullptr},
        // the rest of "workspace"
        {"workspace", "set-table-entry", &command::set_table_entry},
        {"workspace", "set-script-mode", nullptr},
        {"workspace", "set-script-edit-mode", nullptr},
        {"workspace", "set-application-directory", nullptr},
        {"workspace", "run-script-file", nullptr},
        {"workspace", "list-current-directories", nullptr},
        {"workspace", "help-workspace", nullptr},
        {"workspace", "help-module", nullptr},
        {"workspace", "exit", nullptr},
        {"workspace", "echo", nullptr},
        {"workspace", "create-global-table", &command::create_global_table},
        {"workspace", "call-system-command", nullptr},
        {"workspace", "back-to-module", nullptr},
        {"workspace", "add-table-entry", &command::add_table_entry},
        // the rest of "sim"
        {"sim", "set-material-property", nullptr},
        {"sim", "set-interface-property", nullptr},
        {"sim", "set-grid-geometry", nullptr},
        {"sim", "set-grid-coordinates", nullptr},
        {"sim", "set-simulation-parameter", nullptr},
        {"sim", "set-cell-property", nullptr},
        {"sim", "set-default-boundary-condition|set-default-boundary-cond", nullptr},
        {"sim", "set-boundary-condition-value", nullptr},
        {"sim", "set-active-selection-mask", nullptr},
        {"sim", "set-active-cell", nullptr},
        {"sim", "select-simulation-state", nullptr},
        {"sim", "select-simulation-buffer", nullptr},
        {"sim", "select-core-node", nullptr},
        {"sim", "rename-simulation-state", nullptr},
        {"sim", "rename-simulation-buffer", nullptr},
        {"sim", "remove-tm-treatment", nullptr},
        {"sim", "remove-simulation-state", nullptr},
        {"sim", "remove-simulation-buffer", nullptr},
        {"sim", "remove-boundary-conditions", nullptr},
        {"sim", "remove-material", nullptr},
        {"sim", "minimize-interfacial-energy", nullptr},
        {"sim", "load-simulation-state", nullptr},
        {"sim", "load-simulation-buffer-state", nullptr},
        {"sim", "list-tm-treatments", nullptr},
        {"sim", "list-tmt-data", nullptr},
        {"sim", "list-simulation-states", nullptr},
        {"sim", "list-simulation-buffer-content", nullptr},
        {"sim", "list-boundary-conditions", nullptr},
        {"sim", "list-material-properties", nullptr},
        {"sim", "list-interface-properties", nullptr},
        {"sim", "list-grid-status", nullptr},
        {"sim", "list-default-boundary-conds", nullptr},
        {"sim", "list-simulation-parameters", nullptr},
        {"sim", "list-cell-properties", nullptr},
        {"sim", "list-all-materials", nullptr},
        {"sim", "list-all-interfaces", nullptr},
        {"sim", "list-active-cell", nullptr},
        {"sim", "link-core-nodes", nullptr},
        {"sim", "insert-tmt-segment", nullptr},
        {"sim", "import-tm-treatment", nullptr},
        {"sim", "import-append-tm-treatment", nullptr},
        {"sim", "export-tm-treatment", nullptr},
        {"sim", "edit-tmt-segment", nullptr},
        {"sim", "create-tm-treatment", nullptr},
        {"sim", "create-simulation-state", nullptr},
        {"sim", "create-simulation-grid", nullptr},
        {"sim", "create-default-interface", nullptr},
        {"sim", "create-simulation-buffer", nullptr},
        {"sim", "create-boundary-conditions", nullptr},
        {"sim", "create-material", nullptr},
        {"sim", "copy-cell-selection", nullptr},
        {"sim", "resume-cell-simulation", nullptr},
        {"sim", "clear-simulation-buffer", nullptr},
        {"sim", "calculate-thermal-gradients|calc-thermal-gradients", nullptr},
        {"sim", "calculate-dispersed-equilibria|calc-dispersed-equilibria", nullptr},
        {"sim", "calculate-diffusion-gradients|calc-diffusion-gradients", nullptr},
        {"sim", "append-to-simulation-buffer", nullptr},
        {"sim", "add-cell-selection", nullptr},
        {"sim", "remove-cell-selection", nullptr},
        {"sim", "invert-cell-selection", nullptr},
        {"sim", "append-tmt-segment", nullptr},
        // the rest of "monte"
        {"monte", "set-site-property", nullptr},
        {"monte", "set-open-boundary", nullptr},
        {"monte", "set-neighbor-distance", nullptr},
        {"monte", "set-simulation-parameter", nullptr},
        {"monte", "set-mobility-parameters|set-mobility-parameter", nullptr},
        {"monte", "set-interaction-parameters", nullptr},
        {"monte", "set-criterion-conditions", nullptr},
        {"monte", "set-condition-property|set-site-condition-property", nullptr},
        {"monte", "set-composition-property", nullptr},
        {"monte", "set-boundary-conditions|set-boundary-condition", nullptr},
        {"monte", "select-monte-state", nullptr},
        {"monte", "select-monte-buffer", nullptr},
        {"monte", "rename-open-boundary", nullptr},
        {"monte", "rename-monte-state", nullptr},
        {"monte", "rename-element", nullptr},
        {"monte", "reset-statistics", nullptr},
        {"monte", "remove-figure", nullptr},
        {"monte", "remove-all-figures", nullptr},
        {"monte", "rename-site-criterion", nullptr},
        {"monte", "rename-site-condition", nullptr},
        {"monte", "rename-monte-buffer", nullptr},
        {"monte", "remove-open-boundary", nullptr},
        {"monte", "remove-monte-state", nullptr},
        {"monte", "remove-element", nullptr},
        {"monte", "remove-site-condition", nullptr},
        {"monte", "remove-site-criterion", nullptr},
        {"monte", "remove-monte-buffer-state", nullptr},
        {"monte", "remove-monte-buffer", nullptr},
        {"monte", "remove-composition-set", nullptr},
        {"monte", "read-epi-from-file", nullptr},
        {"monte", "populate-monte-grid", nullptr},
        {"monte", "populate-grid-selection", nullptr},
        {"monte", "load-monte-state", nullptr},
        {"monte", "load-from-monte-buffer", nullptr},
        {"monte", "list-vacancy-properties", nullptr},
        {"monte", "list-site-properties", nullptr},
        {"monte", "list-figures", nullptr},
        {"monte", "create-tracer-atom", nullptr},
        {"monte", "list-tracer-atoms", nullptr},
        {"monte", "set-tracer-atom-property", nullptr},
        {"monte", "get-shell-position", nullptr},
        {"monte", "create-cluster-analysis", nullptr},
        {"monte", "list-cluster-analyses", nullptr},
        {"monte", "start-cluster-analysis", nullptr},
        {"monte", "set-active-cluster-analysis", nullptr},
        {"monte", "list-cluster-analysis-properties", nullptr},
        {"monte", "list-tracer-atom-properties", nullptr},
        {"monte", "set-cluster-analysis-property", nullptr},
        {"monte", "list-figure-properties", nullptr},
        {"monte", "create-figure", nullptr},
        {"monte", "set-figure-property", nullptr},
        {"monte", "list-site-conditions", nullptr},
        {"monte", "list-simulation-parameters", nullptr},
        {"monte", "list-site-criterions", nullptr},
        {"monte", "list-open-boundary-properties|list-open-boundary-prop", nullptr},
        {"monte", "list-open-boundaries", nullptr},
        {"monte", "list-monte-states", nullptr},
        {"monte", "list-elements", nullptr},
        {"monte", "list-monte-buffers", nullptr},
        {"monte", "list-monte-buffer-content", nullptr},
        {"monte", "list-composition-sets", nullptr},
        {"monte", "list-interaction-parameters", nullptr},
        {"monte", "list-composition-properties", nullptr},
        {"monte", "list-boundary-conditions", nullptr},
        {"monte", "import-monte-state", nullptr},
        {"monte", "import-energy-lookup-table", nullptr},
        {"monte", "get-cluster-size-distribution", nullptr},
        {"monte", "export-monte-state", nullptr},
        {"monte", "define-system", nullptr},
        {"monte", "create-open-boundary", nullptr},
        {"monte", "create-neighbor-lists", nullptr},
        {"monte", "create-monte-state", nullptr},
        {"monte", "create-interstitial-grid", nullptr},
        {"monte", "create-monte-grid", nullptr},
        {"monte", "create-element", nullptr},
        {"monte", "create-site-condition", nullptr},
        {"monte", "create-site-criterion", nullptr},
        {"monte", "create-monte-buffer", nullptr},
        {"monte", "create-composition-set", nullptr},
        {"monte", "clear-monte-buffer", nullptr},
        {"monte", "calculate-pca-ellipsoid|calc-pca-ellipsoid", nullptr},
        {"monte", "calculate-layer-mesh-plane|calc-layer-mesh-plane", nullptr},
        {"monte", "calculate-cluster-interface-mesh|calc-cluster-interface-mesh", nullptr},
        {"monte", "apply-open-boundary", nullptr},
        {"monte", "append-to-monte-buffer", nullptr},
        {"monte", "set-site-selection", nullptr},
        {"monte", "copy-site-selection", nullptr},
        {"monte", "invert-site-selection", nullptr},
        {"monte", "add-site-selection-to-mask", nullptr},
        {"monte", "set-site-selection-mask", nullptr},
        // the rest of "symbolic"
        {"symbolic", "set-working-directory", nullptr},
        {"symbolic", "set-variable-value", &command::set_variable_value},
        {"symbolic", "set-variable-string", &command::set_variable_string},
        {"symbolic", "set-function-expression", &command::set_function_expression},
        {"symbolic", "send-dialog-string", nullptr},
        {"symbolic", "send-console-string", &command::send_console_string},
        {"symbolic", "list-parameters", nullptr},
        {"symbolic", "list-internal-variables", &command::list_internal_variables},
        {"symbolic", "list-all-variables", &command::list_all_variables},
        {"symbolic", "list-all-string-variables", &command::list_all_string_variables},
        {"symbolic", "list-all-functions", &command::list_all_functions},
        {"symbolic", "input-variable-value", &command::input_variable_value},
        {"symbolic", "format-variable-string", &command::format_variable_string},
        // the rest of "internal"
        {"internal", "debug", nullptr},
        // "region" after the loop
        {"region", "create-region", nullptr},
        {"region", "list-all-regions", nullptr},
        {"region", "list-region-properties", nullptr},
        {"region", "remove-region", nullptr},
        {"region", "rename-region", nullptr},
        {"region", "set-region-property", nullptr},
        {"region", "set-simulation-parameter", nullptr},
        {"region", "list-simulation-parameters", nullptr},
        {"region", "start-region-simulation", nullptr},
        {"region", "start-ttt-simulation", nullptr},
        {"region", "calc-lamellar-spacing", nullptr},
};

// Set after the last filing of a complete run.
bool registered = false;

// The windowed program's own filings, installed before the registry runs.
std::vector<CommandFiling>& windowedFilings()
{
    static std::vector<CommandFiling> filings;
    return filings;
}

std::vector<CommandFiling> expandFilings()
{
    std::vector<CommandFiling> filings;
    for (const CommandFiling& row : kFilings) {
        if (row.module) {
            filings.push_back(row);
            // The windowed program's filings follow the first one, "query".
            if (filings.size() == 1)
                filings.insert(filings.end(), windowedFilings().begin(), windowedFilings().end());
            continue;
        }
        for (const char* module : kSwitchableModules) {
            for (const CommandFiling& command : kTemperatureCommands)
                filings.push_back({module, command.nameText, command.factory});
        }
    }
    return filings;
}

std::vector<CommandFiling>& expandedFilings()
{
    static std::vector<CommandFiling> filings = expandFilings();
    return filings;
}

} // namespace

std::span<const CommandFiling> commandFilings()
{
    return expandedFilings();
}

void setWindowedFilings(std::span<const CommandFiling> filings)
{
    windowedFilings().assign(filings.begin(), filings.end());
    expandedFilings() = expandFilings();
}

void fileCommands(std::span<const CommandFiling> filings)
{
    for (const CommandFiling& filing : filings) {
        if (!filing.factory) continue;
        const std::shared_ptr<Command> command = filing.factory();
        Coline::instance()->addCommand(QString::fromLatin1(filing.module), command.get());
    }
}

void registerCommands()
{
    if (registered) return;
    fileCommands(commandFilings());
    registered = true;
}

} // namespace coline2
