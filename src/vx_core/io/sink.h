#pragma once

#include "io/print_part.h"

#include <QMetaType>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace vx::io {

// Destination of reported texts. Every text arrives with the category of its
// message; a sink ignores categories that its own mask lacks. Callers go
// through the locked operations, which skip a disabled sink and serialise the
// virtual calls on the sink's own mutex.
class Sink
{
public:
    // An id of 0 picks the smallest positive id no registered sink holds now.
    explicit Sink(std::string name, std::uint64_t id = 0);
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    virtual ~Sink();

    virtual bool isValid() const = 0;
    virtual void flush(std::uint64_t category) = 0;
    virtual void newLine(std::uint64_t category) = 0;
    virtual void write(std::uint64_t category, QString text) = 0;

    Sink& lockedWrite(std::uint64_t category, const QString& text);
    Sink& lockedNewLine(std::uint64_t category);
    Sink& lockedFlush(std::uint64_t category);

    // Writes the parts in order to this sink alone: texts (UTF-8 or QString),
    // integers in decimal, floating-point numbers with six significant digits,
    // and a line end for every endl. Command listings go this way, so they are
    // neither counted, echoed nor folded as vx::io::print would do.
    template <class... Parts>
    Sink& print(std::uint64_t category, const Parts&... parts)
    {
        (printPart(category, parts), ...);
        return *this;
    }

    // Whether the last text this sink took (through the locked operations)
    // left its line open, so that a listing can start on a line of its own.
    virtual bool isLineOpen() const;

    bool isEnabled() const;
    Sink& setEnabled(bool enabled);
    const std::string& name() const;
    Sink& setName(std::string name);
    std::uint64_t id() const;
    Sink& setId(std::uint64_t id);

    // The sink's own category mask (routing is the registry's business).
    // Atomic rather than locked: read on every delivery, changed rarely.
    std::uint64_t category() const { return category_.load(std::memory_order_relaxed); }
    Sink& setCategory(std::uint64_t category)
    {
        category_.store(category, std::memory_order_relaxed);
        return *this;
    }
    bool isReserved() const { return reserved_.load(std::memory_order_relaxed); }
    Sink& setReserved(bool reserved)
    {
        reserved_.store(reserved, std::memory_order_relaxed);
        return *this;
    }

protected:
    bool accepts(std::uint64_t category) const { return (category & this->category()) != 0; }
    QRecursiveMutex& mutex() const { return *mutex_; }

private:
    template <class T>
    void printPart(std::uint64_t category, const T& part)
    {
        using Kind = PartKind<T>;
        if constexpr (std::is_same_v<Kind, endl_t>)
            lockedNewLine(category);
        else if constexpr (std::is_floating_point_v<Kind>)
            lockedWrite(category, QStringLiteral("%1").arg(static_cast<double>(part), 0, 'g', -1));
        else
            lockedWrite(category, PrintPart<Kind>::sinkText(part));
    }

    bool enabled_ = true;
    bool lineOpen_ = false;
    std::unique_ptr<QRecursiveMutex> mutex_;
    std::string name_;
    std::uint64_t id_;
    std::atomic<bool> reserved_ = false;
    std::atomic<std::uint64_t> category_ = 0;
};

} // namespace vx::io

Q_DECLARE_METATYPE(vx::io::Sink*)
