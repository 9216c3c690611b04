#pragma once
// Object files for the reader's tests: a temporary folder with the engine's
// file functions over the platform's, and a builder of big-endian IFF bytes.
#include <string>
#include <vector>

#include "base/endian.h"
#include "engine/assets/lwobject.h"
#include "engine/core/filesys.h"
#include "os/win32/temp_folder.h"
#include "renderlib/src/plcore/osintf.h"

class LwoFileTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        OsFileInterfaceInit();
        Fs_Init();
        LwoObject_Init();
    }
    void TearDown() override {
        Fs_Shutdown();
        TempFolderTest::TearDown();
    }
    // Stores the bytes as the file of a logical name ("Models\\Box.lwo").
    static void PutFile(std::string logicalName, const std::vector<u8>& bytes) {
        for (char& c : logicalName)
            if (c == '\\') c = '/';
        MakeFile("DATA/" + logicalName, std::string(bytes.begin(), bytes.end()));
    }
};

// Chunks with 32-bit sizes and sub-chunks with 16-bit sizes, padded to even
// lengths unless asked not to.
class IffBytes {
public:
    IffBytes& U8(u8 v) {
        bytes.push_back(v);
        return *this;
    }
    IffBytes& U16(u16 v) {
        bytes.push_back(static_cast<u8>(v >> 8));
        return U8(static_cast<u8>(v));
    }
    IffBytes& U32(u32 v) {
        U16(static_cast<u16>(v >> 16));
        return U16(static_cast<u16>(v));
    }
    IffBytes& F32(f32 v) {
        u8 b[4];
        BE_WriteF32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    IffBytes& Floats(std::initializer_list<f32> values) {
        for (f32 v : values) F32(v);
        return *this;
    }
    IffBytes& Id(const char* id) {
        bytes.insert(bytes.end(), id, id + 4);
        return *this;
    }
    IffBytes& VX(u32 index) { return index < 0xFF00 ? U16(static_cast<u16>(index)) : U32(index | 0xFF000000u); }
    // Zero-terminated, padded to even.
    IffBytes& Name(const std::string& name) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        U8(0);
        if (bytes.size() & 1) U8(0);
        return *this;
    }
    size_t Begin(const char* id, bool sub = false) {
        Id(id);
        const size_t at = bytes.size();
        if (sub) U16(0);
        else U32(0);
        return at;
    }
    IffBytes& End(size_t at, bool sub = false, bool pad = true) {
        const size_t size = bytes.size() - at - (sub ? 2 : 4);
        if (sub) BE_WriteU16(&bytes[at], static_cast<u16>(size));
        else BE_WriteU32(&bytes[at], static_cast<u32>(size));
        if (pad && (size & 1)) U8(0);
        return *this;
    }

    std::vector<u8> bytes;
};
