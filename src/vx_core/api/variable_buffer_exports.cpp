// The exports of the current system's calculation states, result buffers,
// user and string variables, functions, global tables and global arrays, and
// the plain message output. Each forwards to the Gibbs system; indices and
// handles are checked here so that a stray one answers the failure value
// without touching memory.
#include "api/variable_buffer_exports.h"

#include "api/export_guard.h"
#include "api/vx_core.h"
#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "io/category.h"
#include "io/print.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <string>

namespace {

using vx::api::guardedExport;

CVXGibbs* current() { return CVX_coreApp::instance().currentGibbs; }

bool validBuffer(const CVXGibbs& g, int buffer) { return buffer >= 0 && buffer < g.Buffers.size(); }

// The buffer line's values, or null when either index is outside.
const CVXGibbsResultLines* bufferWithLine(const CVXGibbs& g, int buffer, int line)
{
    if (!validBuffer(g, buffer)) return nullptr;
    const CVXGibbsResultLines& lines = g.Buffers[buffer];
    return lines.IsStored(line) ? &lines : nullptr;
}

template <class T>
bool listed(const myCArray<T*>& list, const void* handle)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == handle) return true;
    return false;
}

// A table or array handle counts only while the current or the default
// system lists it: a removed object's address must never be dereferenced.
template <class T>
T* checked(const void* handle, myCArray<T*> CVXGibbs::*list)
{
    if (!handle) return nullptr;
    CVX_coreApp& app = CVX_coreApp::instance();
    if (app.currentGibbs && listed(app.currentGibbs->*list, handle)) return static_cast<T*>(const_cast<void*>(handle));
    if (listed(app.defaultGibbs.*list, handle)) return static_cast<T*>(const_cast<void*>(handle));
    return nullptr;
}

CVXGlobalTable* checkedTable(const void* handle) { return checked(handle, &CVXGibbs::GlobalTables); }
CVXGlobalArray* checkedArray(const void* handle) { return checked(handle, &CVXGibbs::GlobalArrays); }

template <class T>
T* entryAt(const myCArray<T*>& list, int index)
{
    return index >= 0 && index < list.GetSize() ? list[index] : nullptr;
}

} // namespace

// ---- calculation states ----

int VXC_CreateNewState(const char* name)
{
    return guardedExport("VXC_CreateNewState", -1, [&] { return current() ? current()->CreateNewState(name, false) : -1; });
}

int VXC_GetNumStates(void)
{
    return guardedExport("VXC_GetNumStates", 0, [] { return current() ? current()->StateNames.GetSize() : 0; });
}

const char* VXC_GetStateName(int state)
{
    return guardedExport("VXC_GetStateName", "", [&] {
        const CVXGibbs* g = current();
        if (!g || state < 0 || state >= g->StateNames.GetSize()) return "";
        return g->StateNames[state].GetString();
    });
}

int VXC_GetActiveStateHandle(void)
{
    return guardedExport("VXC_GetActiveStateHandle", -1, [] { return current() ? current()->ActiveState : -1; });
}

// ---- result buffers ----

int VXC_CreateNewBuffer(const char* name)
{
    return guardedExport("VXC_CreateNewBuffer", -1,
                         [&] { return current() && name ? current()->CreateNewBuffer(name) : -1; });
}

int VXC_GetBufferHandle(const char* name, int option)
{
    return guardedExport("VXC_GetBufferHandle", -1,
                         [&] { return current() && name ? current()->GetBufferHandle(name, option != 0) : -1; });
}

int VXC_SelectBuffer(int buffer)
{
    return guardedExport("VXC_SelectBuffer", 0, [&] { return current() ? current()->SelectBuffer(buffer) : 0; });
}

int VXC_GetActiveBufferHandle(void)
{
    return guardedExport("VXC_GetActiveBufferHandle", -1, [] { return current() ? current()->ActiveBuffer : -1; });
}

