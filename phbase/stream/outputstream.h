#pragma once
// Text output through a stream buffer. The text operations return the
// stream, so that calls chain.
#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phbase/stream/streambuffer.h"

class ReportStream;

class OutputStream : public PhysicsRoot {
public:
    OutputStream(StreamBuffer* buffer, bool ownsBuffer) : m_buffer(buffer), m_ownsBuffer(ownsBuffer) {}
    ~OutputStream() override;

    // The library's report stream (standard output and standard error).
    static ReportStream* getReportStream();

    OutputStream& writeText(const char* text);
    OutputStream& writeChar(char c);
    // No step of the game uses this; tests do.
    OutputStream& writeInt(int value);
    // Formatted into 255 characters; longer text is cut.
    OutputStream& printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    OutputStream& flush();
    // A newline, then flush.
    OutputStream& endLine();

    StreamBuffer* getBuffer() const { return m_buffer; }

private:
    StreamBuffer* m_buffer;
    bool m_ownsBuffer;
};

// Standard output and standard error as output streams (a library singleton).
class ReportStream : public PhysicsRoot {
public:
    ReportStream();
    ~ReportStream() override;

    OutputStream& out() { return *m_out; }
    OutputStream& err() { return *m_err; }

private:
    OutputStream* m_out;
    OutputStream* m_err;
};
