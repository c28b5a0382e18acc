#pragma once

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "database/database_text.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"
#include "io/locked_sink_manager.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

// GHSERAL, the Gibbs energy of fcc Al relative to its stable element
// reference, from the SGTE unary data: A.T. Dinsdale, Calphad 15 (1991) 317.
inline constexpr const char* kGhserAl =
    "GHSERAL 298.15 -7976.15+137.093038*T-24.3671976*T*LN(T)-.001884662*T**2"
    "-8.77664E-07*T**3+74092*T**(-1); 700 Y -11276.24+223.048446*T-38.5844296*T*LN(T)"
    "+.018531982*T**2-5.764227E-06*T**3+74092*T**(-1); 933.47 Y -11278.378+188.684153*T"
    "-31.748192*T*LN(T)-1.230524E+28*T**(-9); 2900 N 91DIN";

// Collects what the engine prints while it lives.
class CapturedMessages
{
public:
    explicit CapturedMessages(std::uint64_t categories = vx::io::AllCategories)
    {
        auto registry = vx::io::SinkManager::instance();
        sink_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink("thermfkt-test")));
        registry->addCategory(sink_, categories);
    }
    ~CapturedMessages() { vx::io::SinkManager::instance()->removeSink(sink_); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    // The texts printed in one category.
    std::vector<std::string> In(std::uint64_t category) const
    {
        std::vector<std::string> out;
        for (const auto& line : sink_->lines())
            if (line.category == category) out.push_back(line.text.toStdString());
        return out;
    }

private:
    vx::io::BufferSink* sink_ = nullptr;
};

inline std::unique_ptr<TThermFkt> MustParseFunction(const char* text)
{
    CVXString error;
    auto f = TThermFkt::ParseFunction(text, TemperatureDefaults{}, &error);
    EXPECT_TRUE(f) << text << ": " << error.GetString();
    return f;
}

inline std::unique_ptr<TThermFkt> MustParseParameter(const char* text, int kind = 1)
{
    TThermFkt::ParameterOptions options;
    options.kind = kind;
    auto parsed = TThermFkt::ParseParameter(text, options);
    EXPECT_EQ(parsed.status, TThermFkt::ParameterParse::Parsed) << text << ": " << parsed.error.GetString();
    return std::move(parsed.function);
}

// FUNCTION and PARAMETER statements of a database file, as its reader cuts
// them (comments gone, "!" removed).
struct DatabaseStatements
{
    std::vector<QByteArray> functions;  // text after the keyword
    std::vector<QByteArray> parameters; // whole statement
};

inline DatabaseStatements ReadStatements(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const auto list = vx::database::splitStatements(vx::database::decodeDatabaseText(file.readAll()));
    DatabaseStatements out;
    for (const auto& statement : list.statements) {
        const QByteArray text = statement.text.trimmed();
        const qsizetype blank = text.indexOf(' ');
        const QByteArray keyword = text.left(blank).toUpper();
        // Keywords may be shortened to any prefix ("FUN", "PARA").
        if (keyword.size() >= 3 && QByteArray("FUNCTION").startsWith(keyword)) out.functions.push_back(text.mid(blank + 1));
        if (keyword.size() >= 3 && QByteArray("PARAMETER").startsWith(keyword)) out.parameters.push_back(text);
    }
    return out;
}

// The symbols of a database file, linked.
inline void LoadSymbols(const std::string& path, TThermFktMgr& symbols)
{
    for (const QByteArray& text : ReadStatements(path).functions) symbols.Add(MustParseFunction(text.constData()));
    EXPECT_EQ(symbols.Link(symbols), symbols.GetSize());
}

} // namespace vx::test