int VXC_GetNumBuffers(void)
{
    return guardedExport("VXC_GetNumBuffers", 0, [] { return current() ? static_cast<int>(current()->Buffers.size()) : 0; });
}

int VXC_GetNumLinesInBuffer(int buffer)
{
    return guardedExport("VXC_GetNumLinesInBuffer", 0, [&] {
        const CVXGibbs* g = current();
        return g && validBuffer(*g, buffer) ? g->Buffers[buffer].GetNumLines() : 0;
    });
}

const char* VXC_GetBufferName(int buffer)
{
    return guardedExport("VXC_GetBufferName", "", [&] {
        const CVXGibbs* g = current();
        if (!g || buffer < 0 || buffer >= g->BufferNames.GetSize()) return "";
        return g->BufferNames[buffer].GetString();
    });
}

int VXC_SetBufferName(int buffer, const char* name)
{
    return guardedExport("VXC_SetBufferName", 0, [&] {
        CVXGibbs* g = current();
        if (!g || !name || buffer < 0 || buffer >= g->BufferNames.GetSize()) return 0;
        g->BufferNames[buffer] = name;
        return 1;
    });
}

double VXC_GetBufferLineStepVal(int buffer, int line)
{
    return guardedExport("VXC_GetBufferLineStepVal", 0.0, [&] {
        const CVXGibbs* g = current();
        const CVXGibbsResultLines* lines = g ? bufferWithLine(*g, buffer, line) : nullptr;
        return lines ? lines->GetLine(line).stepValue : 0.0;
    });
}

double VXC_GetBufferLineTemperature(int buffer, int line)
{
    return guardedExport("VXC_GetBufferLineTemperature", 0.0, [&] {
        const CVXGibbs* g = current();
        const CVXGibbsResultLines* lines = g ? bufferWithLine(*g, buffer, line) : nullptr;
        return lines ? lines->GetLine(line).temperature : 0.0;
    });
}

char* VXC_GetBufferLineComment(int buffer, int line)
{
    // Always a fresh array the caller deletes, "" for any line without text.
    QByteArray text;
    vx::api::guardedExport("VXC_GetBufferLineComment", [&] {
        const CVXGibbs* g = current();
        const CVXGibbsResultLines* lines = g ? bufferWithLine(*g, buffer, line) : nullptr;
        if (lines && line < lines->Comments.size()) text = lines->Comments[line].toLatin1();
    });
    char* copy = new char[static_cast<size_t>(text.size()) + 1];
    std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()) + 1);
    return copy;
}

int VXC_ClearBufferContent(int buffer)
{
    return guardedExport("VXC_ClearBufferContent", 0, [&] {
        CVXGibbs* g = current();
        if (!g || !validBuffer(*g, buffer)) return 0;
        g->ClearBufferContent(buffer);
        emit CVX_coreApp::instance().bufferDataChanged(g->ActiveBuffer);
        return 1;
    });
}

int VXC_StoreStateInBufferLine(int buffer, double stepValue, const char* comment, int option)
{
    return guardedExport("VXC_StoreStateInBufferLine", 0, [&] {
        CVXGibbs* g = current();
        if (!g || !validBuffer(*g, buffer)) return 0;
        g->stepValue = stepValue;
        return g->StoreStateInBufferLine(buffer, comment, true, option != 0);
    });
}

int VXC_LoadStateFromBufferLine(int buffer, int line)
{
    return guardedExport("VXC_LoadStateFromBufferLine", 0,
                         [&] { return current() ? current()->LoadStateFromBufferLine(buffer, line) : 0; });
}

// ---- export file (library-internal forms) ----

bool VXC_OpenExportFile(const QString& fileName, int mode)
{
    return guardedExport("VXC_OpenExportFile", false, [&] {
        return current() && current()->OpenExportFile(fileName, QIODevice::OpenMode(mode));
    });
}

QString VXC_GetExportFileName()
{
    return guardedExport("VXC_GetExportFileName", QString(),
                         [] { return current() ? current()->GetExportFileName() : QString(); });
}

