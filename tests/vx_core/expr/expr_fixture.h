#pragma once

#include "expr/CVXFunction.h"
#include "expr/EvaluationContext.h"
#include "expr/hooks.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"

#include "kernel_helpers.h"

#include <gtest/gtest.h>

#include <QString>

#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace vx::test {

// Orders names without regard to case and finds them by const char*, so a
// look-up allocates nothing (the benchmarks count allocations).
struct NoCaseLess
{
    using is_transparent = void;
    static bool less(const char* a, const char* b)
    {
        for (;; ++a, ++b) {
            const int ca = std::toupper(static_cast<unsigned char>(*a));
            const int cb = std::toupper(static_cast<unsigned char>(*b));
            if (ca != cb || ca == 0) return ca < cb;
        }
    }
    bool operator()(const std::string& a, const std::string& b) const
    {
        return less(a.c_str(), b.c_str());
    }
    bool operator()(const std::string& a, const char* b) const { return less(a.c_str(), b); }
    bool operator()(const char* a, const std::string& b) const { return less(a, b.c_str()); }
};

// A system with settable built-ins, user variables, user functions, phases
// and indices. Reading is safe from several threads while nobody writes.
class FakeContext : public core::expr::EvaluationContext
{
public:
    explicit FakeContext(QString label = QStringLiteral("<<default>>")) : label_(std::move(label))
    {
    }

    std::map<std::string, double, NoCaseLess> builtIns;
    std::map<std::string, double, NoCaseLess> variables;
    std::map<std::string, CVXPhase*, NoCaseLess> phases;
    // (kind, text) -> index
    std::map<std::pair<int, std::string>, int> indices;

    // Defines or redefines a user function; deferred, as scripts define them.
    CVXFunction& SetFunction(const std::string& name, const char* text)
    {
        auto& slot = functions_[name];
        if (!slot) slot = std::make_unique<CVXFunction>();
        slot->SetFuncDesc(text, this, true, true);
        return *slot;
    }
    void RemoveFunction(const std::string& name) { functions_.erase(name); }

    bool BuiltInVariable(const char* name, double& value) override
    {
        return find(builtIns, name, value);
    }
    bool UserVariable(const char* name, double& value) override
    {
        return find(variables, name, value);
    }
    CVXFunction* UserFunction(const char* name) override
    {
        const auto it = functions_.find(name);
        return it == functions_.end() ? nullptr : it->second.get();
    }
    CVXPhase* ResolvePhase(const char* name) override
    {
        const auto it = phases.find(name);
        return it == phases.end() ? nullptr : it->second;
    }
    int ResolveIndex(int kind, const char* text) override
    {
        for (const auto& [key, index] : indices)
            if (key.first == kind && CompareNoCase(key.second.c_str(), text) == 0) return index;
        return -1;
    }
    QString Label() const override { return label_; }

private:
    template <class Map> static bool find(const Map& map, const char* name, double& value)
    {
        const auto it = map.find(name);
        if (it == map.end()) return false;
        value = it->second;
        return true;
    }

    QString label_;
    std::map<std::string, std::unique_ptr<CVXFunction>, NoCaseLess> functions_;
};

// Captures every message in a buffer sink and leaves the process-wide hooks
// as it found them (absent).
class ExprTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto registry = vx::io::SinkManager::instance();
        sink_ = new vx::io::BufferSink("expr-test");
        sink_->setCategory(vx::io::AllCategories);
        registry->addSink(sink_);
        registry->addCategory(sink_, vx::io::AllCategories);
    }

    void TearDown() override
    {
        core::expr::setDefaultContext(nullptr);
        core::expr::setGuiVariable(nullptr);
        core::expr::setTextEvaluator(nullptr);
        vx::io::SinkManager::instance()->removeSink(sink_);
    }

    // Everything printed since the last call, joined.
    QString TakeMessages()
    {
        QString all;
        for (const QString& text : sink_->texts()) all += text;
        sink_->clear();
        return all;
    }

    vx::io::BufferSink* sink_ = nullptr;
};

} // namespace vx::test
