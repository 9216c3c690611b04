/*
 * Runs the client's network layer over real sockets against a loopback server. One group of tests
 * queues an EchoJob and pumps the client until the job list is empty; the other drives a
 * connection, the resolver or the host cache directly. PortSwapConnection leads connections to the
 * port of the test's server, which is why clients can go on asking for port 80. Sockets work in
 * real time, but idle limits follow the clock that AdvanceSeconds moves, so no test waits ten
 * seconds.
 */
#include <cstring>

#include "adclient/commjob.h"
#include "adclient/objects.h"
#include "adclient/resolver.h"
#include "adclient/state.h"
#include "client_fixture.h"
#include "tools/adserver/loopserver.h"

namespace {

// A job that posts a small body and keeps the response body it receives.
class EchoJob : public CCommJob {
public:
    // Static because the job is deleted once it has finished, before the test can look at the
    // result. SetUp clears it between tests.
    static inline std::string received;
    EchoJob(CChannel** slot, u32 method) : CCommJob("CJobEcho", ADC_PRIORITY_SERVER, slot, method, "/adsrv/echo") {
        // Method 3 is sent as POST and 2 as GET, as the exchange test shows; only the POST gets a
        // body.
        if (method == 3) {
            Body_String(&body, "p2");
            Body_U32(&body, 7);
        }
    }

protected:
    void OnResponse(ByteBuffer* response) override {
        received.assign(reinterpret_cast<const char*>(Buffer_Data(response)), Buffer_Unread(response));
        // The job ends only by its state; without this line it would stay in the list after its
        // answer.
        state = ADC_JOB_SUCCEEDED;
    }
};

class NetworkTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // Must follow the base set-up, which installs fake connections; this replaces them with
        // real ones.
        Adc_SetConnectionFactory(PortSwapConnection::Make);
        // An address remembered from an earlier test would otherwise answer for the resolver.
        HostCache_Clear();
        EchoJob::received.clear();
    }

    bool StartServer(LoopbackServer& server) {
        if (!server.Start()) return false;
        // The server's port is known only after it has started, and it must be set before a client
        // connects.
        PortSwapConnection::serverPort = server.Port();
        return true;
    }

    // Pumps the client until the job list is empty.
    static bool PumpJobs() {
        return PumpUntil([] { return Jobs_Count() == 0; }, [] { ADC_NetUpdate(); });
    }
};

TEST_F(NetworkTest, ARealExchangeWithTheLoopbackServer) {
    // The second round sends the answer one byte per write, so the parser has to resume at any
    // point and still reach the same result.
    for (bool bytePerWrite : {false, true}) {
        LoopbackServer server([&](const ServerRequest&) { return ServerReply{Http_Ok("pong"), bytePerWrite}; });
        ASSERT_TRUE(StartServer(server));
        ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
        new EchoJob(&client.locatorChannel, 3);
        ASSERT_TRUE(PumpJobs());
        EXPECT_EQ(EchoJob::received, "pong");
        EXPECT_TRUE(Logged("CJobEcho, id "));
        EXPECT_TRUE(Logged("completed successfully"));
        ASSERT_EQ(server.RequestCount(), 1u);
        const ServerRequest request = server.Requests()[0];
        // The length is given because the text contains zero bytes. The string is a four-byte
        // length, high byte first, and its two characters; the number 7 takes four more bytes: 4 +
        // 2 + 4 = 10.
        const std::string body("\0\0\0\2p2\0\0\0\7", 10);
        // The line break after the body is not part of it: Content-Length says 10 although 12
        // bytes follow the headers.
        EXPECT_EQ(request.raw,
                  "POST http://127.0.0.1/adsrv/echo HTTP/1.1\r\nUser-Agent: Adclient/1.0\r\nAccept-Encoding: deflate\r\n"
                  "Proxy-Connection: Keep-Alive\r\nContent-Type: application/x-adclient\r\nHost: 127.0.0.1\r\n"
                  "Content-Length: 10\r\n\r\n" +
                      body + "\r\n");
        // A second exchange on the same channel connects again.
        new EchoJob(&client.locatorChannel, 2);
        ASSERT_TRUE(PumpJobs());
        EXPECT_EQ(server.RequestCount(), 2u);
        EXPECT_EQ(server.Requests()[1].method, "GET");
        // The next round initialises the client again, so this one has to be shut down inside the
        // loop.
        ADC_Shutdown();
    }
}

TEST_F(NetworkTest, ARefusedConnectionFailsPromptly) {
    {
        LoopbackServer server([](const ServerRequest&) { return ServerReply{Http_Ok("")}; });
        ASSERT_TRUE(StartServer(server));
    }  // stopped: its port now refuses connections
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    auto* job = new EchoJob(&client.locatorChannel, 3);
    // Saved now because the pump deletes the finished job.
    const u32 id = job->id;
    ASSERT_TRUE(PumpJobs());
    EXPECT_TRUE(Logged("CJobEcho, id " + std::to_string(id) + " failed (00000800)"));
    EXPECT_TRUE(Logged("CJobEcho: CCommJob::DoWork() network error"));
}

