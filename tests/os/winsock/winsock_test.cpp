/*
 * Checks a socket layer by value and by error code: the loopback guard, name resolution, byte
 * order, counted start-up and a connect that is refused. The guard and name tests work on numbers
 * alone, and only the last test connects, to 127.0.0.1. A failing call leaves its reason in
 * WSAGetLastError, so each check reads it straight after that call.
 */
#include "os/winsock/winsock.h"

#include <gtest/gtest.h>

namespace {

// The guard is checked on values only: nothing here tries to reach an
// address outside the loopback network.
TEST(WinsockGuardTest, OnlyLoopbackAddressesMayBeContacted) {
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true}, {"127.255.255.254", true}, {"127.1.2.3", true}, {"126.255.255.255", false},
        {"128.0.0.1", false}, {"10.0.0.1", false},      {"0.0.0.0", false},   {"192.168.1.1", false},
    };
    for (const Case& c : cases) {
        const ULONG address = inet_addr(c.address);
        // INADDR_NONE is also the answer for text that does not parse, so it is ruled out before
        // the guard is asked about the value.
        ASSERT_NE(address, INADDR_NONE) << c.address;
        EXPECT_EQ(Ws_IsLoopback(address), c.loopback) << c.address;
    }
}

TEST(WinsockGuardTest, NamesResolveWithoutAnyLookup) {
    struct Case {
        const char* name;
        bool resolves;
        ULONG address;  // host order
    } cases[] = {
        {"localhost", true, 0x7F000001},
        {"127.0.0.7", true, 0x7F000007},
        {"10.1.2.3", true, 0x0A010203},  // classified here; connect refuses it
        {"example.com", false, 0},
        {"localhost.localdomain", false, 0},
        {"LOCALHOST", false, 0},
        {"127.0.0", false, 0},
        {"127.0.0.1.5", false, 0},
        {"256.0.0.1", false, 0},
        {"127.0.0.1x", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        ULONG address = 0;
        EXPECT_EQ(Ws_ResolveName(c.name, &address), c.resolves) << c.name;
        if (c.resolves) {
            EXPECT_EQ(ntohl(address), c.address) << c.name;
        }
        // gethostbyname must accept and refuse the same names as Ws_ResolveName.
        hostent* entry = gethostbyname(c.name);
        EXPECT_EQ(entry != nullptr, c.resolves) << c.name;
        if (!entry) {
            EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << c.name;
        }
    }
    hostent* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->h_length, 4);
    EXPECT_EQ(static_cast<unsigned char>(local->h_addr_list[0][0]), 127);
    // A null entry ends the list, so localhost has exactly one address.
    EXPECT_EQ(local->h_addr_list[1], nullptr);
}

TEST(WinsockTest, DottedQuadsAndByteOrder) {
    EXPECT_EQ(inet_addr("1.2.3.4"), htonl(0x01020304));
    // This address is all ones, the same value as INADDR_NONE, so a caller cannot tell it from a
    // parse failure.
    EXPECT_EQ(inet_addr("255.255.255.255"), INADDR_NONE);
    EXPECT_EQ(inet_addr("host"), INADDR_NONE);
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohs(htons(80)), 80);
}

TEST(WinsockTest, StartupIsCountedAndBadCallsFail) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), WSAVERNOTSUPPORTED);
    // The refused 1.1 request was not counted, so one cleanup balances the one successful start
    // and the next fails.
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(socket(AF_INET, 2, 17), INVALID_SOCKET);
    EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(WinsockTest, ARefusedConnectIsAFailureNotAWait) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s, INVALID_SOCKET);
    ULONG on = 1;
    ASSERT_EQ(ioctlsocket(s, static_cast<long>(FIONBIO), &on), 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(1);  // nothing listens on port 1
    target.sin_addr.s_addr = inet_addr("127.0.0.1");
    int error = 0;
    // The bound turns a connect that stays pending into a failed check, not a hang.
    for (int i = 0; i < 100000; ++i) {
        if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) break;
        error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEALREADY) break;
    }
    EXPECT_EQ(error, WSAECONNREFUSED);
    EXPECT_EQ(closesocket(s), 0);
}

}  // namespace
