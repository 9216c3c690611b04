#pragma once
// An HTTP/1.1 request as the client sends it: absolute URI, its headers in
// a fixed order, the body followed by a CRLF that Content-Length does not
// count.
#include "adclient/bytebuffer.h"
#include "adclient/headerlist.h"

// Request flags.
enum : u32 {
    ADC_REQUEST_RSA = 0x1,      // the body is announced as "rsa1024"
    ADC_REQUEST_DEFLATE = 0x2,  // the body is announced as deflate-encoded
};

// Method codes.
enum : u32 {
    ADC_METHOD_GET = 2,
    ADC_METHOD_POST = 3,
    ADC_METHOD_PUT = 4,
    ADC_METHOD_DELETE = 5,
};

struct HttpRequest {
    HttpHeaderList headers;
    const char* method;
    char* path;
    ByteBuffer* body;
    ByteBuffer* output;
    u32 flags;
};

// A request with the headers every request carries; null without memory.
HttpRequest* Http_CreateRequest(u32 flags);
void Http_DestroyRequest(HttpRequest* request);
// False for an unknown method code.
bool Http_SetMethod(HttpRequest* request, u32 methodCode);
// Blanks are written as %20; a path with other control or blank-like
// characters (which would split the request line) is refused.
bool Http_SetPath(HttpRequest* request, const char* path);
// Announces and copies the body.
bool Http_AttachBody(HttpRequest* request, const u8* body, u32 length);
// Adds the Host header and writes the request into its output buffer.
bool Http_Serialise(HttpRequest* request, const char* host);
