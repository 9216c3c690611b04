/*
 * Exercises the client's HTTP and message-body code directly, on bytes in memory and in fixture
 * files, with no connection, clock or log. Requests are created, given a method, path and perhaps
 * a body, then serialised, and the output buffer is compared as text. Responses are fed to a
 * parser that hands body bytes to a callback; Parse gathers them so that one response can be tried
 * under several splits. The body tests write fields, read them back in the same order and check
 * signatures. Requests, parsers and buffers are destroyed by hand once their results have been
 * copied or checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "adclient/body.h"
#include "adclient/headerlist.h"
#include "adclient/httprequest.h"
#include "adclient/httpresponse.h"
#include "adclient/md5.h"

namespace {

// Binary mode keeps the CR LF pairs as stored. The path is relative to the working directory, and
// a file that can't be opened gives an empty string, so the comparison fails rather than the read.
std::string ReadFixture(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value. The output is copied into a string before the request that holds it is
// destroyed.
std::string Serialise(u32 method, const char* path, const std::string& body) {
    HttpRequest* request = Http_CreateRequest(0);
    EXPECT_TRUE(Http_SetMethod(request, method));
    EXPECT_TRUE(Http_SetPath(request, path));
    if (!body.empty()) {
        EXPECT_TRUE(Http_AttachBody(request, reinterpret_cast<const u8*>(body.data()), static_cast<u32>(body.size())));
    }
    EXPECT_TRUE(Http_Serialise(request, "127.0.0.1"));
    std::string out(reinterpret_cast<const char*>(Buffer_Data(request->output)), Buffer_Unread(request->output));
    Http_DestroyRequest(request);
    return out;
}

TEST(HttpHeaderListTest, EntriesKeepTheirOrderAndAreFoundByIndexOrName) {
    HttpHeaderList list{};
    const char* entries[][2] = {{"Host", "a"}, {"X-Tag", "1"}, {"x-tag", "2"}, {"X-Tag", "3"}};
    for (const auto& entry : entries) ASSERT_TRUE(Headers_Add(&list, entry[0], entry[1]));
    ASSERT_EQ(Headers_Count(&list), 4u);
    for (u32 i = 0; i < 4; ++i) {
        const HttpHeader* at = Headers_At(&list, i);
        ASSERT_NE(at, nullptr) << i;
        EXPECT_STREQ(at->name, entries[i][0]) << i;
        EXPECT_STREQ(at->value, entries[i][1]) << i;
    }
    EXPECT_EQ(Headers_At(&list, 4), nullptr);
    // The exact search passes over "X-Tag" and finds the third entry, "2". Ignoring case, the
    // earlier "X-Tag" matches first and gives "1".
    EXPECT_STREQ(Headers_Find(&list, "x-tag"), "2");
    EXPECT_STREQ(Headers_FindIgnoreCase(&list, "x-tag"), "1");
    EXPECT_EQ(Headers_Find(&list, "HOST"), nullptr);
    // Two entries are named exactly "X-Tag"; only the first is extended, which the unchanged "3"
    // at index 3 confirms.
    ASSERT_TRUE(Headers_AppendToValue(&list, "X-Tag", ", ", "one"));
    EXPECT_STREQ(Headers_At(&list, 1)->value, "1, one");
    EXPECT_STREQ(Headers_At(&list, 3)->value, "3");
    Headers_Clear(&list);
    EXPECT_EQ(Headers_Count(&list), 0u);
    EXPECT_EQ(Headers_At(&list, 0), nullptr);
}

TEST(HttpRequestTest, APostIsFramedByteForByte) {
    EXPECT_EQ(Serialise(ADC_METHOD_POST, "/adsrv/openSession", "0123456789"),
              ReadFixture("fixtures/adclient/post_request.http"));
}

TEST(HttpRequestTest, AGetWithoutBodyCarriesOnlyTheCommonHeaders) {
    // The target is the full address including the host, and the blank in the path becomes %20.
    // Comparing the whole text also fixes the order of the headers and shows that no length header
    // is sent without a body.
    EXPECT_EQ(Serialise(ADC_METHOD_GET, "/media/ad one.png", ""),
              "GET http://127.0.0.1/media/ad%20one.png HTTP/1.1\r\nUser-Agent: Adclient/1.0\r\n"
              "Accept-Encoding: deflate\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST(HttpRequestTest, LongHostsAndPathsAreNotCut) {
    // With 600 and 500 characters the request line passes 1100, so a fixed buffer of a smaller
    // size anywhere on the way would show up as a cut line.
    const std::string path = "/" + std::string(600, 'p');
    HttpRequest* request = Http_CreateRequest(0);
    Http_SetMethod(request, ADC_METHOD_GET);
    Http_SetPath(request, path.c_str());
    const std::string host(500, 'h');
    ASSERT_TRUE(Http_Serialise(request, host.c_str()));
    const std::string out(reinterpret_cast<const char*>(Buffer_Data(request->output)), Buffer_Unread(request->output));
    EXPECT_EQ(out.rfind("GET http://" + host + path + " HTTP/1.1\r\n", 0), 0u);
    Http_DestroyRequest(request);
}

TEST(HttpRequestTest, UnknownMethodsAndControlCharactersInPathsAreRefused) {
    HttpRequest* request = Http_CreateRequest(0);
    EXPECT_FALSE(Http_SetMethod(request, 1));
    EXPECT_FALSE(Http_SetMethod(request, 6));
    // A CR LF let through here would end the request line early and turn the rest of the path into
    // a header of its own.
    EXPECT_FALSE(Http_SetPath(request, "/a\r\nHost: elsewhere"));
    EXPECT_FALSE(Http_SetPath(request, "/a\tb"));
    Http_DestroyRequest(request);
}

TEST(HttpRequestTest, EncodingFlagsAnnounceTheBody) {
    HttpRequest* request = Http_CreateRequest(ADC_REQUEST_DEFLATE | ADC_REQUEST_RSA);
    // Both flags end up in one header, in the order deflate, then rsa1024.
    EXPECT_STREQ(Headers_Find(&request->headers, "Content-Encoding"), "deflate, rsa1024");
    Http_SetPath(request, "/x");
    Http_Serialise(request, "h");
    const std::string out(reinterpret_cast<const char*>(Buffer_Data(request->output)), Buffer_Unread(request->output));
    EXPECT_EQ(out.find("Content-Encoding"), std::string::npos);  // no body, no encoding
    Http_DestroyRequest(request);
}

// What a parser handed to its consumer.
struct Received {
    std::string body;
    int lastCalls = 0;
    // Static, because the parser takes a plain function and a context pointer, which here is the
    // Received itself. Final calls are counted rather than flagged, so that an end reported twice
    // is noticed.
    static void Consume(void* context, const u8* data, u32 length, bool last) {
        auto* self = static_cast<Received*>(context);
        self->body.append(reinterpret_cast<const char*>(data), length);
        if (last) ++self->lastCalls;
    }
};

// What is left of a parse once the parser is gone: the state it stopped in, the body bytes
// delivered up to then and the number of final calls.
struct ParseResult {
    u32 state;
    std::string body;
    int lastCalls;
};

// Feeds the response in pieces of split bytes (0: all at once).
ParseResult Parse(const std::string& response, size_t split, i32 maxPiece = -1) {
    Received received;
    // The parser keeps the address of received, which must therefore outlive it; both end inside
    // this function.
    HttpResponse* parser = Http_CreateResponse(Received::Consume, &received, maxPiece);
    // With split 0 the step is the whole response, so the loop runs once. An empty response gives
    // a step of 0, but the loop is then not entered.
    const size_t step = split ? split : response.size();
    for (size_t at = 0; at < response.size(); at += step) {
        // The last piece may be shorter: 40 bytes split by 7 give five pieces of 7 and one of 5.
        const size_t n = std::min(step, response.size() - at);
        // A refused piece ends the feeding but is not itself a failure. A chunked body is complete
        // after the line "0", so when fed byte by byte the closing CR LF is refused while the
        // state stays complete.
        if (!Http_Feed(parser, reinterpret_cast<const u8*>(response.data() + at), static_cast<u32>(n))) break;
    }
    ParseResult result{parser->state, received.body, received.lastCalls};
    Http_DestroyResponse(parser);
    return result;
}

TEST(HttpResponseTest, ResponsesParseTheSameWhateverTheSplit) {
    // The value alone fills the limit, so the name and line end push the head over it whatever the
    // constant is.
    const std::string bigHeader = "X-Big: " + std::string(ADC_MAX_HEADER_BLOCK, 'x') + "\r\n";
    // Boundary cases sit close to their limits. 4294967296 and hex 100000000 are both 2^32, one
    // more than 32 bits hold. A size line of 63 zeros and "5" has 64 characters and is accepted as
    // 5; with 70 zeros it has 71 and is refused.
    struct Case {
        const char* name;
        std::string response;
        // A truncated response is not an error: the parser stays in the header or body state,
        // waiting for more.
        u32 state;
        // The bytes delivered before the parser stopped, so a failed response can still have some:
        // "hello" is handed on before the missing CR LF after the chunk is noticed.
        std::string body;
    } cases[] = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", ADC_PARSE_COMPLETE, "hello"},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ADC_PARSE_COMPLETE, ""},
        {"header names in any case", "HTTP/1.0 200 OK\r\ncontent-length: 2\r\n\r\nhi", ADC_PARSE_COMPLETE, "hi"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", ADC_PARSE_COMPLETE,
         "hello"},
        {"chunks in hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n2\r\nab\r\n0\r\n",
         ADC_PARSE_COMPLETE, "0123456789ab"},
        {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhell", ADC_PARSE_BODY, "hell"},
        {"truncated head", "HTTP/1.1 200 OK\r\nContent-Len", ADC_PARSE_HEADER, ""},
        {"status 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"no length, no chunks", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody", ADC_PARSE_FAILED, ""},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"length beyond 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"chunk size beyond 32 bits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\n",
         ADC_PARSE_FAILED, ""},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello", ADC_PARSE_FAILED,
         ""},
        {"empty chunk line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"status code of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"no protocol", "200 OK\r\nContent-Length: 0\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"header line without colon", "HTTP/1.1 200 OK\r\nContent-Length 0\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"deflated body", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: 2\r\n\r\nxx",
         ADC_PARSE_FAILED, ""},
        {"oversize head", "HTTP/1.1 200 OK\r\n" + bigHeader + "Content-Length: 0\r\n\r\n", ADC_PARSE_FAILED, ""},
        {"chunk not ended by CR LF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXY0\r\n\r\n",
         ADC_PARSE_FAILED, "hello"},
        {"chunk size line too long", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(70, '0') + "5\r\nhello",
         ADC_PARSE_FAILED, ""},
        {"chunk size line of the longest length",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(63, '0') + "5\r\nhello\r\n0\r\n\r\n",
         ADC_PARSE_COMPLETE, "hello"},
    };
    for (const Case& c : cases) {
        // Whole, byte by byte so that each token is broken at every possible place, and in sevens
        // so that pieces straddle line ends and data.
        for (size_t split : {size_t(0), size_t(1), size_t(7)}) {
            const ParseResult result = Parse(c.response, split);
            EXPECT_EQ(result.state, c.state) << c.name << " split " << split;
            EXPECT_EQ(result.body, c.body) << c.name << " split " << split;
            // The consumer is told of the end exactly once on completion, and not at all when the
            // response fails or is truncated.
            EXPECT_EQ(result.lastCalls, c.state == ADC_PARSE_COMPLETE ? 1 : 0) << c.name << " split " << split;
        }
    }
}

TEST(HttpResponseTest, TheStatusLineBecomesPseudoHeaders) {
    Received received;
    HttpResponse* parser = Http_CreateResponse(Received::Consume, &received, -1);
    // The X-Tag value contains a colon itself; a header is split at its first one only.
    const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Tag: a: b\r\n\r\n";
    ASSERT_EQ(Http_Feed(parser, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size())), 1);
    EXPECT_STREQ(Headers_Find(&parser->headers, "HttpProtocolName"), "HTTP");
    EXPECT_STREQ(Headers_Find(&parser->headers, "HttpProtocolVersion"), "1.1");
    EXPECT_STREQ(Headers_Find(&parser->headers, "HttpStatusCode"), "200");
    EXPECT_STREQ(Headers_Find(&parser->headers, "HttpStatusCodePhrase"), "OK");
    EXPECT_STREQ(Headers_Find(&parser->headers, "X-Tag"), "a: b");
    // A finished response takes no more data.
    EXPECT_EQ(Http_Feed(parser, reinterpret_cast<const u8*>("x"), 1), 0);
    Http_DestroyResponse(parser);
}

TEST(HttpResponseTest, BodiesArriveInPiecesOfTheMaximumSize) {
    struct Pieces {
        int count = 0;
        static void Consume(void* context, const u8*, u32 length, bool last) {
            // The final call is left out of the count. Ten bytes in pieces of at most 4 arrive as
            // 4, 4 and 2, and a count of three shows that the end comes as a separate call after
            // the data.
            if (!last) {
                EXPECT_LE(length, 4u);
                ++static_cast<Pieces*>(context)->count;
            }
        }
    } pieces;
    HttpResponse* parser = Http_CreateResponse(Pieces::Consume, &pieces, 4);
    const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789";
    // Everything is fed at once, so the cutting is the parser's work and not a result of the
    // feeding.
    Http_Feed(parser, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()));
    EXPECT_EQ(pieces.count, 3);
    Http_DestroyResponse(parser);
}

// Takes the length from the buffer, since bodies hold zero bytes that would end a C string early.
std::string BodyText(const ByteBuffer* buffer) {
    return std::string(reinterpret_cast<const char*>(Buffer_Data(buffer)), Buffer_Unread(buffer));
}

TEST(BodyTest, NumbersAreBigEndianAndTextsCarryTheirLength) {
    // Created with 4 although 35 bytes follow, so the writes depend on the buffer growing.
    BodyWriter w{Buffer_Create(4), false};
    Body_String(&w, "p2");
    Body_U8(&w, 0xAB);
    Body_U16(&w, 0x0102);
    Body_U32(&w, 0x03040506);
    Body_U64(&w, 0x0708090A0B0C0D0Eull);
    const u8 blob[] = {0x0F, 0xA0};
    Body_Blob(&w, blob, 2);
    // The length in front of a hex blob counts digits, not bytes: two bytes are written as length
    // 4 and "0fa0", in lower case.
    Body_HexBlob(&w, blob, 2);
    EXPECT_FALSE(w.failed);
    // The explicit 35 is needed because the literal contains zeros. It is broken before "0fa0"
    // because "\4" followed directly by "0" would be read as the single octal escape "\40".
    EXPECT_EQ(BodyText(w.buffer), std::string("\0\0\0\2p2\xAB\1\2\3\4\5\6\7\x8\x9\xA\xB\xC\xD\xE\0\0\0\2\x0F\xA0\0\0\0\4"
                                              "0fa0",
                                              35));
    BodyReader r;
    Body_StartReading(&r, Buffer_Data(w.buffer), Buffer_Unread(w.buffer));
    u8 b;
    u16 s;
    u32 i;
    u64 l;
    ASSERT_TRUE(Body_ReadString(&r));
    EXPECT_STREQ(r.text, "p2");
    // Fields carry no type or name, so they must be read in the order and widths they were
    // written. The chain stops at the first read that fails.
    ASSERT_TRUE(Body_ReadU8(&r, &b) && Body_ReadU16(&r, &s) && Body_ReadU32(&r, &i) && Body_ReadU64(&r, &l));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(s, 0x0102);
    EXPECT_EQ(i, 0x03040506u);
    EXPECT_EQ(l, 0x0708090A0B0C0D0Eull);
    Buffer_Destroy(w.buffer);
}

TEST(BodyTest, ReadsPastTheEndAndLongStringsAreRefused) {
    // The length prefix is big-endian: bytes 1 and 1 make 0x0101, which is 257. Clearing the last
    // one below leaves 0x0100, which is 256.
    std::string body("\0\0\1\1", 4);
    body += std::string(257, 's');
    BodyReader r;
    Body_StartReading(&r, reinterpret_cast<const u8*>(body.data()), static_cast<u32>(body.size()));
    EXPECT_FALSE(Body_ReadString(&r));  // 257 characters
    body[3] = 0;                        // 256
    // The size passed leaves out the last character, so the string ends exactly where the data
    // does and the end check can hold.
    Body_StartReading(&r, reinterpret_cast<const u8*>(body.data()), 4 + 256);
    EXPECT_TRUE(Body_ReadString(&r));
    EXPECT_EQ(std::strlen(r.text), 256u);
    EXPECT_TRUE(Body_AtEnd(&r));
    u8 b;
    EXPECT_FALSE(Body_ReadU8(&r, &b));
    // The prefix promises 9 characters but 3 follow. The literal is split because "abc" would
    // otherwise be taken as further hex digits of the escape.
    const std::string shortText("\0\0\0\x09" "abc", 7);
    Body_StartReading(&r, reinterpret_cast<const u8*>(shortText.data()), 7);
    EXPECT_FALSE(Body_ReadString(&r));
    u64 l;
    // Fails wherever the refused string left the reader, as the whole body has 7 bytes and this
    // read needs 8.
    EXPECT_FALSE(Body_ReadU64(&r, &l));
}

TEST(BodyTest, SignaturesAreTheDigestOfBodyAndKey) {
    const char* key = "0123456789abcdef0123456789abcdef";
    BodyWriter w{Buffer_Create(64), false};
    Body_String(&w, "p2");
    Body_U32(&w, 7);
    // Copied before signing, since Body_Sign appends to the same buffer.
    const std::string unsigned_ = BodyText(w.buffer);
    Body_Sign(&w, key, 32);
    u8 digest[ADC_MD5_SIZE];
    const std::string keyed = unsigned_ + key;
    Md5_Digest(keyed.data(), static_cast<u32>(keyed.size()), digest);
    char hex[ADC_MD5_HEX_CAPACITY];
    Md5_Hex(digest, hex);
    // The signature is an ordinary string field, a length of 0x20 and 32 hex digits. The key goes
    // into the digest but not into the body.
    EXPECT_EQ(BodyText(w.buffer), unsigned_ + std::string("\0\0\0\x20", 4) + hex);

    // The check strips the last field, adds the key and compares.
    struct Case {
        const char* name;
        // Passed beside the body, which carries the right signature in every case. The "other
        // signature" case fails on this argument alone, so the check compares against it and not
        // against the field it strips.
        const char* signature;
        const char* key;
        bool good;
    } cases[] = {
        {"matching", hex, key, true},
        {"other key", hex, "ffffffffffffffffffffffffffffffff", false},
        {"other signature", "00000000000000000000000000000000", key, false},
        {"no key", hex, nullptr, false},
    };
    for (const Case& c : cases) {
        // The check alters the buffer it is given, so each case works on a fresh copy of the
        // signed body.
        ByteBuffer* copy = Buffer_Create(64);
        Buffer_Append(copy, Buffer_Data(w.buffer), Buffer_Unread(w.buffer));
        EXPECT_EQ(Body_CheckSignature(copy, c.signature, c.key, c.key ? 32 : 0), c.good) << c.name;
        Buffer_Destroy(copy);
    }
    // A body shorter than the signature field fails instead of underflowing.
    ByteBuffer* tiny = Buffer_Create(4);
    Buffer_Append(tiny, "ab", 2);
    EXPECT_FALSE(Body_CheckSignature(tiny, hex, key, 32));
    Buffer_Destroy(tiny);
    Buffer_Destroy(w.buffer);
}

TEST(BodyTest, AFailedWriterWritesNothingMore) {
    // Starts with the failed flag already set, as after an earlier failed write; both later writes
    // must then leave the buffer empty.
    BodyWriter w{Buffer_Create(4), true};
    Body_U32(&w, 1);
    Body_String(&w, "x");
    EXPECT_EQ(Buffer_Unread(w.buffer), 0u);
    Buffer_Destroy(w.buffer);
}

// A response the fuzz target found parsing differently when fed whole: a
// chunk's data ran on into text whose next "size line" was longer than any
// size line can be.
TEST(HttpResponseTest, AFuzzedResponseParsesTheSameWhateverTheSplit) {
    std::ifstream file("fixtures/fuzz/http_chunk_size_line.bin", std::ios::binary);
    // Stops here if the fixture is missing; otherwise an empty input would be cut and compared.
    ASSERT_TRUE(file.good());
    const std::string input((std::istreambuf_iterator<char>(file)), {});
    const std::string response = input.substr(2);  // the fuzz target's own two bytes of settings
    // The result of the single feed is the reference for the splits below.
    const ParseResult whole = Parse(response, 0);
    for (size_t split : {size_t(1), size_t(7), size_t(64)}) {
        const ParseResult piecewise = Parse(response, split);
        EXPECT_EQ(piecewise.state, whole.state) << split;
        EXPECT_EQ(piecewise.body, whole.body) << split;
    }
    // Agreement between the splits would also hold if all were wrong in the same way, so the
    // expected state is checked on its own.
    EXPECT_EQ(whole.state, ADC_PARSE_FAILED);
}

}  // namespace
