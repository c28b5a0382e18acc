#include "io/print.h"

#include "io/category.h"
#include "common/error_report.h"
#include "legacy/script_nesting_level.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace vx::io {

constinit std::atomic<bool> echoEnabled{false};

namespace {

// What the repeat check remembers between messages. Leaked on purpose, so a
// message printed while other statics are torn down still finds it.
struct RepeatState
{
    std::mutex mutex;
    std::string text;
    std::uint64_t category = 0;
    int count = 0;
};

// Constant-initialised, so a message printed by another static initialiser
// finds it valid.
constinit std::atomic<MessageCounter> messageCounter{nullptr};

void printError(const char* text) { print(Error, text, endl); }

// The error lines of common/ (export guard, case-insensitive files) print in
// the Error category once the engine is loaded.
[[maybe_unused]] const bool errorReporterInstalled = (common::setErrorReporter(&printError), true);

RepeatState& repeatState()
{
    static RepeatState* const state = new RepeatState;
    return *state;
}

} // namespace

void setMessageCounter(MessageCounter count) { messageCounter.store(count, std::memory_order_release); }

void countMessage(std::uint64_t category)
{
    if (const MessageCounter count = messageCounter.load(std::memory_order_acquire)) count(category);
}

namespace detail {

std::ostream* echoStream(std::uint64_t category)
{
    switch (category) {
    case Message:
    case Status:
    case LogMessage:
        return &std::cout;
    case Warning:
    case Error:
    case LogWarning:
    case LogError:
        return &std::cerr;
    default:
        return nullptr;
    }
}

bool foldingActive()
{
    return scriptNestingLevel.load(std::memory_order_relaxed) > 0;
}

bool isFoldedCategory(std::uint64_t category)
{
    return category == Message || category == Warning || category == Error;
}

int checkRepeat(std::uint64_t category, const std::string& text)
{
    // A progress dot is never folded, never remembered and releases nothing.
    if (text == ".") return 0;
    RepeatState& state = repeatState();
    const std::lock_guard lock(state.mutex);
    if (category == state.category && text == state.text) {
        ++state.count;
        return -1;
    }
    state.text = text;
    state.category = category;
    return std::exchange(state.count, 0);
}

int releaseRepeats()
{
    RepeatState& state = repeatState();
    const std::lock_guard lock(state.mutex);
    state.text.clear();
    state.category = 0;
    return std::exchange(state.count, 0);
}

void reportRepeats(int count)
{
    print(Message, QStringLiteral("### last message was repeated %1 times ###\n").arg(count));
}

} // namespace detail

} // namespace vx::io
