/*
 * Offers Winsock-style calls for IPv4 TCP on top of the POSIX helpers. A socket call checks its
 * arguments, narrows the handle to an int descriptor and turns a helper's negated code into a
 * stored per-thread error plus a failure value. The startup count stands apart: the socket calls
 * do not consult it. Name lookup and inet_addr share one dotted-quad parser, and connect tests the
 * destination itself, wherever the address came from.
 */
#include "os/winsock/winsock.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/format.h"
#include "os/winsock/posix_socket.h"

namespace {

std::atomic<int> startups{0};
thread_local int lastError = 0;

// Success leaves the stored code alone, so it means something only after a call has failed.
int Fail(int code) {
    lastError = code;
    return SOCKET_ERROR;
}

// A POSIX helper's result: the value, or SOCKET_ERROR with the error kept.
int Check(int result) { return result >= 0 ? result : Fail(-result); }

// The upper bound keeps the later cast to int from giving a negative descriptor.
bool ValidSocket(SOCKET s) { return s != INVALID_SOCKET && s <= 0x7FFFFFFF; }

bool ParseDottedQuad(const char* text, ULONG* address) {
    unsigned parts[4];
    char tail;
    if (std::sscanf(text, "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return false;
    for (char c : std::string_view(text))
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    u32 value = 0;
    for (unsigned part : parts) {
        if (part > 255) return false;
        value = (value << 8) | part;
    }
    *address = htonl(value);
    return true;
}

}  // namespace

int WSAStartup(WORD version, LPWSADATA data) {
    if (!data) return WSAEFAULT;
    if ((version & 0xFF) < 2) return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    data->wVersion = MAKEWORD(2, 2);
    data->wHighVersion = MAKEWORD(2, 2);
    Fmt_Copy(data->szDescription, "POSIX sockets, loopback only");
    Fmt_Copy(data->szSystemStatus, "Running");
    ++startups;
    return 0;
}

int WSACleanup() {
    int count = startups.load();
    // A failed exchange reloads count, so concurrent cleanups cannot take the total below zero.
    // After a successful one, count still holds the value before the decrement, so the last
    // cleanup sees 1 and returns 0.
    while (count > 0 && !startups.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? 0 : Fail(WSANOTINITIALISED);
}

int WSAGetLastError() { return lastError; }

SOCKET socket(int family, int type, int protocol) {
    if (family != AF_INET || type != SOCK_STREAM || (protocol != IPPROTO_TCP && protocol != 0)) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    int fd = Posix_TcpSocket();
    if (fd < 0) {
        Fail(-fd);
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int ioctlsocket(SOCKET s, long command, ULONG* argument) {
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    // The cast drops any sign extension of command, which would otherwise never equal FIONBIO. A
    // zero argument, asking for blocking mode, is refused.
    if (static_cast<ULONG>(command) != FIONBIO || !argument || *argument == 0) return Fail(WSAEINVAL);
    return Check(Posix_SetNonBlocking(static_cast<int>(s))) < 0 ? SOCKET_ERROR : 0;
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!name || nameLength < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    sockaddr_in target;
    // The loopback test and the connection both use this one copy.
    std::memcpy(&target, name, sizeof target);
    if (target.sin_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    if (!Ws_IsLoopback(target.sin_addr.s_addr)) {
        std::fprintf(stderr, "winsock: refused to contact an address outside 127.0.0.0/8\n");
        return Fail(WSAEACCES);
    }
    return Check(Posix_Connect(static_cast<int>(s), target.sin_addr.s_addr, target.sin_port)) < 0 ? SOCKET_ERROR : 0;
}

int send(SOCKET s, const char* data, int length, int) {
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!data || length < 0) return Fail(WSAEFAULT);
    return Check(Posix_Send(static_cast<int>(s), data, length));
}

int recv(SOCKET s, char* buffer, int length, int) {
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!buffer || length < 0) return Fail(WSAEFAULT);
    return Check(Posix_Recv(static_cast<int>(s), buffer, length));
}

int closesocket(SOCKET s) {
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    return Check(Posix_Close(static_cast<int>(s))) < 0 ? SOCKET_ERROR : 0;
}

ULONG inet_addr(const char* text) {
    ULONG address;
    return text && ParseDottedQuad(text, &address) ? address : INADDR_NONE;
}

hostent* gethostbyname(const char* name) {
    // These outlive the call because the returned entry points into them.
    thread_local ULONG address;
    thread_local char* addresses[2];
    thread_local char hostName[128];
    thread_local hostent entry;
    if (!name || !Ws_ResolveName(name, &address)) {
        Fail(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    Fmt_Copy(hostName, name);
    addresses[0] = reinterpret_cast<char*>(&address);
    // The null ends the address list for callers that walk it.
    addresses[1] = nullptr;
    entry = hostent{hostName, nullptr, AF_INET, 4, addresses};
    return &entry;
}

WORD htons(WORD value) { return static_cast<WORD>((value >> 8) | (value << 8)); }
WORD ntohs(WORD value) { return htons(value); }
ULONG htonl(ULONG value) { return __builtin_bswap32(value); }
ULONG ntohl(ULONG value) { return htonl(value); }

// In host order the first part is the top byte: 0x7F000001 >> 24 is 127.
bool Ws_IsLoopback(ULONG address) { return (ntohl(address) >> 24) == 127; }

// A dotted quad outside loopback still resolves here; connect is what refuses it.
bool Ws_ResolveName(const char* name, ULONG* address) {
    if (!name || !address) return false;
    if (std::strcmp(name, "localhost") == 0) {
        *address = htonl(0x7F000001u);
        return true;
    }
    return ParseDottedQuad(name, address);
}
