// User variables, string variables and their formatting, and the built-in
// variables that expressions ask of the default system before any other name.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "legacy/last_bc_index.h"

#include "io/category.h"
#include "io/print.h"

#include "CVXString.h"
#include "kernel_helpers.h"
#include "scoped_c_locale.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool hasDefaultPrefix(const char* name)
{
    return name[0] == ':' && name[1] == ':';
}

// ---- placeholders of FormatVariableString ----

// Width and precision above this are refused: they only serve to blow up the
// text.
constexpr int kMaxFieldSize = 100;

struct Placeholder
{
    std::string spec; // "%", flags, width, precision and conversion, as checked
    char conversion = 0;
};

// Reads one placeholder at `cursor` (on its "%"); advances past it. False for
// anything but %[-+ #0]*[digits][.digits]<s|d|e|g|f> with numbers up to
// kMaxFieldSize, and for "s" with a flag other than "-" or "d" with "#".
bool readPlaceholder(const char*& cursor, Placeholder& out)
{
    const char* p = cursor + 1;
    std::string spec = "%";
    std::string flags;
    while (*p && std::strchr("-+ #0", *p)) flags += *p++;
    spec += flags;
    auto readNumber = [&p, &spec]() {
        int value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (value > kMaxFieldSize) return false;
            spec += *p++;
        }
        return true;
    };
    if (!readNumber()) return false;
    if (*p == '.') {
        spec += *p++;
        if (!readNumber()) return false;
    }
    if (!*p || !std::strchr("sdegf", *p)) return false;
    // Flags that printf leaves undefined for the conversion are refused too.
    if (*p == 's' && flags.find_first_not_of('-') != std::string::npos) return false;
    if (*p == 'd' && flags.find('#') != std::string::npos) return false;
    out.conversion = *p;
    if (out.conversion == 'd') spec += "ll"; // the value is cut to a 64-bit integer
    spec += *p++;
    out.spec = std::move(spec);
    cursor = p;
    return true;
}

// One checked conversion of one argument; the placeholder fixes the type.
template <class T>
std::string formatOne(const std::string& spec, T argument)
{
    const common::ScopedCLocale cLocale;
    const int length = std::snprintf(nullptr, 0, spec.c_str(), argument);
    if (length < 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec.c_str(), argument);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

// ---- addressing ----

CVXGibbs& CVXGibbs::SystemForName(const char*& name)
{
    if (!hasDefaultPrefix(name)) return *this;
    CVXGibbs& defaultSystem = CVX_coreApp::instance().defaultGibbs;
    name += 2;
    if (this != &defaultSystem && hasDefaultPrefix(name)) name += 2;
    return defaultSystem;
}

// ---- user variables ----

const char* CVXGibbs::GetVariableName(int index) const
{
    return index >= 0 && index < Variables.size() ? Variables[index].name.constData() : nullptr;
}

int CVXGibbs::RenameVariable(const char* oldName, const char* newName)
{
    const int index = GetVariableIndex(oldName);
    if (index < 0) {
        vx::io::print(vx::io::Message, "Could not identify variable '", oldName ? oldName : "", "'", vx::io::endl);
        return 0;
    }
    if (!newName || !*newName) return 0;
    Variables[index].name = newName;
    emit variablesChanged();
    return 1;
}

int CVXGibbs::RemoveVariable(const char* name)
{
    if (!name) return 0;
    CVXGibbs& gibbs = SystemForName(name);
    const int index = gibbs.GetVariableIndex(name);
    if (index < 0) return 0;
    gibbs.Variables.removeAt(index);
    emit gibbs.variablesChanged();
    return 1;
}

void CVXGibbs::UpdateUserVariables()
{
    for (CVXGibbsVariable& variable : Variables) variable.Update();
}

// ---- string variables ----

int CVXGibbs::GetStringVariableIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < StringVariableNames.GetSize(); ++i)
        if (CompareNoCase(StringVariableNames[i].GetString(), name) == 0) return i;
    return -1;
}

const char* CVXGibbs::GetStringVariableName(int index) const
{
    return index >= 0 && index < StringVariableNames.GetSize() ? StringVariableNames[index].GetString() : nullptr;
}

int CVXGibbs::RenameStringVariable(const char* oldName, const char* newName)
{
    const int index = GetStringVariableIndex(oldName);
    if (index < 0) {
        vx::io::print(vx::io::Message, "Could not identify string variable '", oldName ? oldName : "", "'",
                      vx::io::endl);
        return 0;
    }
    if (!newName || !*newName) return 0;
    StringVariableNames[index] = newName;
    return 1;
}

int CVXGibbs::GetVariableString(const char* name, const char*& text)
{
    if (!name) return 0;
    CVXGibbs& gibbs = SystemForName(name);
    const int index = gibbs.GetStringVariableIndex(name);
    if (index >= 0) {
        text = gibbs.StringVariableValues[index].GetString();
        return 1;
    }
    const CVX_coreApp& app = CVX_coreApp::instance();
    const QString* builtIn = nullptr;
    if (CompareNoCase(name, "io_application_directory") == 0)
        builtIn = &app.GetApplicationDirectory();
    else if (CompareNoCase(name, "io_working_directory") == 0)
        builtIn = &app.GetWorkingDirectory();
    else if (CompareNoCase(name, "io_last_file_path") == 0)
        builtIn = &app.GetLastFilePath();
    if (!builtIn) return 0;
    // One text for every built-in answer; the next one overwrites it.
    static QByteArray latin1;
    latin1 = builtIn->toLatin1();
    text = latin1.constData();
    return 1;
}

