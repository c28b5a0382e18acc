// The global tables and global arrays of a Gibbs system: look-up by name,
// creation and removal.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"

#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"

#include "kernel_helpers.h"

#include <memory>

namespace {

bool hasDefaultPrefix(const char* name)
{
    return name[0] == ':' && name[1] == ':';
}

template <class Entry>
int indexOfName(const myCArray<Entry*>& list, const char* name)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (CompareNoCase(list[i]->GetName().GetString(), name) == 0) return i;
    return -1;
}

template <class Entry>
int indexOfEntry(const myCArray<Entry*>& list, const Entry* entry)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == entry) return i;
    return -1;
}

// Look-ups: another system than the default one does not answer for "::"
// names (-2); the default system drops the prefix.
template <class Entry>
int lookUp(const CVXGibbs& gibbs, const myCArray<Entry*>& list, const char* name)
{
    if (!name) return -1;
    if (hasDefaultPrefix(name)) {
        if (&gibbs != &CVX_coreApp::instance().defaultGibbs) return -2;
        name += 2;
    }
    return indexOfName(list, name);
}

// Creation in the system the name addresses (`owner`): the new index, or -1
// after reporting `duplicate` when the name is taken.
template <class Entry>
int create(CVXGibbs& asked, myCArray<Entry*> CVXGibbs::*list, const char* name, const char* duplicate,
           CVXGibbs*& owner)
{
    if (!name) return -1;
    CVXGibbs& gibbs = asked.SystemForName(name);
    if (!*name) return -1;
    myCArray<Entry*>& entries = gibbs.*list;
    if (indexOfName(entries, name) >= 0) {
        CVX_coreApp::instance().ReportError(duplicate);
        return -1;
    }
    auto entry = std::make_unique<Entry>(name);
    const int index = entries.GetSize();
    entries.SetAtGrow(index, entry.release());
    owner = &gibbs;
    return index;
}

template <class Entry>
bool removeEntry(myCArray<Entry*>& list, const Entry* entry)
{
    const int index = entry ? indexOfEntry(list, entry) : -1;
    if (index < 0) return false;
    delete list[index];
    list.RemoveAt(index);
    return true;
}

} // namespace

// ---- global tables ----

int CVXGibbs::GetTableIndex(const char* name) const
{
    return lookUp(*this, GlobalTables, name);
}

int CVXGibbs::CreateNewTable(const char* name)
{
    CVXGibbs* owner = nullptr;
    const int index = create(*this, &CVXGibbs::GlobalTables, name,
                             "table with that name already exists, operation cancelled!", owner);
    if (index < 0) return -1;
    emit owner->tableNamesChanged();
    return index;
}

int CVXGibbs::RemoveTable(const CVXGlobalTable* table)
{
    // Unlike an array, a removed table is announced by no signal.
    return removeEntry(GlobalTables, table) ? 1 : 0;
}

// ---- global arrays ----

int CVXGibbs::GetGlobalArrayIndex(const char* name) const
{
    return lookUp(*this, GlobalArrays, name);
}

int CVXGibbs::CreateNewGlobalArray(const char* name)
{
    CVXGibbs* owner = nullptr;
    const int index = create(*this, &CVXGibbs::GlobalArrays, name,
                             "array with that name already exists, operation cancelled!", owner);
    if (index < 0) return -1;
    // The first array announces nothing; only later ones do.
    if (index > 0) emit owner->arraysChanged();
    return index;
}

int CVXGibbs::RemoveGlobalArray(const CVXGlobalArray* array)
{
    if (!removeEntry(GlobalArrays, array)) return 0;
    emit arraysChanged();
    return 1;
}
