#pragma once

#include <QString>
#include <QStringList>

namespace vx::database {

// Where a database file named by the user is looked for. A name under which
// a file exists (absolute, or relative to the current directory) is taken as
// it is. A relative name that names no file is looked for in the database
// folder of its kind (1 thermodynamic, 2 diffusion, 3 physical): the user
// data directory's (else the application directory's), then the application
// directory's, then the secondary folder of the directory catalogue; empty
// folders are skipped, so nothing is ever looked for at the file-system root.
// In each folder the candidates are folder/base, folder/name,
// folder/examples/base and folder/examples/name, where base is the name
// without the extension of its last path part. No extension is ever added.
// Names match in any letter case.
QStringList databaseSearchCandidates(const QString& name, int kind);

// The path of the first candidate that is a file, in its on-disk spelling;
// empty when there is none.
QString findDatabaseFile(const QString& name, int kind);

} // namespace vx::database
