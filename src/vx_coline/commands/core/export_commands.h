#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// The export file of the current system: open, close, show, and write lines
// of formatted values once or per line of the active (region) buffer.
std::shared_ptr<Command> export_open_file();
std::shared_ptr<Command> export_close_file();
std::shared_ptr<Command> export_list_file();
std::shared_ptr<Command> export_file_variables();
std::shared_ptr<Command> export_file_buffer();
std::shared_ptr<Command> export_file_region_buffer();

// The names handed to the export: the text split at single blanks (empty
// names kept), cut to the format's count of '%' signs.
QStringList exportNames(const QString& format, const QString& names);

} // namespace coline2::command
