#pragma once
// GUIDs: random ones (CoCreateGuid) and sequential ones whose node field
// (Data4[2..7]) is a stable identifier of this machine, made from a digest
// of its machine id rather than from a network adapter's address.
#include "os/win32/windef.h"

typedef long RPC_STATUS;
typedef GUID UUID;
#define RPC_S_OK 0L
#define RPC_S_UUID_LOCAL_ONLY 1824L
#define RPC_S_UUID_NO_ADDRESS 1739L

HRESULT CoCreateGuid(GUID* guid);
// RPC_S_UUID_LOCAL_ONLY when the machine has no id, and the node is then a
// fixed local value.
RPC_STATUS UuidCreateSequential(UUID* uuid);