// ---- user variables ----

int VXC_GetNumberOfVariables(void)
{
    return guardedExport("VXC_GetNumberOfVariables", 0,
                         [] { return current() ? static_cast<int>(current()->Variables.size()) : 0; });
}

const char* VXC_GetVariableName(int index)
{
    return guardedExport("VXC_GetVariableName", static_cast<const char*>(nullptr),
                         [&] { return current() ? current()->GetVariableName(index) : nullptr; });
}

int VXC_SetVariableValue(const char* name, double value)
{
    return guardedExport("VXC_SetVariableValue", 0,
                         [&] { return current() ? current()->SetVariableValue(name, value, false) : 0; });
}

// ---- string variables ----

int VXC_GetNumberOfStringVariables(void)
{
    return guardedExport("VXC_GetNumberOfStringVariables", 0,
                         [] { return current() ? current()->StringVariableNames.GetSize() : 0; });
}

const char* VXC_GetStringVariableName(int index)
{
    return guardedExport("VXC_GetStringVariableName", static_cast<const char*>(nullptr),
                         [&] { return current() ? current()->GetStringVariableName(index) : nullptr; });
}

int VXC_SetVariableString(const char* name, const char* text)
{
    return guardedExport("VXC_SetVariableString", 0,
                         [&] { return current() && name && text ? current()->SetVariableString(name, text) : 0; });
}

int VXC_IsValidStringVariableName(const char* name)
{
    return guardedExport("VXC_IsValidStringVariableName", 0,
                         [&] { return current() && name && current()->IsValidStringVariableName(name) ? 1 : 0; });
}

int VXC_GetNumVarArgs(const char* format, int* count)
{
    return guardedExport("VXC_GetNumVarArgs", 0, [&] {
        int found = 0;
        const int result = CVXGibbs::GetNumVarArgs(format ? format : "", found);
        if (count) *count = found;
        return result;
    });
}

int VXC_FormatVariableString(const char* format, char** arguments, const char* target)
{
    return guardedExport("VXC_FormatVariableString", 0, [&] {
        if (!current() || !format || !target) return 0;
        int count = 0;
        CVXGibbs::GetNumVarArgs(format, count);
        // A null entry ends the arguments early, so that a caller with fewer
        // values than '%' signs gets the failure instead of a read past them.
        int given = 0;
        while (arguments && given < count && arguments[given]) ++given;
        return current()->FormatVariableString(format, arguments, given, target);
    });
}

// ---- user functions ----

int VXC_GetNumberOfFunctions(void)
{
    return guardedExport("VXC_GetNumberOfFunctions", 0, [] { return current() ? current()->GetNumberOfFunctions() : 0; });
}

const char* VXC_GetFunctionName(int index)
{
    return guardedExport("VXC_GetFunctionName", static_cast<const char*>(nullptr), [&]() -> const char* {
        const CVXGibbs* g = current();
        if (!g || index < 0 || index >= g->FunctionNames.GetSize()) return nullptr;
        return g->FunctionNames[index].GetString();
    });
}

int VXC_GetFunctionDataIndex(int index, char** name, char** expression)
{
    return guardedExport("VXC_GetFunctionDataIndex", 0, [&] {
        if (!current()) return 0;
        const char* foundName = nullptr;
        const char* foundExpression = nullptr;
        const int result = current()->GetFunctionDataIndex(index, foundName, foundExpression);
        if (result) {
            if (name) *name = const_cast<char*>(foundName);
            if (expression) *expression = const_cast<char*>(foundExpression);
        }
        return result;
    });
}

int VXC_GetFunctionData(const char* name, char** expression, int /*unused*/)
{
    return guardedExport("VXC_GetFunctionData", 0, [&] {
        if (!current() || !name) return 0;
        const char* found = nullptr;
        const int result = current()->GetFunctionData(name, found);
        if (result && expression) *expression = const_cast<char*>(found);
        return result;
    });
}

