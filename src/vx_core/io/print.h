#pragma once

// vx::io::print: the one way the engine reports a message. A message is a
// category and a list of parts (texts, numbers, endl, flush). Each message is
// counted, echoed to the standard streams when the echo switch is on, folded
// when it repeats inside a script, and then handed to every enabled sink the
// registry routes its category to.

#include "io/console_mutex.h"
#include "io/print_part.h"
#include "io/sink.h"
#include "io/sink_manager.h"

#include <QMutexLocker>
#include <QString>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace vx::io {

// When on, messages of the echoed categories are also written to std::cout or
// std::cerr. Off at load; the host switches it (VXC_EnableStdOut and friends).
extern std::atomic<bool> echoEnabled;

// The application counts messages (the core application: calculation warnings
// and errors, emitting its signals in the calling thread) through a hook it
// installs at load; null removes it. Print calls countMessage for every
// message, which passes the category to the hook, if any.
using MessageCounter = void (*)(std::uint64_t category);
void setMessageCounter(MessageCounter count);
void countMessage(std::uint64_t category);

namespace detail {

// std::cout, std::cerr or null (the category is not echoed).
std::ostream* echoStream(std::uint64_t category);
bool foldingActive();
bool isFoldedCategory(std::uint64_t category);
// The repeat state machine for Message, Warning and Error, given the joined
// repeat texts of the message: -1 when folded, else the count to report.
int checkRepeat(std::uint64_t category, const std::string& text);
// Any other category forgets the remembered message and releases the count.
int releaseRepeats();
// Prints the report of `count` folded repeats as a Message of its own.
void reportRepeats(int count);

template <class T>
void echoPart(std::ostream& os, const T& part)
{
    PrintPart<PartKind<T>>::echo(os, part);
}

template <class T>
void deliverPart(Sink& sink, std::uint64_t category, const T& part)
{
    using Kind = PartKind<T>;
    if constexpr (std::is_same_v<Kind, endl_t>)
        sink.lockedNewLine(category);
    else if constexpr (std::is_same_v<Kind, flush_t>)
        sink.lockedFlush(category);
    else
        sink.lockedWrite(category, PrintPart<Kind>::sinkText(part));
}

template <class... Parts>
void echo(std::uint64_t category, const Parts&... parts)
{
    std::ostream* os = echoStream(category);
    if (!os) return;
    // Keeps an echoed message whole among the texts of standard-output sinks.
    QMutexLocker lock(&consoleMutex());
    (echoPart(*os, parts), ...);
    os->flush();
}

} // namespace detail

// The repeat check. 0 while no script runs (the state is neither read nor
// reset then) and for a lone "."; -1 when the message repeats the remembered
// one and is folded away; otherwise the number of folded repeats still to be
// reported, after which the count starts again from 0.
template <class... Parts>
int isRepeated(std::uint64_t category, const Parts&... parts)
{
    if (!detail::foldingActive()) return 0;
    if (!detail::isFoldedCategory(category)) return detail::releaseRepeats();
    std::string text;
    (PrintPart<PartKind<Parts>>::repeatText(text, parts), ...);
    return detail::checkRepeat(category, text);
}

// Reports one message. True when at least one enabled sink was selected and
// served; false when the message was folded away or no enabled sink routes it.
// An exception of a sink reaches the caller with the registry unlocked.
template <class... Parts>
bool print(std::uint64_t category, const Parts&... parts)
{
    static_assert(sizeof...(Parts) > 0, "a message has at least one part");
    countMessage(category);
    if (echoEnabled.load(std::memory_order_relaxed)) detail::echo(category, parts...);
    const int repeats = isRepeated(category, parts...);
    if (repeats < 0) return false;
    if (repeats > 0) detail::reportRepeats(repeats);

    auto registry = SinkManager::instance();
    std::vector<Sink*> sinks = registry->sinksForCategory(category, false);
    std::erase_if(sinks, [](const Sink* sink) { return !sink->isEnabled(); });
    for (Sink* sink : sinks) (detail::deliverPart(*sink, category, parts), ...);
    return !sinks.empty();
}

} // namespace vx::io
