#pragma once

// The names of the files the engine's file objects were made for, kept so
// that the windowed program can tell which files belong to a session.

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

// The recorded names, in native separators, each at most once, in the order
// they were first recorded.
QStringList rememberedFiles();

// Names that are never recorded: the scripts that run when a workspace is
// opened or created.
const QList<QRegExp>& notRememberedPatterns();

// Names that stay recorded when a workspace closes: session logs and the
// defaults files.
const QList<QRegExp>& keptOnWorkspaceClosePatterns();

// Records `name` in native separators unless it is recorded already
// (case-sensitive) or a not-remembered pattern matches it.
void rememberFile(const QString& name);

// Removes every occurrence of `name` (in native separators).
void forgetRememberedFile(const QString& name);

// Removes every name that no kept-on-close pattern matches; the order of the
// rest is kept.
void pruneRememberedFilesOnWorkspaceClose();