TEST_F(NetworkTest, ASilentServerIsLeftAfterTenIdleSeconds) {
    LoopbackServer server([](const ServerRequest&) { return ServerReply{"", false, true}; });
    ASSERT_TRUE(StartServer(server));
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    auto* job = new EchoJob(&client.locatorChannel, 3);
    const u32 id = job->id;
    // Stops as well when no job is left, so a failed connection shows at once in the next
    // assertion instead of using up the waiting time.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() == 1 || Jobs_Count() == 0; }, [] { ADC_NetUpdate(); }));
    ASSERT_EQ(server.RequestCount(), 1u);
    ADC_NetUpdate();
    // The request is out and no client time has passed, so the job must still be waiting.
    EXPECT_EQ(Jobs_Count(), 1u);
    AdvanceSeconds(10.5);
    ASSERT_TRUE(PumpJobs());
    EXPECT_TRUE(Logged("Netdriver error"));
    EXPECT_TRUE(Logged("CJobEcho, id " + std::to_string(id) + " failed (00000800)"));
}

TEST_F(NetworkTest, ResponsesTheParserRefusesFailTheJob) {
    // The answer has neither a Content-Length nor chunked coding. HTTP would let such a body run
    // until the connection closes, but this client treats it as a network error.
    LoopbackServer server([](const ServerRequest&) { return ServerReply{"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n"}; });
    ASSERT_TRUE(StartServer(server));
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    auto* job = new EchoJob(&client.locatorChannel, 3);
    const u32 id = job->id;
    ASSERT_TRUE(PumpJobs());
    EXPECT_TRUE(Logged("CJobEcho, id " + std::to_string(id) + " failed (00000800)"));
}

TEST_F(NetworkTest, AFullReceiveBufferWaitsToBeTaken) {
    const std::string big(20000, 'b');
    LoopbackServer server([&](const ServerRequest&) { return ServerReply{Http_Ok(big)}; });
    ASSERT_TRUE(StartServer(server));
    CNetConnection* connection = PortSwapConnection::Make();
    connection->Connect("127.0.0.1", 80);
    ASSERT_TRUE(PumpUntil([&] { return (connection->Flags() & ADC_CONN_CONNECTED) != 0; }, [&] { connection->Pump(); }));
    const char request[] = "GET http://127.0.0.1/big HTTP/1.1\r\n\r\n";
    // The size of the array includes the closing zero byte, which must not go out.
    connection->Send(reinterpret_cast<const u8*>(request), sizeof request - 1);
    ASSERT_TRUE(server.WaitForAnswers(1, 5.0));
    std::string received;
    std::vector<u8> buffer(32768);
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= big.size(); },
                          [&] {
                              connection->Pump();
                              // The first pump may have filled the receive buffer. If the second
                              // one read more into it, bytes would be lost and the body below
                              // would not be found in one piece.
                              connection->Pump();  // data waiting: nothing more is read
                              const u32 count = connection->Receive(buffer.data(), static_cast<u32>(buffer.size()));
                              // The caller's buffer is larger than the whole body, so the limit
                              // comes from the connection and not from here.
                              EXPECT_LE(count, ADC_RECEIVE_CAPACITY);
                              received.append(reinterpret_cast<const char*>(buffer.data()), count);
                          }));
    EXPECT_NE(received.find(big), std::string::npos);
    connection->Destroy();
}

TEST_F(NetworkTest, AConnectionClosesAfterTenSecondsWithoutTraffic) {
    LoopbackServer server([](const ServerRequest&) { return ServerReply{Http_Ok("")}; });
    ASSERT_TRUE(StartServer(server));
    CNetConnection* connection = PortSwapConnection::Make();
    connection->Connect("127.0.0.1", 80);
    ASSERT_TRUE(PumpUntil([&] { return (connection->Flags() & ADC_CONN_CONNECTED) != 0; }, [&] { connection->Pump(); }));
    const u8 loopback[4] = {127, 0, 0, 1};  // network order
    u32 address = 0;
    // Copied byte by byte so that the comparison holds for network order in memory on any machine.
    std::memcpy(&address, loopback, sizeof address);
    EXPECT_EQ(connection->GetAddress(), address);
    EXPECT_STREQ(connection->FormatAddress(), "127.0.0.1");
    // Refused while connected; sending needs a connection.
    connection->Connect("127.0.0.1", 80);
    EXPECT_EQ(connection->Error(), ADC_CONN_ERROR_BUSY);
    AdvanceSeconds(9.9);
    connection->Pump();
    EXPECT_TRUE(connection->Flags() & ADC_CONN_CONNECTED);
    // 9.9 + 0.2 = 10.1 seconds without traffic. The limit is checked in Pump, so the clock alone
    // does not close anything.
    AdvanceSeconds(0.2);
    connection->Pump();
    EXPECT_FALSE(connection->Flags() & ADC_CONN_CONNECTED);
    connection->Send(reinterpret_cast<const u8*>("x"), 1);
    EXPECT_EQ(connection->Error(), ADC_CONN_ERROR_NOT_CONNECTED);
    connection->Destroy();
}

