#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with one thread and a poll loop: it
// reads each request (head, then Content-Length bytes of body, tolerating
// the client's extra CRLF), records it, answers with what its handler gives
// and closes the connection. It serves the ad client's tests and the ad
// server tool.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/types.h"

struct ServerRequest {
    std::string raw;  // the bytes as received
    std::string method;
    std::string uri;  // as in the request line
    std::string path;  // the URI without "http://host"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(const std::string& name) const;
};

struct ServerReply {
    std::string bytes;          // the whole answer, status line included
    bool bytePerWrite = false;  // one byte per write, with TCP_NODELAY
    bool silent = false;        // keep the connection open, never answer
};

// Status line and Content-Length around a body.
std::string Http_Ok(const std::string& body);
// The same body in chunks of at most chunkSize bytes.
std::string Http_OkChunked(const std::string& body, size_t chunkSize);
std::string Http_Status(int code, const char* phrase);

class LoopbackServer {
public:
    using Handler = std::function<ServerReply(const ServerRequest&)>;

    // wallBound: seconds after which the server stops on its own (0: never).
    explicit LoopbackServer(Handler handler, double wallBound = 10.0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port); the server accepts
    // connections as soon as this returns true.
    bool Start(u16 port = 0);
    void Stop();
    u16 Port() const { return port_; }

    std::vector<ServerRequest> Requests() const;
    size_t RequestCount() const;
    // Waits (at most seconds of wall time) until count requests were
    // answered; false when the time ran out.
    bool WaitForAnswers(size_t count, double seconds) const;

private:
    struct Connection;
    void Run();
    bool ReadFrom(Connection& c);
    bool WriteTo(Connection& c);

    Handler handler_;
    double wallBound_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    u16 port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::vector<ServerRequest> requests_;
    size_t answers_ = 0;
};