int VXC_GetFunctionValue(int index, double* value)
{
    return guardedExport("VXC_GetFunctionValue", 0, [&] {
        if (!current()) return 0;
        double found = 0.0;
        const int result = current()->GetFunctionValue(index, found);
        // In range the value is set even when the function does not parse (0).
        if (value && index >= 0 && index < current()->GetNumberOfFunctions()) *value = found;
        return result;
    });
}

int VXC_CreateNewFunction(const char* name, const char* expression)
{
    return guardedExport("VXC_CreateNewFunction", -1,
                         [&] { return current() && name ? current()->CreateNewFunction(name, expression) : -1; });
}

int VXC_SetFunctionData(const char* name, const char* expression)
{
    return guardedExport("VXC_SetFunctionData", -1,
                         [&] { return current() && name ? current()->SetFunctionData(name, expression) : -1; });
}

// ---- global tables ----

int VXC_GetNumberOfTables(void)
{
    return guardedExport("VXC_GetNumberOfTables", 0, [] { return current() ? current()->GetTableCount() : 0; });
}

void* VXC_GetTableHandle(int index)
{
    return guardedExport("VXC_GetTableHandle", static_cast<void*>(nullptr),
                         [&]() -> void* { return current() ? entryAt(current()->GlobalTables, index) : nullptr; });
}

const char* VXC_GetTableName(void* table)
{
    return guardedExport("VXC_GetTableName", static_cast<const char*>(nullptr), [&]() -> const char* {
        const CVXGlobalTable* t = checkedTable(table);
        return t ? t->GetName().GetString() : nullptr;
    });
}

int VXC_GetTableIndex(const char* name)
{
    return guardedExport("VXC_GetTableIndex", -1, [&] { return current() && name ? current()->GetTableIndex(name) : -1; });
}

int VXC_CreateNewTable(const char* name)
{
    return guardedExport("VXC_CreateNewTable", -1, [&] { return current() && name ? current()->CreateNewTable(name) : -1; });
}

int VXC_RemoveTable(void* table)
{
    return guardedExport("VXC_RemoveTable", 0, [&] {
        return current() ? current()->RemoveTable(static_cast<const CVXGlobalTable*>(table)) : 0;
    });
}

int VXC_GetNumberOfTableRecords(void* table)
{
    return guardedExport("VXC_GetNumberOfTableRecords", 0, [&] {
        const CVXGlobalTable* t = checkedTable(table);
        return t ? t->GetNumberOfRecords() : 0;
    });
}

int VXC_GetTableRecord(void* table, int index, double* x, double* y)
{
    return guardedExport("VXC_GetTableRecord", 0, [&] {
        const CVXGlobalTable* t = checkedTable(table);
        double px = 0.0;
        double py = 0.0;
        if (!t || !t->GetRecord(index, px, py)) return 0;
        if (x) *x = px;
        if (y) *y = py;
        return 1;
    });
}

int VXC_AddTableRecord(void* table, double x, double y, int sorted)
{
    return guardedExport("VXC_AddTableRecord", 0, [&] {
        CVXGlobalTable* t = checkedTable(table);
        // Only the low byte of the switch counts.
        return t ? t->AddRecord(x, y, (sorted & 0xff) != 0) : 0;
    });
}

int VXC_ImportGlobalTable(void* table, const char* file)
{
    return guardedExport("VXC_ImportGlobalTable", 0, [&] {
        CVXGlobalTable* t = checkedTable(table);
        return t && file ? t->Import(file) : 0;
    });
}

int VXC_ExportGlobalTable(void* table, const char* file)
{
    return guardedExport("VXC_ExportGlobalTable", 0, [&] {
        const CVXGlobalTable* t = checkedTable(table);
        return t && file ? t->Export(file) : 0;
    });
}

// ---- global arrays ----

int VXC_GetNumberOfGlobalArrays(void)
{
    return guardedExport("VXC_GetNumberOfGlobalArrays", 0, [] { return current() ? current()->GetGlobalArrayCount() : 0; });
}

