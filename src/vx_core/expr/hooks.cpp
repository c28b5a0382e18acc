#include "expr/hooks.h"

#include "expr/evaluate_text.h"

#include <atomic>

namespace core::expr {
namespace {

// Function-local statics: constant-initialised atomics, safe to read from any
// thread at any time of the process's life.
std::atomic<EvaluationContext*>& defaultContextSlot()
{
    static std::atomic<EvaluationContext*> slot{nullptr};
    return slot;
}

std::atomic<GuiVariableHook>& guiVariableSlot()
{
    static std::atomic<GuiVariableHook> slot{nullptr};
    return slot;
}

struct HandOverSlots
{
    std::atomic<decltype(VariableHandOver::parse)> parse{nullptr};
    std::atomic<decltype(VariableHandOver::value)> value{nullptr};
};

HandOverSlots& handOverSlots(VariableModule module)
{
    static HandOverSlots slots[3];
    return slots[static_cast<int>(module)];
}

std::atomic<SegmentProvider>& segmentProviderSlot()
{
    static std::atomic<SegmentProvider> slot{nullptr};
    return slot;
}

std::atomic<TextEvaluator>& textEvaluatorSlot()
{
    static std::atomic<TextEvaluator> slot{nullptr};
    return slot;
}

bool evaluateOnDefaultContext(const char* text, double& value)
{
    return EvaluateText(defaultContext(), text, value, false, true);
}

} // namespace

void setDefaultContext(EvaluationContext* context)
{
    defaultContextSlot().store(context, std::memory_order_release);
}

EvaluationContext* defaultContext()
{
    return defaultContextSlot().load(std::memory_order_acquire);
}

void setGuiVariable(GuiVariableHook hook)
{
    guiVariableSlot().store(hook, std::memory_order_release);
}

GuiVariableHook guiVariable()
{
    return guiVariableSlot().load(std::memory_order_acquire);
}

void setVariableHandOver(VariableModule module, const VariableHandOver& handOver)
{
    HandOverSlots& slots = handOverSlots(module);
    slots.parse.store(handOver.parse, std::memory_order_release);
    slots.value.store(handOver.value, std::memory_order_release);
}

VariableHandOver variableHandOver(VariableModule module)
{
    const HandOverSlots& slots = handOverSlots(module);
    VariableHandOver handOver;
    handOver.parse = slots.parse.load(std::memory_order_acquire);
    handOver.value = slots.value.load(std::memory_order_acquire);
    return handOver;
}

void setSegmentProvider(SegmentProvider provider)
{
    segmentProviderSlot().store(provider, std::memory_order_release);
}

SegmentProvider segmentProvider()
{
    return segmentProviderSlot().load(std::memory_order_acquire);
}

void setTextEvaluator(TextEvaluator evaluator)
{
    textEvaluatorSlot().store(evaluator, std::memory_order_release);
}

TextEvaluator textEvaluator()
{
    const TextEvaluator installed = textEvaluatorSlot().load(std::memory_order_acquire);
    return installed ? installed : &evaluateOnDefaultContext;
}

} // namespace core::expr
