#pragma once
// The table behind HANDLE values, for the modules of the platform layer.
#include <memory>

#include "os/win32/errors.h"
#include "os/win32/handle.h"

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // WaitForSingleObject on this object; objects that cannot be waited on
    // fail with ERROR_INVALID_HANDLE.
    virtual DWORD Wait(DWORD milliseconds);
};

// Adds an object and returns its new handle (never null nor
// INVALID_HANDLE_VALUE). Handle values are not reused.
HANDLE Handle_Add(std::shared_ptr<KernelObject> object);

// The object of a handle, of type T; null (with ERROR_INVALID_HANDLE set)
// when the handle is not open or holds another kind of object.
std::shared_ptr<KernelObject> Handle_Find(HANDLE handle);
template <class T>
std::shared_ptr<T> Handle_Get(HANDLE handle) {
    std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(Handle_Find(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Removes a handle from the table; its object lives on while a call still
// uses it.
std::shared_ptr<KernelObject> Handle_Remove(HANDLE handle);