TEST_F(NetworkTest, ASecondSendWhileOneIsPendingIsRefused) {
    LoopbackServer server([](const ServerRequest&) { return ServerReply{"", false, true}; });
    ASSERT_TRUE(StartServer(server));
    CNetConnection* connection = PortSwapConnection::Make();
    connection->Connect("127.0.0.1", 80);
    ASSERT_TRUE(PumpUntil([&] { return (connection->Flags() & ADC_CONN_CONNECTED) != 0; }, [&] { connection->Pump(); }));
    // More than the socket takes at once, so the send stays pending.
    const std::vector<u8> big(64u << 20, 'x');
    connection->Send(big.data(), static_cast<u32>(big.size()));
    ASSERT_TRUE(connection->Flags() & ADC_CONN_SEND_PENDING);
    // Even a single byte is refused: sends are not queued behind one another.
    connection->Send(big.data(), 1);
    EXPECT_EQ(connection->Error(), ADC_CONN_ERROR_SEND_PENDING);
    connection->Destroy();
}

TEST_F(NetworkTest, DestroyDuringAConnectClosesEverything) {
    // A name starts a resolver thread; the connection goes at once.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        CNetConnection* connection = PortSwapConnection::Make();
        PortSwapConnection::serverPort = 1;
        connection->Connect(host, 80);
        // Comes before any pump, so the connect is still under way. There is nothing to compare;
        // the test holds if the call returns and nothing crashes.
        connection->Destroy();
    }
}

TEST_F(NetworkTest, NamesOutsideTheGuardFailToResolve) {
    CNetConnection* connection = PortSwapConnection::Make();
    connection->Connect("ads.example.com", 80);
    // A failed lookup clears the busy flag, which leaves the connection ready for the next
    // Connect.
    ASSERT_TRUE(PumpUntil([&] { return !(connection->Flags() & ADC_CONN_BUSY); }, [&] { connection->Pump(); }));
    EXPECT_EQ(connection->Error(), ADC_CONN_ERROR_RESOLVE);
    // So does a name of 128 characters, without any lookup.
    connection->Connect(std::string(128, 'a').c_str(), 80);
    // No pump is needed here, because the length is refused inside Connect itself.
    EXPECT_EQ(connection->Error(), ADC_CONN_ERROR_RESOLVE);
    connection->Destroy();
}

TEST_F(NetworkTest, ResolverThreadsAnswerLocalhostAndDottedQuads) {
    struct Case {
        const char* host;
        i32 status;
        u32 address;  // network order
    } cases[] = {
        {"localhost", ADC_RESOLVE_DONE, 0x0100007F},
        {"127.0.0.9", ADC_RESOLVE_DONE, 0x0900007F},
        {"ads.example.com", ADC_RESOLVE_FAILED, ADC_ADDRESS_NONE},
    };
    for (const Case& c : cases) {
        ResolverContext* resolver = Resolver_Start(c.host);
        ASSERT_NE(resolver, nullptr);
        u32 address = 0;
        i32 status = ADC_RESOLVE_RUNNING;
        ASSERT_TRUE(PumpUntil([&] { return status != ADC_RESOLVE_RUNNING; },
                              [&] { status = Resolver_Poll(resolver, &address); }));
        EXPECT_EQ(status, c.status) << c.host;
        EXPECT_EQ(address, c.address) << c.host;
        // Called once the status is no longer running, which ends the use of the context.
        Resolver_Finish(resolver);
    }
    EXPECT_EQ(Resolver_Start(std::string(128, 'a').c_str()), nullptr);
}

TEST_F(NetworkTest, TheHostCacheKeepsFiveNames) {
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (u32 i = 0; i < 5; ++i) HostCache_Store(names[i], i + 1);
    // A stored name is updated in place. If it took a new entry, one of the other names would be
    // pushed out already and fewer than four would remain at the end.
    HostCache_Store("c", 33);  // replaces its own entry
    u32 address = 0;
    ASSERT_TRUE(HostCache_Find("c", &address));
    EXPECT_EQ(address, 33u);
    HostCache_Store("f", 6);
    ASSERT_TRUE(HostCache_Find("f", &address));
    EXPECT_EQ(address, 6u);
    int kept = 0;
    // Counts the names instead of naming the one that left, so the test does not depend on which
    // entry is replaced.
    for (const char* name : names) kept += HostCache_Find(name, &address) ? 1 : 0;
    EXPECT_EQ(kept, 4);  // one of the five made room
}

}  // namespace
