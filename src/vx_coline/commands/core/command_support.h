#pragma once

#include "exceptions.h"

#include <QString>

#include <string>

namespace coline2 {
class Node;
}

namespace common::exc {

// The failure of nearly every core command body: "Can not execute <name><reason>".
VX_DECLARE_EXCEPTION(GibbsError);
// A variable name that does not exist.
VX_DECLARE_EXCEPTION(NoSuchVariableException);

} // namespace common::exc

namespace coline2::command {

// Kernel flag bits that command bodies test before they touch the engine.
inline constexpr int kDatabaseOpen = 0x2;
inline constexpr int kDatabaseRead = 0x4;
inline constexpr int kSystemLinked = 0x10000;

// Raises GibbsError "Can not execute <name>, ERROR! <reason>" (source and
// position "N/A").
[[noreturn]] void throw_gibbs_error(const std::string& name, const std::string& reason);
[[noreturn]] void throw_gibbs_error(const std::string& name, const char* reason);

// Raises GibbsError "Can not execute <node's primary name><reason>"; the
// reason starts with ", ".
[[noreturn]] void failCommand(const Node& node, const char* reason);
// The same as failCommand when the kernel flag bit is not set.
void requireFlag(const Node& node, int bit, const char* reason);

// True while the step type (global parameter 204) is the Scheil step (100).
bool is_scheil_step();

// The transformation name that stands for "there is none".
const QString& noTransformationsText();

} // namespace coline2::command
