#pragma once

#include "io/locked_sink_manager.h"
#include "io/sink.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vx::io {

// The one process-wide registry of output sinks. It owns every registered
// sink and keeps a routing mask for each: the print layer offers a message to
// the sinks whose routing mask shares a bit with the message's category.
// Every operation but instance() is called through a LockedSinkManager.
class SinkManager : public QObject
{
    Q_OBJECT

public:
    static LockedSinkManager instance();

    // Registers the sink and takes it over. When a sink of the same name is
    // registered already, the new one is destroyed and the old one returned.
    Sink* addSink(Sink* sink);
    // Destroys the sink, then announces it through invalidateSink.
    bool removeSink(Sink* sink);

    Sink* findSinkById(std::uint64_t id) const;
    Sink* findSinkByName(const std::string& name) const;
    std::vector<Sink*> allSinks() const;
    std::vector<Sink*> sinksForCategory(std::uint64_t mask, bool skipReserved) const;
    std::uint64_t categoryOf(Sink* sink) const;
    bool hasValidSinkFor(std::uint64_t mask) const;

    // Sets the bits in the routing mask and makes the sink's own mask equal to it.
    bool addCategory(Sink* sink, std::uint64_t mask);
    // Clears the bits in the routing mask only.
    bool removeCategory(Sink* sink, std::uint64_t mask);
    bool removeAllCategories(Sink* sink);
    bool removeCategoryFromAll(std::uint64_t mask);

signals:
    // The sink has left the registry; the pointer is an identity only.
    void invalidateSink(vx::io::Sink* sink);
    void sinkCategoryChanged(vx::io::Sink* sink);

private:
    SinkManager() = default;
    ~SinkManager() override = default;

    // Announces and destroys every sink; runs at process exit.
    void destroyAllSinks();

    friend class SinkManagerTeardown;

    // Keyed by the sink's address: the registry's order is that of the objects in memory.
    std::map<Sink*, std::uint64_t> sinks_;
};

} // namespace vx::io
