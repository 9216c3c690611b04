/*
 * Plays an ad service over a loopback HTTP server, building each reply from the zone data given to
 * the constructor. Answer picks a handler by request path and applies the fault set for that path,
 * if there is one. OpenSession decrypts the session key that signs its own reply and the later
 * EnterZone reply, and that checks later signed requests, so a client must open a session first.
 * The mutex guards the faults and the recorded results.
 */
#include "tools/adserver/adserver.h"

#include <cstring>

#include "adclient/body.h"
#include "adclient/md5.h"
#include "tools/adserver/adkey.h"

namespace {

void PutU8(std::string& out, u8 value) { out += static_cast<char>(value); }
// Writes the lowest `bytes` bytes, highest first: 258 in 4 bytes becomes 00 00 01 02. Higher bits
// of the value are dropped.
void PutBigEndian(std::string& out, u64 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
}
void PutString(std::string& out, const std::string& text) {
    PutBigEndian(out, text.size(), 4);
    out += text;
}

std::string Md5Hex(const std::string& data) {
    u8 digest[ADC_MD5_SIZE];
    Md5_Digest(data.data(), static_cast<u32>(data.size()), digest);
    char hex[ADC_MD5_HEX_CAPACITY];
    Md5_Hex(digest, hex);
    return hex;
}

const u8* Bytes(const std::string& text) { return reinterpret_cast<const u8*>(text.data()); }

// The signature field that ends a body (32 hexadecimal digits): its text
// and where the field starts.
bool LastString(const std::string& body, std::string* text, size_t* start) {
    // 36 is the 4-byte length prefix plus the 32 digits. Only the length is checked, not that the
    // characters are hexadecimal.
    if (body.size() < 36) return false;
    BodyReader r;
    Body_StartReading(&r, Bytes(body) + body.size() - 36, 36);
    if (!Body_ReadString(&r) || std::strlen(r.text) != 32) return false;
    *text = r.text;
    *start = body.size() - 36;
    return true;
}

}  // namespace

// The callback keeps `this`, so the object must stay at its address for as long as the server can
// call it.
AdServer::AdServer(AdServerZone zone, std::string privateKey, double wallBound)
    : zone_(std::move(zone)), privateKey_(std::move(privateKey)),
      server_(std::make_unique<LoopbackServer>([this](const ServerRequest& r) { return Answer(r); }, wallBound)) {}

bool AdServer::Start(u16 port) { return server_->Start(port); }
void AdServer::Stop() { server_->Stop(); }
u16 AdServer::Port() const { return server_->Port(); }

// Replaces any earlier fault for the path. Answer does not use it up, so it applies to each later
// request there.
void AdServer::SetFault(const std::string& path, const AdServerFault& fault) {
    std::lock_guard<std::mutex> guard(mutex_);
    faults_[path] = fault;
}

std::vector<ServerRequest> AdServer::Requests() const { return server_->Requests(); }

std::vector<std::string> AdServer::Paths() const {
    std::vector<std::string> paths;
    for (const ServerRequest& r : server_->Requests()) paths.push_back(r.path);
    return paths;
}

// Returns a copy made under the lock, so the caller can walk it while more requests arrive.
std::vector<AdServerImpression> AdServer::Impressions() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return impressions_;
}

std::string AdServer::SessionKey() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return sessionKey_;
}

std::vector<std::string> AdServer::SignatureErrors() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return signatureErrors_;
}

bool AdServer::WaitForAnswers(size_t count, double seconds) const { return server_->WaitForAnswers(count, seconds); }

// The signature is the MD5 of the body followed by the key. The bad variant hashes 32 'x'
// characters instead of the key, giving a well-formed signature that does not match.
std::string AdServer::Sign(const std::string& body, bool bad) const {
    return Md5Hex(body + (bad ? std::string(32, 'x') : sessionKey_));
}

