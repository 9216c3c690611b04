/*
 * Counts CoInitialize calls per thread and, while the count is above zero, creates the one class
 * it knows, the filter graph.
 */
#include "os/dshow/dshow.h"
#include "os/dshow/filtergraph.h"

namespace {
thread_local int t_comUsers = 0;
}

HRESULT CoInitialize(LPVOID) { return t_comUsers++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (t_comUsers > 0) --t_comUsers;
}

HRESULT CoCreateInstance(REFGUID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (t_comUsers == 0) return CO_E_NOTINITIALIZED;
    if (!IsEqualGUID(classId, CLSID_FilterGraph) || !(context & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    IGraphBuilder* graph = dshow::FilterGraph_Create();
    if (!graph) return E_OUTOFMEMORY;
    const HRESULT result = graph->QueryInterface(iid, object);
    // Drops the creation reference: the caller's remains on success, and on failure the graph is
    // deleted.
    graph->Release();
    return result;
}
