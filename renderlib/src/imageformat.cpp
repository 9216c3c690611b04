/*
 * Finds image files along a search path and hands them to the reader registered for their
 * extension. SearchPath builds each candidate name in the shared scratch buffer and passes it to a
 * callback: TryRead loads the file, TryExtensions looks for a name that exists with a format's
 * extension. The callbacks return 0 to stop and leave their result in a small search struct.
 * Formats form a linked list in the image module's globals, so the image module has to be open for
 * the public functions to work.
 */
#include "renderlib/src/imageformat.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "renderlib/os/win/path.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

// Leaves room for the leading '.' and the terminator: 18 characters of the 20.
constexpr std::size_t MaxExtensionLength = ImageExtensionSize - 2;

// Called with each candidate file name; returns 0 to stop the search.
using PathCallBack = i32 (*)(char* fileName, void* data);

// Makes the buffer hold at least `size` bytes (its contents are not kept).
bool GrowBuffer(char** buffer, i32* capacity, std::size_t size) {
    // The buffer only grows, and to exactly the size asked for. When growing fails the old buffer
    // and capacity stay valid.
    if (size <= static_cast<std::size_t>(*capacity)) return true;
    if (size > 0x7FFFFFFF) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, size);
        return false;
    }
    auto* grown = static_cast<char*>(engineInstance->memoryFuncs.realloc(*buffer, size));
    if (!grown) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, size);
        return false;
    }
    *buffer = grown;
    *capacity = static_cast<i32>(size);
    return true;
}

// Calls back with the name in each directory of the path, in order, or with
// the name alone when it is absolute or the path is empty. The scratch buffer
// that holds the candidate has `extra` spare bytes after it.
bool SearchPath(const char* name, std::size_t extra, PathCallBack callBack, void* data) {
    ImageGlobals* globals = ImageModuleGlobals();
    const std::size_t nameLength = std::strlen(name);
    const char* path = globals->path;
    if (OsPathIsAbsolute(name) || path[0] == '\0') {
        if (!GrowBuffer(&globals->scratchPath, &globals->scratchPathSize, nameLength + extra + 1)) return false;
        std::memcpy(globals->scratchPath, name, nameLength + 1);
        callBack(globals->scratchPath, data);
        return true;
    }
    for (const char* directory = path; *directory != '\0';) {
        const char* end = std::strchr(directory, ';');
        const std::size_t length = end ? static_cast<std::size_t>(end - directory) : std::strlen(directory);
        if (!GrowBuffer(&globals->scratchPath, &globals->scratchPathSize, length + nameLength + extra + 1))
            return false;
        // No separator is put between the two parts, which is why each directory must end in one.
        // An empty entry between two ';' tries the bare name.
        std::memcpy(globals->scratchPath, directory, length);
        std::memcpy(globals->scratchPath + length, name, nameLength + 1);
        if (!callBack(globals->scratchPath, data)) break;
        if (!end) break;
        directory = end + 1;
    }
    // True means that the search ran, not that something was found; false is kept for a buffer
    // that could not grow.
    return true;
}

struct ReadSearch {
    const ImageFormat* format;
    Image* image;
};

// A file that exists but cannot be read does not end the search: the next directory gets its turn.
i32 TryRead(char* fileName, void* data) {
    auto* search = static_cast<ReadSearch*>(data);
    if (!engineInstance->fileFuncs.exists(fileName)) return 1;
    search->image = search->format->read(fileName);
    return search->image ? 0 : 1;
}

struct TypeSearch {
    const ImageFormat* format;
    const char* found;
};

i32 TryExtensions(char* fileName, void* data) {
    auto* search = static_cast<TypeSearch*>(data);
    const std::size_t length = std::strlen(fileName);
    for (const char* extension : {search->format->lowerExtension, search->format->upperExtension}) {
        // The extension goes into the spare bytes that ImageFindFileType asked SearchPath for;
        // ImageExtensionSize covers the longest one with its terminator.
        std::strcpy(fileName + length, extension);
        if (engineInstance->fileFuncs.exists(fileName)) {
            // Points into the format's own array, so the result outlives the scratch buffer's
            // contents.
            search->found = extension;
            return 0;
        }
    }
    fileName[length] = '\0';
    return 1;
}

// The last '.' of the name's last component, or null.
const char* Extension(const char* fileName) {
    // Each pass moves base beyond the last separator of one kind, so a '.' in a directory is not
    // taken for an extension: tex.old\sky gives null, while tex\sky.01.bmp gives .bmp.
    const char* base = fileName;
    for (char separator : {':', '/', '\\'})
        if (const char* last = std::strrchr(base, separator)) base = last + 1;
    return std::strrchr(base, '.');
}