// Hashes what precedes the signature's length prefix, plus the key. A mismatch is only recorded by
// path: the handlers ignore the result and still reply. The key is a parameter so that OpenSession
// can pass the one it has just decrypted.
bool AdServer::CheckSignature(const ServerRequest& request, const std::string& key) {
    std::string signature;
    size_t start;
    const bool good = LastString(request.body, &signature, &start) &&
                      Md5Hex(request.body.substr(0, start) + key) == signature;
    if (!good) {
        std::lock_guard<std::mutex> guard(mutex_);
        signatureErrors_.push_back(request.path);
    }
    return good;
}

std::string AdServer::Locate() const {
    std::string body;
    for (const std::string& host : zone_.hosts) PutString(body, host);
    return body;
}

std::string AdServer::OpenSession(const ServerRequest& request, const AdServerFault& fault) {
    BodyReader r;
    Body_StartReading(&r, Bytes(request.body), static_cast<u32>(request.body.size()));
    u32 sessionId, gamerId, blobLength;
    std::string key;
    // The reads run in order and stop at the first failure, so the blob length is compared with
    // the bytes left only once it has been read. If any step fails, the key stays empty.
    if (Body_ReadString(&r) && Body_ReadString(&r) && Body_ReadU32(&r, &sessionId) && Body_ReadU32(&r, &gamerId) &&
        Body_ReadU32(&r, &blobLength) && static_cast<size_t>(r.end - r.cursor) >= blobLength) {
        key = AdKey_Decrypt(privateKey_, std::string(reinterpret_cast<const char*>(r.cursor), blobLength));
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Must be stored before the reply is built, since Sign reads it. An empty key also
        // replaces that of an earlier session.
        sessionKey_ = key;
    }
    CheckSignature(request, key);
    std::string body;
    PutBigEndian(body, zone_.sessionId, 4);
    PutBigEndian(body, zone_.gamerId, 4);
    PutBigEndian(body, zone_.serverTime, 8);
    // Sign returns before PutString appends anything, so the signature covers just the 16 bytes
    // above.
    PutString(body, Sign(body, fault.badSignature));
    return body;
}

std::string AdServer::EnterZone(const ServerRequest& request, const AdServerFault& fault) {
    CheckSignature(request, SessionKey());
    std::string body;
    PutU8(body, 4);
    PutBigEndian(body, zone_.referenceId, 4);
    PutString(body, zone_.name);
    PutBigEndian(body, zone_.elements.size(), 2);
    // The zone record ends with its element references; the full element records follow, each
    // listing its crex references, and then the crex records.
    for (const AdServerElement& e : zone_.elements) PutBigEndian(body, e.referenceId, 4);
    for (const AdServerElement& e : zone_.elements) {
        PutU8(body, 3);
        PutBigEndian(body, e.referenceId, 4);
        PutString(body, e.name);
        PutBigEndian(body, e.crexReferences.size(), 2);
        for (u32 reference : e.crexReferences) PutBigEndian(body, reference, 4);
    }
    for (const AdServerCrex& c : zone_.crexes) {
        PutU8(body, 1);
        PutBigEndian(body, c.referenceId, 4);
        PutString(body, std::to_string(c.referenceId));
        PutBigEndian(body, c.mediaType, 2);
        // Size and MD5 come from the stored media, so a client can check the later download
        // against them.
        PutBigEndian(body, c.media.size(), 4);
        PutString(body, Md5Hex(c.media));
        PutString(body, c.path);
        PutBigEndian(body, c.crexId, 4);
        PutBigEndian(body, c.minSize, 2);
        PutBigEndian(body, c.rotationMs, 2);
        PutU8(body, c.minAngleDegrees);
    }
    // Written before the signature, so the body is still correctly signed and only the tag is
    // unfamiliar.
    if (fault.unknownTag) {
        PutU8(body, 9);
        PutBigEndian(body, 99, 4);
        PutString(body, "unknown");
    }
    if (fault.truncatedName) {
        PutU8(body, 3);
        PutBigEndian(body, 98, 4);
        PutBigEndian(body, 200, 4);  // a name of 200 characters that is not there
        body += "cut";
        return body;
    }
    // The tag byte goes in before Sign runs, so it is part of the signed bytes.
    PutU8(body, 5);
    PutString(body, Sign(body, fault.badSignature));
    return body;
}

