#include "api/vx_core.h"

#include "common/exceptions.h"
#include "io/callback_sink.h"
#include "io/dir_sink.h"
#include "io/file_sink.h"
#include "io/sink.h"
#include "io/sink_exceptions.h"
#include "io/sink_manager.h"
#include "io/std_out_sink.h"

#include <QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using vx::io::LockedSinkManager;
using vx::io::Sink;
using vx::io::SinkManager;

// Hosts pass ids and categories as int; the engine's are 64-bit. Widening
// keeps the sign, so a negative id matches no sink and -1 means every bit.
std::uint64_t widen(int value)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

int narrowId(std::uint64_t id)
{
    return static_cast<int>(static_cast<std::uint32_t>(id));
}

// Runs `action` on the sink with this id under the registry lock; 0 when no
// sink has the id.
template <class Action>
int withSink(int id, Action action)
{
    LockedSinkManager registry = SinkManager::instance();
    Sink* sink = registry->findSinkById(widen(id));
    return sink ? action(registry, *sink) : 0;
}

// Builds a sink with `make` and registers it, all under the registry lock. The
// result is the id of the registered sink (an earlier one of the same name
// wins) or the code of the failure.
template <class Make>
int addSink(Make make)
{
    try {
        LockedSinkManager registry = SinkManager::instance();
        registry.get();
        std::unique_ptr<Sink> sink = make();
        return narrowId(registry->addSink(sink.release())->id());
    } catch (const common::exc::DirSinkOpenDirError&) {
        return -2;
    } catch (const common::exc::FileSinkOpenFileError&) {
        return -1;
    } catch (const common::exc::Exception&) {
        return -3;
    }
}

constexpr int kInvalidArgument = -3;

} // namespace

int VXC_ColineOutputSinkCount()
{
    return static_cast<int>(SinkManager::instance()->allSinks().size());
}

int VXC_ColineOutputSinkIdOfSink(int index)
{
    LockedSinkManager registry = SinkManager::instance();
    const auto sinks = registry->allSinks();
    if (index < 0 || static_cast<std::size_t>(index) >= sinks.size()) return -1;
    return narrowId(sinks[static_cast<std::size_t>(index)]->id());
}

int VXC_ColineOutputSinkName(int id, const char** name)
{
    if (!name || !*name) return 0;
    return withSink(id, [name](LockedSinkManager&, Sink& sink) {
        *name = sink.name().c_str();
        return 1;
    });
}

int VXC_ColineOutputSinkEnable(int id)
{
    return withSink(id, [](LockedSinkManager&, Sink& sink) {
        sink.setEnabled(true);
        return 1;
    });
}

int VXC_ColineOutputSinkDisable(int id)
{
    return withSink(id, [](LockedSinkManager&, Sink& sink) {
        sink.setEnabled(false);
        return 1;
    });
}

int VXC_ColineOutputSinkGetCategory(int id)
{
    return withSink(id, [](LockedSinkManager&, Sink& sink) {
        const std::uint64_t mask = sink.category();
        return mask > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(mask);
    });
}

int VXC_ColineOutputSinkSetCategory(int id, int category)
{
    return withSink(id, [category](LockedSinkManager& registry, Sink& sink) {
        registry->addCategory(&sink, widen(category));
        return 1;
    });
}

int VXC_ColineOutputSinkDelete(int id)
{
    return withSink(id, [](LockedSinkManager& registry, Sink& sink) {
        return registry->removeSink(&sink) ? 1 : 0;
    });
}

int VXC_ColineOutputSinkAddFileSink(const char* name, const char* fileName)
{
    if (!name || !fileName) return kInvalidArgument;
    return addSink([&]() -> std::unique_ptr<Sink> {
        return std::make_unique<vx::io::FileSink>(name, QString::fromUtf8(fileName));
    });
}

int VXC_ColineOutputSinkAddDirSink(const char* name, const char* directory)
{
    if (!name || !directory) return kInvalidArgument;
    return addSink([&]() -> std::unique_ptr<Sink> {
        return std::make_unique<vx::io::DirSink>(name, QString::fromUtf8(directory));
    });
}

int VXC_ColineOutputSinkAddStdOutSink(const char* name)
{
    if (!name) return kInvalidArgument;
    return addSink([&]() -> std::unique_ptr<Sink> { return std::make_unique<vx::io::StdOutSink>(name); });
}

int VXC_ColineOutputSinkAddCallbackSink(const char* name, void (*callback)(int category, const char* text, void* user),
                                        void* user)
{
    if (!name || !callback) return kInvalidArgument;
    return addSink([&]() -> std::unique_ptr<Sink> { return std::make_unique<vx::io::CallbackSink>(name, callback, user); });
}
