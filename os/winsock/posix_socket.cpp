/*
 * Runs TCP socket calls on the host and folds each outcome into one int: a value of zero or more,
 * or a negated Winsock code. The system calls' results pass through Result, which reads errno, so
 * no other call may come between a failure and it. The caller holds the descriptor from creation
 * until it is closed; nothing is kept here.
 */
#include "os/winsock/posix_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Winsock's codes for the host's errno values. A failed connect must never
// become WSAEINVAL, which callers take as "still connecting".
int WsaError(int error) {
    switch (error) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE:
    case ENFILE: return 10024;
    case EAGAIN: return 10035;  // EWOULDBLOCK
    // A non-blocking connect that has started reports would-block to Winsock callers, not 10036.
    case EINPROGRESS: return 10035;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET:
    case EPIPE: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    default: return 10050;  // WSAENETDOWN: a failure, never a wait
    }
}

// A refused connection comes back as -10061, while a received 0, the end of the stream, passes
// through unchanged.
int Result(int value) { return value >= 0 ? value : -WsaError(errno); }

}  // namespace

int Posix_TcpSocket() { return Result(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)); }

int Posix_SetNonBlocking(int fd) {
    // F_SETFL replaces the whole flag set, so the current flags are read first and kept.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return Result(-1);
    return Result(fcntl(fd, F_SETFL, flags | O_NONBLOCK));
}

int Posix_Connect(int fd, u32 address, u16 port) {
    sockaddr_in target;
    std::memset(&target, 0, sizeof target);
    target.sin_family = AF_INET;
    // Port and address arrive in network order, so swapping them here would reverse them.
    target.sin_port = port;
    target.sin_addr.s_addr = address;
    return Result(::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target));
}

int Posix_Send(int fd, const void* data, int length) {
    // A peer that has gone must give an error, not SIGPIPE.
    return Result(static_cast<int>(::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL)));
}

int Posix_Recv(int fd, void* buffer, int length) {
    return Result(static_cast<int>(::recv(fd, buffer, static_cast<size_t>(length), 0)));
}

int Posix_Close(int fd) { return Result(::close(fd)); }
