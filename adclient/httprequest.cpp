/*
 * Builds a request in steps and turns it into the bytes to send. Http_CreateRequest sets the fixed
 * headers and GET, the next calls fill in method, path and body, and Http_Serialise adds Host and
 * has WriteRequest fill the output buffer. Headers go out in the order they were added, with
 * Content-Length after them. The request owns its headers, path, body and output, which
 * Http_DestroyRequest frees. A path must be set before serialising.
 */
#include "adclient/httprequest.h"

#include <cstdio>
#include <cstring>

#include "adclient/alloc.h"

namespace {

// Appends one formatted line; the output grows as needed, so long hosts and
// paths are never cut.
bool AppendFormat(ByteBuffer* out, const char* format, const char* a, const char* b = "", const char* c = "") {
    // The first pass only measures, the second writes. A format may use up to three %s, and
    // snprintf ignores arguments left over.
    const int length = std::snprintf(nullptr, 0, format, a, b, c);
    if (length < 0) return false;
    auto* line = static_cast<char*>(Adc_Alloc(static_cast<size_t>(length) + 1));
    if (!line) return false;
    std::snprintf(line, static_cast<size_t>(length) + 1, format, a, b, c);
    const bool appended = Buffer_Append(out, line, static_cast<u32>(length));
    Adc_Free(line);
    return appended;
}

bool WriteRequest(HttpRequest* request, ByteBuffer* out) {
    // Host is read from the header list, so it must have been added before. No slash is put
    // between host and path; the path brings its own.
    const char* host = Headers_Find(&request->headers, "Host");
    if (!AppendFormat(out, "%s http://%s%s HTTP/1.1\r\n", request->method, host ? host : "", request->path)) return false;
    for (u32 i = 0; i < Headers_Count(&request->headers); ++i) {
        const HttpHeader* h = Headers_At(&request->headers, i);
        // Content-Encoding describes a body, so it is left out when there is none.
        if (!request->body && std::strcmp(h->name, "Content-Encoding") == 0) continue;
        if (!AppendFormat(out, "%s: %s\r\n", h->name, h->value)) return false;
    }
    if (request->body) {
        char length[16];
        std::snprintf(length, sizeof length, "%u", Buffer_Unread(request->body));
        if (!AppendFormat(out, "%s: %s\r\n", "Content-Length", length)) return false;
    }
    if (!Buffer_AppendText(out, "\r\n")) return false;
    if (request->body) {
        // For a body of 20 bytes Content-Length says 20, while 22 bytes follow the empty line.
        if (!Buffer_Append(out, Buffer_Data(request->body), Buffer_Unread(request->body))) return false;
        if (!Buffer_AppendText(out, "\r\n")) return false;
    }
    return true;
}

}  // namespace

HttpRequest* Http_CreateRequest(u32 flags) {
    auto* request = static_cast<HttpRequest*>(Adc_Calloc(1, sizeof(HttpRequest)));
    if (!request) return nullptr;
    request->flags = flags;
    request->method = "GET";
    bool ok = Headers_Add(&request->headers, "User-Agent", "Adclient/1.0") &&
              Headers_Add(&request->headers, "Accept-Encoding", "deflate");
    if (ok && (flags & ADC_REQUEST_DEFLATE)) ok = Headers_Add(&request->headers, "Content-Encoding", "deflate");
    // With both flags the encodings share one header, "deflate, rsa1024". The flags only announce
    // them; the body is not encoded here.
    if (ok && (flags & ADC_REQUEST_RSA)) {
        ok = Headers_Find(&request->headers, "Content-Encoding")
                 ? Headers_AppendToValue(&request->headers, "Content-Encoding", ", ", "rsa1024")
                 : Headers_Add(&request->headers, "Content-Encoding", "rsa1024");
    }
    if (!ok) {
        Http_DestroyRequest(request);
        return nullptr;
    }
    return request;
}

void Http_DestroyRequest(HttpRequest* request) {
    if (!request) return;
    Headers_Clear(&request->headers);
    Adc_Free(request->path);
    Buffer_Destroy(request->body);
    Buffer_Destroy(request->output);
    Adc_Free(request);
}

bool Http_SetMethod(HttpRequest* request, u32 methodCode) {
    static const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE"};
    // The codes start at 2, so POST, 3, becomes index 1. The check comes first because a smaller
    // code would wrap in the unsigned subtraction.
    if (methodCode < ADC_METHOD_GET || methodCode > ADC_METHOD_DELETE) return false;
    request->method = kMethods[methodCode - ADC_METHOD_GET];
    return true;
}

bool Http_SetPath(HttpRequest* request, const char* path) {
    if (!path) return false;
    size_t length = 0;
    // Checks and measures before anything is allocated: "/a b" counts 1 + 1 + 3 + 1 = 6 and
    // becomes "/a%20b". The unsigned type lets bytes from 0x80 up pass instead of comparing as
    // negative.
    for (const char* p = path; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) return false;
        length += c == ' ' ? 3 : 1;
    }
    auto* escaped = static_cast<char*>(Adc_Alloc(length + 1));
    if (!escaped) return false;
    char* out = escaped;
    for (const char* p = path; *p; ++p) {
        // The size of 4 includes a terminator, which the next character or the final one
        // overwrites.
        if (*p == ' ') out += std::snprintf(out, 4, "%%%x", ' ');
        else *out++ = *p;
    }
    *out = '\0';
    // The former path goes only when its replacement is ready, so a refused path changes nothing.
    Adc_Free(request->path);
    request->path = escaped;
    return true;
}

bool Http_AttachBody(HttpRequest* request, const u8* body, u32 length) {
    // Each call adds both headers again, so a request takes one body. After a failure they may
    // already be in the list, and the caller should drop the request, as CCommJob::BuildRequest
    // does.
    if (!Headers_Add(&request->headers, "Proxy-Connection", "Keep-Alive") ||
        !Headers_Add(&request->headers, "Content-Type", "application/x-adclient"))
        return false;
    ByteBuffer* copy = Buffer_Create(length);
    if (!copy || !Buffer_Append(copy, body, length)) {
        Buffer_Destroy(copy);
        return false;
    }
    Buffer_Destroy(request->body);
    request->body = copy;
    return true;
}

bool Http_Serialise(HttpRequest* request, const char* host) {
    // Meant for one call per request, as each adds another Host entry.
    if (!request->path || !Headers_Add(&request->headers, "Host", host ? host : "")) return false;
    Buffer_Destroy(request->output);
    request->output = Buffer_Create((request->body ? Buffer_Unread(request->body) : 0) + 256);
    if (!request->output) return false;
    if (!WriteRequest(request, request->output)) {
        // Half a request must not be left in the output for sending.
        Buffer_Clear(request->output);
        return false;
    }
    return true;
}