void* VXC_GetGlobalArrayHandle(int index)
{
    return guardedExport("VXC_GetGlobalArrayHandle", static_cast<void*>(nullptr),
                         [&]() -> void* { return current() ? entryAt(current()->GlobalArrays, index) : nullptr; });
}

const char* VXC_GetGlobalArrayName(void* array)
{
    return guardedExport("VXC_GetGlobalArrayName", static_cast<const char*>(nullptr), [&]() -> const char* {
        const CVXGlobalArray* a = checkedArray(array);
        return a ? a->GetName().GetString() : nullptr;
    });
}

int VXC_GetGlobalArrayIndex(const char* name)
{
    return guardedExport("VXC_GetGlobalArrayIndex", -1,
                         [&] { return current() && name ? current()->GetGlobalArrayIndex(name) : -1; });
}

int VXC_CreateNewGlobalArray(const char* name)
{
    return guardedExport("VXC_CreateNewGlobalArray", -1,
                         [&] { return current() && name ? current()->CreateNewGlobalArray(name) : -1; });
}

int VXC_RemoveGlobalArray(void* array)
{
    return guardedExport("VXC_RemoveGlobalArray", 0, [&] {
        return current() ? current()->RemoveGlobalArray(static_cast<const CVXGlobalArray*>(array)) : 0;
    });
}

int VXC_GetNumberOfGlobalArrayRows(void* array)
{
    return guardedExport("VXC_GetNumberOfGlobalArrayRows", 0, [&] {
        const CVXGlobalArray* a = checkedArray(array);
        return a ? a->GetNumberOfRows() : 0;
    });
}

int VXC_GetNumberOfGlobalArrayCols(void* array)
{
    return guardedExport("VXC_GetNumberOfGlobalArrayCols", 0, [&] {
        const CVXGlobalArray* a = checkedArray(array);
        return a ? a->GetNumberOfCols() : 0;
    });
}

double VXC_GetGlobalArrayValue(void* array, int row, int column)
{
    return guardedExport("VXC_GetGlobalArrayValue", 0.0, [&] {
        const CVXGlobalArray* a = checkedArray(array);
        return a ? a->GetValue(row, column) : 0.0;
    });
}

int VXC_SetGlobalArrayValue(void* array, int row, int column, double value)
{
    return guardedExport("VXC_SetGlobalArrayValue", 0, [&] {
        CVXGlobalArray* a = checkedArray(array);
        if (!a || !vx::api::globalArrayCellAllowed(a->GetNumberOfRows(), a->GetNumberOfCols(), row, column)) return 0;
        return a->SetValue(row, column, value);
    });
}

int VXC_ImportGlobalArray(void* array, const char* file)
{
    return guardedExport("VXC_ImportGlobalArray", 0, [&] {
        CVXGlobalArray* a = checkedArray(array);
        return a && file ? a->Import(file) : 0;
    });
}

int VXC_ExportGlobalArray(void* array, const char* file)
{
    return guardedExport("VXC_ExportGlobalArray", 0, [&] {
        const CVXGlobalArray* a = checkedArray(array);
        return a && file ? a->Export(file) : 0;
    });
}

bool vx::api::globalArrayCellAllowed(int rows, int cols, int row, int column)
{
    if (row < 0 || column < 0) return false;
    const long long newRows = row >= rows ? static_cast<long long>(row) + 1 : rows;
    const long long newCols = column >= cols ? static_cast<long long>(column) + 1 : cols;
    return newRows * newCols <= kMaxGlobalArrayCells;
}

// ---- message output ----

void VXC_WriteOutString(const char* text, bool newline)
{
    vx::api::guardedExport("VXC_WriteOutString", [&] {
        const char* shown = text ? text : "";
        // With the line end the text stays one message, so repetition folding
        // sees it whole.
        if (newline)
            vx::io::print(vx::io::Message, std::string(shown) + '\n');
        else
            vx::io::print(vx::io::Message, shown);
    });
}
