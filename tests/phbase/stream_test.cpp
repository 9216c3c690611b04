/*
 * Checks the stream layer from the buffer up: StreamBuffer's buffering and error states, the typed
 * input and output streams on top, and the factories that open files and standard streams.
 * MemoryDevice stands in for a real device, with chosen buffer sizes and limits on how much it
 * reads or accepts, and logs the calls it gets. A short read or write puts the buffer into a bad
 * state in which later calls transfer nothing. Buffers obtained from a factory are deleted by the
 * caller, which also completes a file's writes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "phbase/countingmemory.h"
#include "phbase/librarytest.h"
#include "phbase/stream/inputstream.h"
#include "phbase/stream/outputstream.h"
#include "phbase/stream/streamfactory.h"
#include "phbase/streamfixtures.h"
#include "phbase/system/basesystem.h"

namespace {

TEST(StreamBuffer, WritesThroughATinyBufferInWholeBuffers) {
    MemoryDevice device(0, 4);
    EXPECT_EQ(device.write("abcdefghij", 10), 10);
    // Two full buffers went to the device; the last two bytes wait.
    EXPECT_EQ(device.writeCalls, (std::vector<i32>{4, 4}));
    EXPECT_EQ(device.output, "abcdefgh");
    // The buffer now holds "ijk", three of its four bytes, so the device is not called.
    EXPECT_EQ(device.write("k", 1), 1);
    EXPECT_EQ(device.output, "abcdefgh");
    device.flush();
    EXPECT_EQ(device.output, "abcdefghijk");
    EXPECT_EQ(device.flushes, 1);
    EXPECT_TRUE(device.isGood());
}

TEST(StreamBuffer, ShortDeviceWriteStopsAndCountsOnlyWhatArrived) {
    MemoryDevice device(0, 4, "", -1, 6);
    EXPECT_EQ(device.write("ab", 2), 2);   // waits in the buffer
    // "cd" completes the waiting "ab", then the device takes two bytes of "efgh" and reaches its
    // limit of 6. The result counts this call's bytes, 2 + 2.
    EXPECT_EQ(device.write("cdefghij", 8), 4);  // "abcd" then "ef" of "efgh" reach the device
    EXPECT_EQ(device.getState(), StreamBuffer::STATE_WRITE_SHORT);
    EXPECT_EQ(device.output, "abcdef");
    EXPECT_EQ(device.write("x", 1), 0);  // a bad buffer takes nothing
    MemoryDevice unbuffered(0, 0, "", -1, 3);
    EXPECT_EQ(unbuffered.write("hello", 5), 3);
    EXPECT_FALSE(unbuffered.isGood());
}

TEST(StreamBuffer, ReadsSpanningRefillsAndAShortDevice) {
    // The device hands out at most 2 bytes per call although 3 are requested. Such a partial
    // refill is not the end of the data; reading goes on until a refill brings nothing.
    MemoryDevice device(3, 0, "0123456789", 2);
    char out[16] = {};
    EXPECT_EQ(device.read(out, 5), 5);
    EXPECT_STREQ(out, "01234");
    EXPECT_EQ(device.read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "5678");
    EXPECT_TRUE(device.isGood());
    // Past the end: what is there, then the short-read state and nothing more.
    EXPECT_EQ(device.read(out, 4), 1);
    EXPECT_EQ(out[0], '9');
    EXPECT_EQ(device.getState(), StreamBuffer::STATE_READ_SHORT);
    EXPECT_EQ(device.read(out, 1), 0);
    // Every refill asked for the whole read buffer.
    for (i32 n : device.readCalls) EXPECT_EQ(n, 3);
}

TEST(StreamBuffer, InputStreamReadsLittleEndianValues) {
    // Low byte first: 78 56 34 12 is 0x12345678, and 00 00 80 3F is 0x3F800000, the float 1.0.
    const char bytes[] = {1, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, static_cast<char>(0x80), 0x3F, 'x', 'y', 'z'};
    // One byte per device call and a 2-byte buffer force the 4-byte values to span refills. The
    // length is passed because the data contains zero bytes. The true hands the heap device to the
    // stream.
    MemoryDevice* device = phNew<MemoryDevice>(MEMCLASS_BUFFER, 2, 0, std::string(bytes, sizeof bytes), 1);
    InputStream in(device, true);
    EXPECT_EQ(in.readBool(), 1);
    EXPECT_EQ(in.readInt32(), 0x12345678);
    EXPECT_EQ(in.readFloat32(), 1.0f);
    char rest[8] = {};
    EXPECT_EQ(in.readBytes(rest, 8), 3);
    EXPECT_STREQ(rest, "xyz");
    // Past the end a value reads as 0.
    EXPECT_EQ(in.readInt32(), 0);
}

TEST(StreamBuffer, OutputStreamFormatsAndCutsLongText) {
    MemoryDevice device(0, 0);
    OutputStream out(&device, false);
    // %5.2f pads 3.14 to five characters, so two blanks follow -42. endLine() also flushes the
    // device.
    out.writeText("n=").writeInt(-42).writeChar(' ').printf("%5.2f|%s", 3.14159, "end").endLine();
    EXPECT_EQ(device.output, "n=-42  3.14|end\n");
    EXPECT_EQ(device.flushes, 1);
    device.output.clear();
    std::string longText(400, 'a');
    out.printf("%s", longText.c_str());
    // A single printf() is cut to 255 characters without an error.
    EXPECT_EQ(device.output, std::string(255, 'a'));
}

using FactoryTest = LibraryTest;

TEST_F(FactoryTest, DefaultFactoryOpensFilesByModeNumber) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "phbase_stream_test.bin";
    std::string name = path.string();
    StreamFactory* factory = StreamFactoryList::getInstance()->get(0);
    StreamBuffer* w = factory->openFile(name.c_str(), STREAM_MODE_WRITE);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write("abc", 3), 3);
    // Deleting the writer writes out its buffer, so the append below starts after "abc".
    delete w;
    StreamBuffer* a = factory->openFile(name.c_str(), STREAM_MODE_APPEND);
    ASSERT_NE(a, nullptr);
    a->write("de", 2);
    delete a;
    StreamBuffer* r = factory->openFile(name.c_str(), STREAM_MODE_READ);
    ASSERT_NE(r, nullptr);
    char buf[8] = {};
    // Asking for 8 bytes of a 5-byte file returns 5 and leaves the buffer in its short-read state.
    EXPECT_EQ(r->read(buf, 8), 5);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_FALSE(r->isGood());
    EXPECT_EQ(r->seekDevice(1, SEEK_SET), 0);
    delete r;
    // Unknown mode numbers and missing files give no buffer.
    EXPECT_EQ(factory->openFile(name.c_str(), 7), nullptr);
    EXPECT_EQ(factory->openFile((name + ".missing").c_str(), STREAM_MODE_READ), nullptr);
    EXPECT_EQ(factory->openStandard(3), nullptr);
    std::filesystem::remove(path);
}

TEST(StreamFactoryList, WithoutFactoriesStandardBuffersSwallowWrites) {
    CountingMemory memory;
    // A buffer comes back even with no factory to open one, so callers need no null check; it
    // starts out bad and takes no bytes.
    StreamBuffer* b = getStreamBuffer(STREAM_STDOUT);
    EXPECT_FALSE(b->isGood());
    EXPECT_EQ(b->write("lost", 4), 0);
    delete b;
    // The factory list made on the way is destroyed with the other singletons.
    StartLibraryQuietly();
    // Start and quit run so that quit destroys the singletons before the check for live blocks.
    BaseSystem::quit();
    EXPECT_TRUE(memory.live.empty());
}

}  // namespace
