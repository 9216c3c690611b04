/*
 * Turns text, characters and numbers into bytes for a stream buffer. writeInt goes through printf
 * and printf through writeText, which leaves out the terminating zero. Write results are dropped
 * here, so a failed device shows only in the buffer's state.
 */
#include "phbase/stream/outputstream.h"

#include <cstdarg>

#include "phbase/stream/streamfactory.h"
#include "phbase/string/physicsstring.h"
#include "phbase/system/singletonregistry.h"

namespace {
PhysicsRoot* g_reportStream = nullptr;
}

OutputStream::~OutputStream() {
    if (m_ownsBuffer) delete m_buffer;
}

ReportStream* OutputStream::getReportStream() { return SingletonRegistry::obtain<ReportStream>(g_reportStream); }

OutputStream& OutputStream::writeText(const char* text) {
    m_buffer->write(text, PhysicsString::length(text));
    return *this;
}

OutputStream& OutputStream::writeChar(char c) {
    m_buffer->write(&c, 1);
    return *this;
}

OutputStream& OutputStream::writeInt(int value) { return printf("%i", value); }

OutputStream& OutputStream::printf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    PhysicsString::formatListN(text, sizeof text, format, args);
    va_end(args);
    return writeText(text);
}

OutputStream& OutputStream::flush() {
    m_buffer->flush();
    return *this;
}

OutputStream& OutputStream::endLine() {
    writeChar('\n');
    return flush();
}

ReportStream::ReportStream() {
    // Each stream deletes its buffer, but the default factory's buffers do not own their files, so
    // the standard channels stay open afterwards. getStreamBuffer falls back to a null buffer when
    // no factory answers.
    m_out = phNew<OutputStream>(MEMCLASS_SINGLETON, getStreamBuffer(STREAM_STDOUT), true);
    m_err = phNew<OutputStream>(MEMCLASS_SINGLETON, getStreamBuffer(STREAM_STDERR), true);
}

ReportStream::~ReportStream() {
    delete m_out;
    delete m_err;
}
