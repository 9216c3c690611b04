#pragma once
// The loopback test ad server: it answers the ad client's locate, open
// session, enter zone, media, impression and close session requests from
// one zone held in memory, checks the client's signatures with the session
// key it decrypts, signs its own answers, and keeps what it was sent. Tests
// ask it for faults path by path.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/adserver/loopserver.h"

struct AdServerCrex {
    u32 referenceId;
    u32 crexId;  // as reported in impressions
    std::string media;
    std::string path;
    u16 mediaType = 1;
    u16 minSize = 100;
    u16 rotationMs = 15000;
    u8 minAngleDegrees = 50;
};

struct AdServerElement {
    u32 referenceId;
    std::string name;
    std::vector<u32> crexReferences;
};

struct AdServerZone {
    std::string name = "SampleZone";
    u32 referenceId = 1;
    std::vector<AdServerElement> elements;
    std::vector<AdServerCrex> crexes;
    // The three hosts the locator names (zone, impressions, media).
    std::string hosts[3] = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};
    u32 sessionId = 4242;
    u32 gamerId = 77;
    u64 serverTime = 1000000;
};

// What can go wrong with the answer to one path.
struct AdServerFault {
    int status = 200;
    bool chunked = false;
    bool bytePerWrite = false;
    bool noLength = false;         // neither Content-Length nor chunks
    bool badLength = false;        // a Content-Length that is not a number
    bool silent = false;           // never answer
    bool badSignature = false;     // signed with another key
    bool unknownTag = false;       // an enter-zone record of tag 9
    bool truncatedName = false;    // an enter-zone record cut inside its name
    bool longString = false;       // a located host of 257 characters
    bool corruptMedia = false;     // media that does not match its digest
    bool oversized = false;        // a good reply followed by a megabyte of padding
};

// One impression record as uploaded.
struct AdServerImpression {
    char marker;  // 'i' valid, 'v' not
    u64 time;
    u32 crexId;
    u32 elementReference;
    u32 duration;
    u32 size;
    std::string angle;
};

class AdServer {
public:
    // privateKey: the cipher library's DER export (see adkey.h).
    AdServer(AdServerZone zone, std::string privateKey, double wallBound = 10.0);
    bool Start(u16 port = 0);
    void Stop();
    u16 Port() const;

    void SetFault(const std::string& path, const AdServerFault& fault);
    std::vector<ServerRequest> Requests() const;
    std::vector<std::string> Paths() const;
    std::vector<AdServerImpression> Impressions() const;
    // The session key learnt from the open-session request.
    std::string SessionKey() const;
    // Requests whose signature did not hold, by path.
    std::vector<std::string> SignatureErrors() const;
    bool WaitForAnswers(size_t count, double seconds) const;

    // The answer to one request (the loop server's handler).
    ServerReply Answer(const ServerRequest& request);

private:
    std::string Locate() const;
    std::string OpenSession(const ServerRequest& request, const AdServerFault& fault);
    std::string EnterZone(const ServerRequest& request, const AdServerFault& fault);
    bool CheckSignature(const ServerRequest& request, const std::string& key);
    void ReadImpressions(const std::string& body);
    std::string Sign(const std::string& body, bool bad) const;

    AdServerZone zone_;
    std::string privateKey_;
    std::unique_ptr<LoopbackServer> server_;
    mutable std::mutex mutex_;
    std::map<std::string, AdServerFault> faults_;
    std::vector<AdServerImpression> impressions_;
    std::vector<std::string> signatureErrors_;
    std::string sessionKey_;
};