int CVXGibbs::SetVariableString(const char* name, const char* value)
{
    if (!name) return 0;
    CVXGibbs& gibbs = SystemForName(name);
    const int index = gibbs.GetStringVariableIndex(name);
    if (index >= 0) {
        gibbs.StringVariableValues[index] = value;
        return 1;
    }
    if (!*name || gibbs.GetVariableIndex(name) >= 0 || gibbs.GetFunctionIndex(name) >= 0) return 0;
    gibbs.StringVariableNames.SetAtGrow(gibbs.StringVariableNames.GetSize(), CVXString(name));
    gibbs.StringVariableValues.SetAtGrow(gibbs.StringVariableValues.GetSize(), CVXString(value));
    return 1;
}

int CVXGibbs::RemoveStringVariable(const char* name)
{
    if (!name) return 0;
    CVXGibbs& gibbs = SystemForName(name);
    const int index = gibbs.GetStringVariableIndex(name);
    if (index < 0) return 0;
    gibbs.StringVariableNames.RemoveAt(index);
    gibbs.StringVariableValues.RemoveAt(index);
    return 1;
}

bool CVXGibbs::IsValidStringVariableName(const char* text) const
{
    if (!text || !StringVariableRegExp) return false;
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(StringVariableRegExp)));
    return pattern.isValid() && pattern.match(QString::fromLatin1(text)).hasMatch();
}

int CVXGibbs::GetNumVarArgs(const char* format, int& count)
{
    count = 0;
    if (!format) return 1;
    for (const char* p = format; *p; ++p)
        if (*p == '%' && (p == format || p[-1] != '\\')) ++count;
    return 1;
}

int CVXGibbs::FormatVariableString(const char* format, const char* const* args, int argCount, const char* target)
{
    if (!format || !target) return 0;
    int placeholders = 0;
    GetNumVarArgs(format, placeholders);
    if (placeholders > argCount || (placeholders > 0 && !args)) return 0;

    std::string output;
    int next = 0; // the argument of the next placeholder
    for (const char* p = format; *p;) {
        if (p[0] == '\\' && p[1] == '%') {
            output += '%';
            p += 2;
            continue;
        }
        if (*p != '%') {
            output += *p++;
            continue;
        }
        Placeholder placeholder;
        if (!readPlaceholder(p, placeholder)) return 0;
        const char* argument = args[next++];
        if (!argument) return 0;
        if (placeholder.conversion == 's') {
            output += formatOne(placeholder.spec, argument);
            continue;
        }
        double value = 0.0;
        if (GetCalcVariable(argument, value, false, true, -2, -1) != 1) return 0;
        if (placeholder.conversion == 'd') {
            // Cut towards zero; a value no 64-bit integer holds is refused.
            const double cut = std::trunc(value);
            if (!(cut >= -9.2e18 && cut <= 9.2e18)) return 0;
            output += formatOne(placeholder.spec, static_cast<long long>(cut));
        } else {
            output += formatOne(placeholder.spec, value);
        }
    }
    return SetVariableString(target, output.c_str());
}

// ---- built-in variables ----

int CVXGibbs::GetBuiltInVariable(const char* name, double& value) const
{
    if (!name) return 0;
    const CVX_coreApp& app = CVX_coreApp::instance();
    const CVXDataMgr& data = DataMgr ? *DataMgr : app.dataMgr;
    auto is = [name](const char* builtIn) { return CompareNoCase(name, builtIn) == 0; };
    auto flag = [&data](std::uint32_t bit) { return data.IsStatusFlagSet(bit) ? 1.0 : 0.0; };
    // Each date and time value reads the clock anew.
    auto now = [] { return QDateTime::currentDateTime(); };

    if (is("test_result"))
        value = TestResult;
    else if (is("is_td_database_open"))
        value = flag(CVXDataMgr::ThermodynamicOpen);
    else if (is("is_td_database_read"))
        value = flag(CVXDataMgr::ThermodynamicRead);
    else if (is("is_diff_database_read"))
        value = flag(CVXDataMgr::DiffusionRead);
    else if (is("is_phys_database_read"))
        value = flag(CVXDataMgr::PhysicalRead);
    else if (is("current_day"))
        value = now().date().day();
    else if (is("current_month"))
        value = now().date().month();
    else if (is("current_year"))
        value = now().date().year();
    else if (is("current_hour"))
        value = now().time().hour();
    else if (is("current_minute"))
        value = now().time().minute();
    else if (is("current_second"))
        value = now().time().second();
    else if (is("last_tmt_segment_index"))
        value = LastSegmentIndex;
    else if (is("last_bc_index"))
        value = last_bc_index.load(std::memory_order_relaxed);
    else
        return 0;
    return 1;
}

bool CVXGibbs::BuiltInVariable(const char* name, double& value)
{
    return GetBuiltInVariable(name, value) == 1;
}
