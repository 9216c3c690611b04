/*
 * Serves HTTP answers to local clients from one background thread. Start opens the listener and a
 * wake pipe and launches Run, which polls both along with the open connections. A connection goes
 * through ReadFrom until its request is complete and the handler has given a reply, then through
 * WriteTo until the answer is out, and then waits for the client to close. The mutex guards the
 * request list and the answer count, which callers read from other threads; the connections belong
 * to Run alone.
 */
#include "tools/adserver/loopserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <strings.h>

namespace {

// Limit on the bytes buffered for a connection at one time, 1048576; past it ReadFrom gives up and
// the connection is closed.
constexpr size_t kMaxRequest = 1 << 20;

// Fills a request from a complete head; false when it is malformed.
bool ParseHead(const std::string& head, ServerRequest& request) {
    // The caller passes the head with the CRLF of its last line but without the blank line, so a
    // line end is found even when there are no headers.
    size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    // The URI lies between the first and the last space: in "GET /a HTTP/1.1" they are at 3 and 6,
    // which gives "/a". A line with fewer than two spaces is refused.
    const size_t a = line.find(' '), b = line.rfind(' ');
    if (a == std::string::npos || b == a) return false;
    request.method = line.substr(0, a);
    request.uri = line.substr(a + 1, b - a - 1);
    request.path = request.uri;
    if (request.path.rfind("http://", 0) == 0) {
        const size_t slash = request.path.find('/', 7);
        request.path = slash == std::string::npos ? "/" : request.path.substr(slash);
    }
    for (size_t start = lineEnd + 2; start < head.size();) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos) end = head.size();
        const std::string header = head.substr(start, end - start);
        const size_t colon = header.find(": ");
        if (colon != std::string::npos) request.headers.emplace_back(header.substr(0, colon), header.substr(colon + 2));
        start = end + 2;
    }
    return true;
}

}  // namespace

// Header names match without regard to case, and the first match wins when a header is repeated.
std::string ServerRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

std::string Http_Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A body of 10 bytes with chunkSize 4 goes out as chunks of 4, 4 and 2, each led by its size in
// hex, then the zero chunk that ends the answer. chunkSize must be above zero, because the loop
// advances by it.
std::string Http_OkChunked(const std::string& body, size_t chunkSize) {
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string chunk = body.substr(at, chunkSize);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        out += size + chunk + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::string Http_Status(int code, const char* phrase) {
    return "HTTP/1.1 " + std::to_string(code) + " " + phrase + "\r\nContent-Length: 0\r\n\r\n";
}

struct LoopbackServer::Connection {
    int fd = -1;
    std::string in;
    ServerRequest request;
    bool headDone = false;
    size_t bodyLength = 0;
    bool answering = false;
    ServerReply reply;
    size_t sent = 0;
    bool finished = false;  // answered and shut for writing; waits for the client to close
};

LoopbackServer::LoopbackServer(Handler handler, double wallBound) : handler_(std::move(handler)), wallBound_(wallBound) {}

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start(u16 port) {
    if (listener_ >= 0) return false;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return false;
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        Stop();
        return false;
    }
    // With port 0 the system picks the port, so the number is read back from the bound socket.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The byte wakes Run's poll, and the join comes before the closes so that the thread never polls a
// closed descriptor. Setting the descriptors to -1 lets Start run again.
void LoopbackServer::Stop() {
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] ssize_t written = write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

std::vector<ServerRequest> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t LoopbackServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// The count is the total since the object was made, so waiting for one more answer means asking
// for the old total plus one.
bool LoopbackServer::WaitForAnswers(size_t count, double seconds) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return answered_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return answers_ >= count; });
}

// Reads what is there; false when the connection is to be closed.
bool LoopbackServer::ReadFrom(Connection& c) {
    char buffer[4096];
    const ssize_t count = read(c.fd, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (count > 0) c.in.append(buffer, static_cast<size_t>(count));
    if (c.in.size() > kMaxRequest) return false;
    // Reading goes on after the request is complete because a read of zero bytes is how the
    // client's close is noticed.
    if (c.answering) {
        c.in.clear();  // the extra CRLF after a body, or nothing
        return true;
    }
    if (!c.headDone) {
        const size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) return true;
        if (!ParseHead(c.in.substr(0, end + 2), c.request)) return false;
        c.headDone = true;
        // Where the text holds no number strtoul gives 0, and the request is answered as soon as
        // its head is in.
        c.bodyLength = static_cast<size_t>(std::strtoul(c.request.Header("Content-Length").c_str(), nullptr, 10));
        c.request.raw = c.in.substr(0, end + 4);
        c.in.erase(0, end + 4);
    }
    if (c.in.size() < c.bodyLength) return true;
    c.request.body = c.in.substr(0, c.bodyLength);
    c.request.raw += c.in;
    c.in.clear();
    // The handler runs on the server thread and outside the lock, so it may call Requests, which
    // does not yet list this request. The request is recorded before the first byte of the answer
    // goes out.
    c.reply = handler_(c.request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(c.request);
    }
    c.answering = true;
    if (c.reply.bytePerWrite) {
        int yes = 1;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    return true;
}

// Writes the next part of the answer; false when it is all written.
bool LoopbackServer::WriteTo(Connection& c) {
    const size_t left = c.reply.bytes.size() - c.sent;
    const size_t part = c.reply.bytePerWrite && left ? 1 : left;
    if (part) {
        const ssize_t written = send(c.fd, c.reply.bytes.data() + c.sent, part, MSG_NOSIGNAL);
        // A full socket buffer or an interrupted call is tried again at the next poll; other
        // errors end the answer here.
        if (written < 0) return errno == EAGAIN || errno == EINTR;
        c.sent += static_cast<size_t>(written);
    }
    return c.sent < c.reply.bytes.size();
}

void LoopbackServer::Run() {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Connection> connections;
    for (;;) {
        if (wallBound_ > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > wallBound_)
            break;
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Connection& c : connections) {
            short events = POLLIN;
            // Write readiness is asked for only while bytes are due; an idle socket is nearly
            // always writable and would keep poll from ever sleeping.
            if (c.answering && !c.reply.silent && !c.finished) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        // The 100 ms limit lets the wall bound be checked even when nothing happens.
        if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        const size_t polled = connections.size();
        if (fds[1].revents & POLLIN) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                connections.emplace_back();
                connections.back().fd = fd;
            }
        }
        // Connection i was polled in slot 2 + i. One accepted in this round has no slot yet and
        // waits for the next. Going backwards, an erase moves only connections that were already
        // handled.
        for (size_t i = polled; i-- > 0;) {
            Connection& c = connections[i];
            const short revents = fds[2 + i].revents;
            bool keep = true;
            if (revents & (POLLIN | POLLHUP | POLLERR)) keep = ReadFrom(c);
            if (keep && c.answering && !c.reply.silent && !c.finished && (revents & POLLOUT) && !WriteTo(c)) {
                // Closing at once could reset the connection before the
                // client has read the answer: shut the writing side and
                // wait for the client to close.
                shutdown(c.fd, SHUT_WR);
                c.finished = true;
                std::lock_guard<std::mutex> lock(mutex_);
                ++answers_;
                answered_.notify_all();
            }
            if (!keep) {
                close(c.fd);
                connections.erase(connections.begin() + static_cast<long>(i));
            }
        }
    }
    for (Connection& c : connections) close(c.fd);
}
