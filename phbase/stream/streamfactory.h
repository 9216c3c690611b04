#pragma once
// Stream factories hand out stream buffers over files and the standard
// channels. The base system registers the default one; getStreamBuffer asks
// the registered factories in order.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"
#include "phbase/stream/streambuffer.h"

// Mode numbers of openFile.
constexpr int STREAM_MODE_READ = 1;    // "rb"
constexpr int STREAM_MODE_WRITE = 2;   // "wb"
constexpr int STREAM_MODE_APPEND = 3;  // "ab"

// Ids of openStandard.
constexpr int STREAM_STDIN = 0;
constexpr int STREAM_STDOUT = 1;
constexpr int STREAM_STDERR = 2;

class StreamFactory : public PhysicsRoot {
public:
    // A buffer that owns the opened file, or null. Modes other than the
    // three numbers give null; a mode text goes to the overload below.
    // No step of the game opens a file through the library (the engine
    // reads its files through its own file layer); tests do, with either.
    StreamBuffer* openFile(const char* name, int mode);
    virtual StreamBuffer* openFile(const char* name, const char* modeText) = 0;
    // A buffer over a standard channel (not owned), or null.
    virtual StreamBuffer* openStandard(int id) = 0;
    virtual const char* getName() const = 0;
};

class DefaultStreamFactory : public StreamFactory {
public:
    using StreamFactory::openFile;
    // Names are Windows paths, resolved by the platform layer.
    StreamBuffer* openFile(const char* name, const char* modeText) override;
    StreamBuffer* openStandard(int id) override;
    const char* getName() const override { return "DefaultStreambufSource"; }
};

// The registered factories, in registration order (a library singleton).
class StreamFactoryList : public PhysicsRoot {
public:
    static StreamFactoryList* getInstance();

    void add(StreamFactory* factory) { m_factories.pushBack(factory); }
    // Deletes every factory and empties the list.
    void destroyFactories();
    i32 getCount() const { return m_factories.getSize(); }
    StreamFactory* get(i32 i) const { return m_factories[i]; }

    ~StreamFactoryList() override { destroyFactories(); }

private:
    PhysicsArray<StreamFactory*> m_factories;
};

// The first factory's buffer for a standard channel, or, when no factory
// answers, a null buffer that is not good and swallows writes.
StreamBuffer* getStreamBuffer(int id);