// The comparison is exact, so .bmp and .BMP match but .Bmp does not.
const ImageFormat* FindFormat(const char* extension) {
    for (const ImageFormat* format = ImageModuleGlobals()->formats; format; format = format->next)
        if (std::strcmp(format->lowerExtension, extension) == 0 || std::strcmp(format->upperExtension, extension) == 0)
            return format;
    return nullptr;
}

}  // namespace

// Copies the text into the module's buffer. The pointer returned is that buffer, and a later call
// may overwrite or move it.
const char* ImageSetPath(const char* path) {
    ImageGlobals* globals = ImageModuleGlobals();
    if (!globals) return nullptr;
    if (!path) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    const std::size_t size = std::strlen(path) + 1;
    if (!GrowBuffer(&globals->path, &globals->pathSize, size)) return nullptr;
    std::memcpy(globals->path, path, size);
    return globals->path;
}

const char* ImageGetPath() {
    const ImageGlobals* globals = ImageModuleGlobals();
    return globals ? globals->path : nullptr;
}

Image* ImageRead(const char* fileName) {
    if (!ImageModuleGlobals()) return nullptr;
    if (!fileName) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    const char* extension = Extension(fileName);
    if (!extension) return nullptr;
    const ImageFormat* format = FindFormat(extension);
    if (!format) return nullptr;
    ReadSearch search{format, nullptr};
    // The result of the search is not needed: search.image stays null whether no file was found,
    // none could be read or the buffer could not grow.
    SearchPath(fileName, 0, TryRead, &search);
    return search.image;
}

// Gives the image with its mask applied or null, not an unmasked image when the mask fails.
// Without a mask name the image is returned as read. The mask is a temporary that is altered by
// ImageMakeMask and destroyed here on both outcomes.
Image* ImageReadMasked(const char* fileName, const char* maskName) {
    Image* image = ImageRead(fileName);
    if (!image || !maskName || maskName[0] == '\0') return image;
    Image* mask = ImageRead(maskName);
    const bool applied = mask && ImageMakeMask(mask) && ImageApplyMask(image, mask);
    if (mask) ImageDestroy(mask);
    if (applied) return image;
    ImageDestroy(image);
    return nullptr;
}

const char* ImageFindFileType(const char* name) {
    if (!ImageModuleGlobals()) return nullptr;
    if (!name) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    // Formats are the outer loop, so registration order outranks path order: if .bmp was
    // registered before .png, a .bmp in the last directory wins over a .png in the first.
    for (const ImageFormat* format = ImageModuleGlobals()->formats; format; format = format->next) {
        TypeSearch search{format, nullptr};
        if (!SearchPath(name, ImageExtensionSize, TryExtensions, &search)) return nullptr;
        if (search.found) return search.found;
    }
    return nullptr;
}

i32 ImageRegisterFormat(const char* extension, ImageReadFunction read, ImageWriteFunction write) {
    ImageGlobals* globals = ImageModuleGlobals();
    if (!globals) return 0;
    if (!extension) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return 0;
    }
    char lower[ImageExtensionSize] = ".";
    char upper[ImageExtensionSize] = ".";
    // The extension is given without its '.', which the arrays already hold. Longer text is cut to
    // 18 characters, and the zeros that fill the rest of the arrays terminate it.
    const std::size_t length = strnlen(extension, MaxExtensionLength);
    for (std::size_t i = 0; i < length; ++i) {
        // tolower and toupper are undefined for negative values, which a plain char may hold.
        const auto c = static_cast<unsigned char>(extension[i]);
        lower[i + 1] = static_cast<char>(std::tolower(c));
        upper[i + 1] = static_cast<char>(std::toupper(c));
    }
    // Registering a known extension again swaps its functions and keeps its place. Otherwise link
    // ends on the null pointer at the tail, and storing the new node there keeps registration
    // order.
    ImageFormat** link = &globals->formats;
    for (; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->lowerExtension, lower) != 0) continue;
        (*link)->read = read;
        (*link)->write = write;
        return 1;
    }
    auto* format = static_cast<ImageFormat*>(engineInstance->freeListAlloc(globals->formatFreeList));
    if (!format) return 0;
    std::memcpy(format->lowerExtension, lower, sizeof(lower));
    std::memcpy(format->upperExtension, upper, sizeof(upper));
    format->read = read;
    format->write = write;
    format->next = nullptr;
    *link = format;
    return 1;
}
