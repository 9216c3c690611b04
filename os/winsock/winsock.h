#pragma once
// Winsock 2: the socket calls, structures and error codes the advertising
// client uses, over POSIX sockets. This header stands alone: it must not be
// included together with the host's socket headers, whose names it shares.
//
// Safety guard: only the loopback network 127.0.0.0/8 is ever contacted.
// connect refuses any other destination with WSAEACCES, and gethostbyname
// answers only dotted quads and "localhost" (with 127.0.0.1) without asking
// any name service; every other name fails with WSAHOST_NOT_FOUND.
#include "os/win32/windef.h"

// (The 32-bit u_long and u_short of Winsock are ULONG and WORD here: the
// host's own u_long is 64 bits wide.)

typedef UINT_PTR SOCKET;

#define INVALID_SOCKET (static_cast<SOCKET>(~0ull))
#define SOCKET_ERROR (-1)
#define INADDR_NONE 0xFFFFFFFFu
#define INADDR_ANY 0u

#define AF_INET 2
#define SOCK_STREAM 1
#define IPPROTO_TCP 6
#define FIONBIO 0x8004667Eu

#define MAKEWORD(low, high) (static_cast<WORD>((static_cast<BYTE>(low)) | (static_cast<WORD>(static_cast<BYTE>(high)) << 8)))

// Error codes (WSAGetLastError).
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

struct in_addr {
    ULONG s_addr;  // network order
};

struct sockaddr {
    WORD sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    WORD sin_port;  // network order
    in_addr sin_addr;
    char sin_zero[8];
};

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// Reference-counted; 0 on success.
int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();
// The error of the calling thread's last failed socket call.
int WSAGetLastError();

SOCKET socket(int family, int type, int protocol);
int ioctlsocket(SOCKET s, long command, ULONG* argument);
int connect(SOCKET s, const sockaddr* name, int nameLength);
int send(SOCKET s, const char* data, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int closesocket(SOCKET s);

ULONG inet_addr(const char* text);
// Answers from the guard only (see above); the result belongs to the
// calling thread until its next call.
hostent* gethostbyname(const char* name);
WORD htons(WORD value);
WORD ntohs(WORD value);
ULONG htonl(ULONG value);
ULONG ntohl(ULONG value);

// The guard's classifiers, for tests: whether an address (network order)
// lies in 127.0.0.0/8, and how a name resolves (false: refused, no lookup).
bool Ws_IsLoopback(ULONG address);
bool Ws_ResolveName(const char* name, ULONG* address);
