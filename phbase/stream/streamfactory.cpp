/*
 * Opens files and standard channels as stream buffers. Mode numbers become C mode texts and go to
 * the virtual openFile of the concrete factory. getStreamBuffer walks the singleton list of
 * factories and takes the first buffer offered, so registration order decides which factory serves
 * a channel.
 */
#include "phbase/stream/streamfactory.h"

#include <cstdio>

#include "os/win32/crt_file.h"
#include "phbase/stream/filestreambuffer.h"
#include "phbase/system/singletonregistry.h"

namespace {
PhysicsRoot* g_factoryList = nullptr;
}

StreamBuffer* StreamFactory::openFile(const char* name, int mode) {
    switch (mode) {
        case STREAM_MODE_READ: return openFile(name, "rb");
        case STREAM_MODE_WRITE: return openFile(name, "wb");
        case STREAM_MODE_APPEND: return openFile(name, "ab");
        default: return nullptr;
    }
}

StreamBuffer* DefaultStreamFactory::openFile(const char* name, const char* modeText) {
    FILE* file = (name && modeText) ? Win_fopen(name, modeText) : nullptr;
    StreamBuffer* buffer = phNew<FileStreamBuffer>(MEMCLASS_BUFFER, file, true);
    // The constructor marks a buffer without a file as not good, so a null name and a failed open
    // both end here, and the caller gets null.
    if (!buffer->isGood()) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

StreamBuffer* DefaultStreamFactory::openStandard(int id) {
    FILE* file = nullptr;
    switch (id) {
        case STREAM_STDIN: file = stdin; break;
        case STREAM_STDOUT: file = stdout; break;
        case STREAM_STDERR: file = stderr; break;
        default: return nullptr;
    }
    // Not owned: deleting the buffer must leave the process's standard channel open.
    return phNew<FileStreamBuffer>(MEMCLASS_BUFFER, file, false);
}

StreamFactoryList* StreamFactoryList::getInstance() {
    return SingletonRegistry::obtain<StreamFactoryList>(g_factoryList);
}

void StreamFactoryList::destroyFactories() {
    // The list owns its factories, so one added to it must come from phNew and must not be deleted
    // elsewhere.
    for (StreamFactory* factory : m_factories) delete factory;
    m_factories.clear();
}

StreamBuffer* getStreamBuffer(int id) {
    StreamFactoryList* list = StreamFactoryList::getInstance();
    for (i32 i = 0; i < list->getCount(); ++i) {
        StreamBuffer* buffer = list->get(i)->openStandard(id);
        if (buffer) return buffer;
    }
    StreamBuffer* null = phNew<StreamBuffer>(MEMCLASS_BUFFER);
    // Any state flag makes isGood false, so write as well as read returns 0 at once. Callers
    // therefore need no null check.
    null->setState(StreamBuffer::STATE_READ_SHORT);
    return null;
}
