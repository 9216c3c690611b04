#pragma once
// QueryInterface for objects whose interfaces form one chain of single
// inheritance, so that every interface shares the object's address.
#include <initializer_list>

#include "os/d3d8/d3d8.h"

namespace d3dref {

template <class Object>
HRESULT QueryFor(Object* self, REFIID iid, void** object, std::initializer_list<const GUID*> iids) {
    if (!object) return E_POINTER;
    *object = nullptr;
    bool known = IsEqualGUID(iid, IID_IUnknown);
    for (const GUID* g : iids) known = known || IsEqualGUID(iid, *g);
    if (!known) return E_NOINTERFACE;
    self->AddRef();
    *object = self;
    return S_OK;
}

}  // namespace d3dref
