#pragma once
// CryptoAPI's random source: a context from CryptAcquireContextA and bytes
// from CryptGenRandom, drawn from the host's random source.
#include "os/win32/windef.h"

typedef ULONG_PTR HCRYPTPROV;
#define PROV_RSA_FULL 1u
#define CRYPT_VERIFYCONTEXT 0xF0000000u

BOOL CryptAcquireContextA(HCRYPTPROV* provider, LPCSTR container, LPCSTR providerName, DWORD type, DWORD flags);
BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);
