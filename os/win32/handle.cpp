/*
 * Maps handle numbers to shared KernelObjects in one process-wide table. Adding, finding and
 * removing each hold the table's lock only for the map access. Lookups hand out a shared_ptr, so
 * an object closed during a call lives until that call lets go of it.
 */
#include "os/win32/handle.h"

#include <mutex>
#include <unordered_map>

#include "os/win32/handle_table.h"

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Starts at 4 and grows by 4, so null is not handed out.
    std::uintptr_t next = 4;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE Handle_Add(std::shared_ptr<KernelObject> object) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> Handle_Find(HANDLE handle) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    return it->second;
}

std::shared_ptr<KernelObject> Handle_Remove(HANDLE handle) {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    // Moved out before the erase, so the object is not destroyed while the lock is held.
    std::shared_ptr<KernelObject> object = std::move(it->second);
    t.objects.erase(it);
    return object;
}

BOOL CloseHandle(HANDLE handle) {
    if (!Handle_Remove(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    std::shared_ptr<KernelObject> object = Handle_Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The table's lock is already released here, so a long wait does not hold up other handle
    // calls.
    return object->Wait(milliseconds);
}