void AdServer::ReadImpressions(const std::string& body) {
    BodyReader r;
    Body_StartReading(&r, Bytes(body), static_cast<u32>(body.size()));
    u32 sessionId, gamerId;
    u64 time;
    u16 count;
    if (!Body_ReadString(&r) || !Body_ReadU32(&r, &sessionId) || !Body_ReadU32(&r, &gamerId) ||
        !Body_ReadU64(&r, &time) || !Body_ReadU16(&r, &count))
        return;
    // Records are stored one at a time: if the count says 3 but the body ends within the third,
    // the first two remain.
    std::lock_guard<std::mutex> guard(mutex_);
    for (u16 i = 0; i < count; ++i) {
        AdServerImpression m{};
        u8 marker;
        if (!Body_ReadU8(&r, &marker) || !Body_ReadU64(&r, &m.time) || !Body_ReadU32(&r, &m.crexId) ||
            !Body_ReadU32(&r, &m.elementReference) || !Body_ReadU32(&r, &m.duration) || !Body_ReadU32(&r, &m.size) ||
            !Body_ReadString(&r))
            return;
        m.marker = static_cast<char>(marker);
        m.angle = r.text;
        impressions_.push_back(m);
    }
}

ServerReply AdServer::Answer(const ServerRequest& request) {
    AdServerFault fault;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The fault is copied and the lock released here because the handlers lock the same
        // non-recursive mutex themselves.
        if (auto found = faults_.find(request.path); found != faults_.end()) fault = found->second;
    }
    ServerReply reply;
    reply.bytePerWrite = fault.bytePerWrite;
    reply.silent = fault.silent;
    // Returns before any handler runs, so a failed openSession leaves the previous session key in
    // place.
    if (fault.status != 200) {
        reply.bytes = Http_Status(fault.status, "Not Found");
        return reply;
    }
    std::string body;
    if (request.path == "/adsrv/locateService") {
        body = Locate();
        // The prefix 00 00 01 01 is 257, matching the characters that follow, so the string is
        // long but consistent.
        if (fault.longString) body = std::string("\0\0\1\1", 4) + std::string(257, 'h');
    } else if (request.path == "/adsrv/openSession") {
        body = OpenSession(request, fault);
    } else if (request.path == "/adsrv/enterZone") {
        body = EnterZone(request, fault);
    } else if (request.path == "/impsrv/impressionUpdate") {
        ReadImpressions(request.body);
    } else if (request.path == "/adsrv/closeSession") {
        CheckSignature(request, SessionKey());
    } else {
        bool found = false;
        for (const AdServerCrex& c : zone_.crexes) {
            if (c.path == request.path && request.method == "GET") {
                // The extra byte makes both size and MD5 differ from what EnterZone announced.
                body = fault.corruptMedia ? c.media + "!" : c.media;
                found = true;
            }
        }
        if (!found) {
            reply.bytes = Http_Status(404, "Not Found");
            return reply;
        }
    }
    // Adds 1 MiB of zero bytes after any signature, before the framing below is chosen.
    if (fault.oversized) body += std::string(1u << 20, '\0');
    // The framing faults exclude one another; if several are set, the first in this order wins.
    if (fault.noLength) reply.bytes = "HTTP/1.1 200 OK\r\nServer: adserver\r\n\r\n" + body;
    else if (fault.badLength) reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n" + body;
    else if (fault.chunked) reply.bytes = Http_OkChunked(body, 7);
    else reply.bytes = Http_Ok(body);
    return reply;
}
