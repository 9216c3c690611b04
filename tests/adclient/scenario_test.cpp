// The client against the loopback test ad server, scenario by scenario, on
// the virtual clock.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "adclient/alloc.h"
#include "adclient/objects.h"
#include "adclient/session.h"
#include "adclient/state.h"
#include "client_fixture.h"
#include "server_keys.h"
#include "tools/adserver/adserver.h"

namespace {

const char kElement[] = "ADOBJECT-BANNER01.LWO";
// The eight bytes of the PNG signature and 300 bytes of filler, 308 in all. It need not be a real
// picture, since the client only compares size and digest.
const std::string kMedia = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x42');
const char kMediaPath[] = "/media/banner.png";

std::string ReadFile(const char* path) {
    // Binary mode keeps the carriage returns of the stored request, which is compared byte for
    // byte.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The server signs with the private half of the key pair and the client is given the packet that
// belongs to it, so signatures can be checked for real.
class ScenarioTest : public WithServerKeys<ClientTest> {
protected:
    static AdServerZone SampleZone() {
        AdServerZone zone;
        AdServerCrex crex;
        crex.referenceId = 101;
        crex.crexId = 501;
        crex.media = kMedia;
        crex.path = kMediaPath;
        zone.crexes.push_back(crex);
        // Element 11 shows the crex with reference 101. Impressions come back to the server under
        // 501 and 11.
        zone.elements.push_back({11, kElement, {101}});
        return zone;
    }

    // Starts the server with the sample zone (or another) and the client.
    void Start(const AdServerZone& zone = SampleZone(), u32 startFlags = ADC_START_NO_AUTO_FLUSH) {
        AdLog_Open("client", ADC_LOG_APPEND);  // a shut-down closed it
        server = std::make_unique<AdServer>(zone, keys->privateKey);
        ASSERT_TRUE(server->Start());
        PortSwapConnection::serverPort = server->Port();
        Adc_SetConnectionFactory(PortSwapConnection::Make);
        ADC_InitParams params{"TEST-SKU", keys->packet, startFlags, 0, 0};
        ASSERT_EQ(ADC_Initialise(&params), ADC_RESULT_SUCCESS);
    }

    void TearDown() override {
        // The client goes first, while the server still runs, so that an open session can be
        // closed with an answered request. Tests that have already shut it down get here a second
        // time.
        ADC_Shutdown();
        if (server) server->Stop();
        ClientTest::TearDown();
    }

    static bool PumpJobs() {
        return PumpUntil([] { return Jobs_Count() == 0; }, [] { ADC_NetUpdate(); });
    }

    static u32 Status(u32 id) {
        // A value the tests never expect, so a call that leaves the status unwritten shows up in a
        // comparison.
        u32 status = 99;
        ADC_GetStatus(id, &status);
        return status;
    }

    // Enters the sample zone and pumps until every job is done.
    u32 EnterZone() {
        u32 zone = 0;
        EXPECT_EQ(ADC_EnterZone("SampleZone", &zone), ADC_RESULT_SUCCESS);
        EXPECT_TRUE(PumpJobs());
        // The last job may have set statuses in the final pump; one more makes them visible to
        // ADC_GetStatus.
        ADC_NetUpdate();
        return zone;
    }

    // The crex of the sample element, after its zone is entered.
    u32 SampleCrex() {
        u32 element = 0, crex = 0;
        EXPECT_EQ(ADC_RequestInventoryElement(kElement, &element), ADC_RESULT_SUCCESS);
        // The pump between request and ADC_GetCrex lets the element's new status take effect.
        ADC_NetUpdate();
        EXPECT_EQ(ADC_GetCrex(element, &crex), ADC_RESULT_SUCCESS);
        return crex;
    }

    // Gives an empty string when the media does not become ready, so a test can compare the result
    // without looking at the status first.
    std::string Download(u32 crex) {
        EXPECT_EQ(ADC_RequestMedia(crex), ADC_RESULT_SUCCESS);
        EXPECT_TRUE(PumpJobs());
        ADC_NetUpdate();
        const u8* data = nullptr;
        u32 size = 0;
        if (Status(crex) != ADC_STATUS_OBJECT_READY || ADC_GetMediaData(crex, &data, &size) != ADC_RESULT_SUCCESS)
            return "";
        return std::string(reinterpret_cast<const char*>(data), size);
    }

    // Enters the zone of a server that takes the enter-zone request and
    // never answers; true once the request is there, false as soon as the
    // client has no job left that could send it.
    bool EnterZoneOfASilentServer() {
        Start();
        AdServerFault silent;
        silent.silent = true;
        // Set after the client has started but before the first pump, and so before any request is
        // sent.
        server->SetFault("/adsrv/enterZone", silent);
        u32 zone = 0;
        return ADC_EnterZone("SampleZone", &zone) == ADC_RESULT_SUCCESS &&
               PumpUntil([&] { return server->Requests().size() == 3 || Jobs_Count() == 0; },
                         [] { ADC_NetUpdate(); }) &&
               server->Requests().size() == 3;
    }

    std::unique_ptr<AdServer> server;
};

// Follows one session through its requests: locate, open, enter zone, media, upload, close. Each
// stage needs what the one before it gave: the locate answer names the servers, the open answer
// gives the session, the zone answer gives element and crex.
TEST_F(ScenarioTest, S01_HappyPathFromLocateToCloseSession) {
    Start();
    const u32 zone = EnterZone();
    EXPECT_EQ(Status(zone), ADC_STATUS_OBJECT_READY);
    ASSERT_EQ(server->Paths(), (std::vector<std::string>{"/adsrv/locateService", "/adsrv/openSession", "/adsrv/enterZone"}));
    // The locate request is framed byte for byte; the server learnt the
    // session key by decrypting the open request's blob.
    EXPECT_EQ(server->Requests()[0].raw, ReadFile(ORX_SOURCE_DIR "/tests/fixtures/adclient/locate_request.http"));
    EXPECT_EQ(server->SessionKey(), std::string(client.session->key.keyText));
    EXPECT_EQ(client.session->key.encryptedLength, 128u);
    EXPECT_TRUE(server->SignatureErrors().empty());
    EXPECT_EQ(client.session->sessionId, 4242u);
    EXPECT_EQ(client.session->gamerId, 77u);
    EXPECT_TRUE(Logged("SessionID[4242] GamerID[77]"));

    const u32 crex = SampleCrex();
    EXPECT_EQ(Download(crex), kMedia);
    ASSERT_GE(server->Requests().size(), 4u);
    // Index 3 is the media request, after the three that entered the zone.
    const ServerRequest get = server->Requests()[3];
    EXPECT_EQ(get.raw, std::string("GET http://127.0.0.1") + kMediaPath +
                           " HTTP/1.1\r\nUser-Agent: Adclient/1.0\r\nAccept-Encoding: deflate\r\nHost: 127.0.0.1\r\n\r\n");

    // Ten valid reports, ten unseen ones, ten valid ones again, 100 ms apart.
    u32 element = 0;
    ADC_RequestInventoryElement(kElement, &element);
    const struct {
        ADC_ImpressionRecord record;
    } phases[] = {{{1, 640, 480, 200, 0.866025f}}, {{0, 640, 480, 150, 0.05f}}, {{1, 640, 480, 200, 1.0f}}};
    for (const auto& phase : phases) {
        for (int frame = 0; frame < 10; ++frame) {
            AdvanceSeconds(0.1);
            ASSERT_EQ(ADC_UpdateImpression(element, crex, &phase.record), ADC_RESULT_SUCCESS);
            ADC_NetUpdate();
        }
    }
    // The third impression is still running; the flush closes it, so three records go out and not
    // two.
    ASSERT_EQ(ADC_Flush(), ADC_RESULT_SUCCESS);
    ASSERT_TRUE(PumpJobs());
    const std::vector<AdServerImpression> impressions = server->Impressions();
    ASSERT_EQ(impressions.size(), 3u);
    const struct {
        char marker;
        u32 duration, size;
        const char* angle;
    } expected[] = {{'i', 900, 320, "0.866"}, {'v', 1000, 240, "5.e-002"}, {'i', 900, 320, "1."}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(impressions[i].marker, expected[i].marker) << i;
        EXPECT_EQ(impressions[i].duration, expected[i].duration) << i;
        EXPECT_EQ(impressions[i].size, expected[i].size) << i;
        EXPECT_EQ(impressions[i].angle, expected[i].angle) << i;
        EXPECT_EQ(impressions[i].crexId, 501u) << i;
        EXPECT_EQ(impressions[i].elementReference, 11u) << i;
        if (i) {
            EXPECT_GT(impressions[i].time, impressions[i - 1].time) << i;
        }
    }
    EXPECT_GE(impressions[0].time, 1000000u);  // the server's time at the open

    // Shutting down closes the session, signed.
    EXPECT_EQ(ADC_Shutdown(), ADC_RESULT_SUCCESS);
    // The close request goes out during ADC_Shutdown itself, with no pump by the test, so it must
    // be the last path the server saw.
    EXPECT_EQ(server->Paths().back(), "/adsrv/closeSession");
    EXPECT_TRUE(server->SignatureErrors().empty());
    EXPECT_TRUE(Logged("JobCloseSession:Destroying session(4242)"));
}

// Hooks that hand out the C runtime's blocks and keep account of them.
struct CountingHooks {
    // Guards the set and the counters, because the client also runs resolver threads.
    static inline std::mutex lock;
    static inline std::set<void*> live;
    static inline u32 allocations = 0, resizes = 0, releases = 0, strangers = 0;

    static void* Allocate(std::size_t size) {
        void* block = std::malloc(size);
        std::lock_guard<std::mutex> guard(lock);
        ++allocations;
        if (block) live.insert(block);
        return block;
    }
    static void* Resize(void* block, std::size_t size) {
        std::lock_guard<std::mutex> guard(lock);
        ++resizes;
        // A null block is a plain allocation and not a stranger. The old address leaves the set
        // before realloc, which may give it back to the runtime.
        if (block && !live.erase(block)) ++strangers;
        void* moved = std::realloc(block, size);
        // A failed realloc leaves the old block valid, so that one goes back into the set.
        live.insert(moved ? moved : block);
        return moved;
    }
    static void Release(void* block) {
        {
            std::lock_guard<std::mutex> guard(lock);
            ++releases;
            // The block leaves the set before it is freed. In the other order another thread could
            // be given the same address and enter it, and this erase would then remove the wrong
            // entry.
            if (!live.erase(block)) ++strangers;
        }
        std::free(block);
    }
};

TEST_F(ScenarioTest, EveryAllocationOfTheClientGoesThroughItsHooks) {
    // A whole session: start, zone, media, an upload of more impressions
    // than a body's first block holds, shut-down. Every block the client
    // frees came from its hooks, and none is left.
    static const AdcAllocHooks counting{CountingHooks::Allocate, CountingHooks::Resize, CountingHooks::Release};
    // Set before the client starts and taken away only after it has shut down; a block that
    // crossed either point would be freed by a different allocator than the one it came from.
    Adc_SetAllocHooks(&counting);
    // Start flags 0 leave auto-flush on, so the client uploads by itself when its block is full.
    Start(SampleZone(), 0);
    EnterZone();
    const u32 crex = SampleCrex();
    EXPECT_EQ(Download(crex), kMedia);
    u32 element = 0;
    ADC_RequestInventoryElement(kElement, &element);
    const ADC_ImpressionRecord views[2] = {{1, 640, 480, 200, 0.866025f}, {0, 640, 480, 200, 0.866025f}};
    for (int frame = 0; frame < 40; ++frame) {
        AdvanceSeconds(0.1);
        // Seen and unseen views alternate, so the 40 frames produce more records than the 30 a
        // block holds.
        ADC_UpdateImpression(element, crex, &views[frame % 2]);
        ADC_NetUpdate();
    }
    EXPECT_EQ(ADC_Shutdown(), ADC_RESULT_SUCCESS);
    Adc_SetAllocHooks(nullptr);
    // Counted after the shut-down, so records that were still waiting then are included.
    EXPECT_GE(server->Impressions().size(), 30u);
    EXPECT_GT(CountingHooks::allocations, 0u);
    EXPECT_GT(CountingHooks::resizes, 0u);
    EXPECT_GT(CountingHooks::releases, 0u);
    EXPECT_EQ(CountingHooks::strangers, 0u);
    EXPECT_EQ(CountingHooks::live.size(), 0u);
}

TEST_F(ScenarioTest, S02_EveryServerDisabled) {
    AdServerZone zone = SampleZone();
    // A host of this name tells the client not to use that service: it creates no channel and logs
    // a message for each of the three.
    for (std::string& host : zone.hosts) host = "DISABLED";
    Start(zone);
    const u32 id = EnterZone();
    EXPECT_EQ(client.zoneChannel, nullptr);
    EXPECT_EQ(client.impressionChannel, nullptr);
    EXPECT_EQ(client.mediaChannel, nullptr);
    for (const char* message : {"No Zone Serve Command Received from Server", "No Reporting Command Received from Server",
                                "No Media Serve Command Received from Server"})
        EXPECT_TRUE(Logged(message)) << message;
    EXPECT_EQ(Status(id), ADC_STATUS_OBJECT_NOT_FOUND);
    // Without a zone channel the client has nobody to ask, so nothing follows the locate request
    // and the zone ends as not found.
    EXPECT_EQ(server->Paths(), std::vector<std::string>{"/adsrv/locateService"});
}

TEST_F(ScenarioTest, S03_ChunkedAndByteSplitAnswersGiveTheSameResults) {
    // The three faults are chunked coding, one byte per write, and both together. Each round
    // repeats the path to the media with a new server and client.
    for (AdServerFault fault : {AdServerFault{200, true}, AdServerFault{200, false, true}, AdServerFault{200, true, true}}) {
        Start();
        for (const char* path : {"/adsrv/locateService", "/adsrv/openSession", "/adsrv/enterZone", kMediaPath})
            server->SetFault(path, fault);
        EXPECT_EQ(Status(EnterZone()), ADC_STATUS_OBJECT_READY);
        EXPECT_EQ(Download(SampleCrex()), kMedia);
        ADC_Shutdown();
        server->Stop();
    }
}

TEST_F(ScenarioTest, S03_PiecewiseDeliveryEndsWithTheWholeMedia) {
    Start(SampleZone(), ADC_START_NO_AUTO_FLUSH | ADC_START_PIECEWISE_MEDIA);
    server->SetFault(kMediaPath, AdServerFault{200, false, true});
    EnterZone();
    const u32 crex = SampleCrex();
    ASSERT_EQ(ADC_RequestMedia(crex), ADC_RESULT_SUCCESS);
    // Whatever pieces show up on the way are the start of the media.
    ASSERT_TRUE(PumpUntil([&] { return Jobs_Count() == 0; },
                          [&] {
                              ADC_NetUpdate();
                              const u8* data = nullptr;
                              u32 size = 0;
                              if (Status(crex) == ADC_STATUS_NEXT_BINARY_CHUNK &&
                                  ADC_GetMediaData(crex, &data, &size) == ADC_RESULT_SUCCESS) {
                                  // Whatever has arrived is handed out from the first byte on, so
                                  // a piece is compared with the beginning of the media and not
                                  // with what followed the last piece.
                                  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size),
                                            kMedia.substr(0, size));
                              }
                          }));
    ADC_NetUpdate();
    EXPECT_EQ(Status(crex), ADC_STATUS_OBJECT_READY);
    const u8* data = nullptr;
    u32 size = 0;
    ASSERT_EQ(ADC_GetMediaData(crex, &data, &size), ADC_RESULT_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), kMedia);
}

TEST_F(ScenarioTest, S04_NotFoundOnOpenSessionFailsEveryObject) {
    Start();
    AdServerFault fault;
    fault.status = 404;
    server->SetFault("/adsrv/openSession", fault);
    const u32 zone = EnterZone();
    // The zone request depends on the session, so its job fails along with the one that got the
    // 404, and the zone does not stay pending.
    EXPECT_EQ(Status(zone), ADC_STATUS_OBJECT_NOT_FOUND);
    EXPECT_TRUE(Logged("CJobCreateSession, id "));
    EXPECT_TRUE(Logged("failed (00000800)"));
    EXPECT_FALSE(client.session->opened);
}

TEST_F(ScenarioTest, S05_ResponsesWithoutAUsableLengthFailTheJob) {
    for (bool noLength : {true, false}) {
        Start();
        AdServerFault fault;
        // The first round leaves the length out, the second sends one that cannot be used. Both
        // end as a network error before the session takes anything from the answer.
        fault.noLength = noLength;
        fault.badLength = !noLength;
        server->SetFault("/adsrv/openSession", fault);
        EnterZone();
        EXPECT_TRUE(Logged("CJobCreateSession: CCommJob::DoWork() network error"));
        EXPECT_FALSE(client.session->opened);
        ADC_Shutdown();
        server->Stop();
    }
}

TEST_F(ScenarioTest, S06_ABadSignatureChangesNothing) {
    Start();
    AdServerFault bad;
    bad.badSignature = true;
    server->SetFault("/adsrv/openSession", bad);
    const u32 zone = EnterZone();
    EXPECT_TRUE(Logged("JobCreateSession:Response Signature Verification Failed"));
    EXPECT_TRUE(Logged("failed (00004000)"));
    EXPECT_FALSE(client.session->opened);
    // Still 0, so the signature is checked before any field of the answer is stored.
    EXPECT_EQ(client.session->sessionId, 0u);
    EXPECT_EQ(Status(zone), ADC_STATUS_OBJECT_NOT_FOUND);
    ADC_Shutdown();
    server->Stop();

    Start();
    server->SetFault("/adsrv/enterZone", bad);
    const u32 second = EnterZone();
    EXPECT_TRUE(Logged("JobDownloadZone:Response Signature Verification Failed"));
    // Here the session was opened by a good answer; the refused zone answer leaves it as it is.
    EXPECT_TRUE(client.session->opened);
    EXPECT_NE(Status(second), ADC_STATUS_OBJECT_READY);
    // Neither the element nor the crex exists, so nothing in the answer was turned into objects
    // before its signature had been checked.
    EXPECT_EQ(Objects_FindByName(kElement, ADC_TYPE_INVENTORY_ELEMENT), nullptr);
    EXPECT_EQ(Objects_FindByReference(101, ADC_TYPE_CREX), nullptr);
}

TEST_F(ScenarioTest, S07_MediaThatDoesNotMatchItsDigest) {
    Start();
    AdServerFault corrupt;
    corrupt.corruptMedia = true;
    server->SetFault(kMediaPath, corrupt);
    EnterZone();
    const u32 crex = SampleCrex();
    EXPECT_EQ(Download(crex), "");
    EXPECT_EQ(Status(crex), ADC_STATUS_BINARY_CHUNK_ERROR);
    EXPECT_TRUE(Logged("CJobDownloadBinaryData: MD5 Mismatch!!!"));
    // Starts with values that are not empty, to prove that the call itself writes null and 0 when
    // there is no media.
    const u8* data = reinterpret_cast<const u8*>(1);
    u32 size = 1;
    ADC_GetMediaData(crex, &data, &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(ScenarioTest, S08_UnknownTagsFailAndCutNamesTimeOut) {
    Start();
    AdServerFault unknown;
    unknown.unknownTag = true;
    server->SetFault("/adsrv/enterZone", unknown);
    EnterZone();
    EXPECT_TRUE(Logged("CJobDownloadZone, id "));
    // 100 is the state of a job whose answer could not be parsed, as opposed to 800 for a failed
    // transfer.
    EXPECT_TRUE(Logged("failed (00000100)"));
    ADC_Shutdown();
    server->Stop();

    Start();
    AdServerFault cut;
    cut.truncatedName = true;
    server->SetFault("/adsrv/enterZone", cut);
    u32 zone = 0;
    ASSERT_EQ(ADC_EnterZone("SampleZone", &zone), ADC_RESULT_SUCCESS);
    // Waits until the server has given its third answer and only the zone job is left. A wait of 0
    // seconds merely asks, so the pumping never stalls.
    ASSERT_TRUE(PumpUntil([&] { return (server->WaitForAnswers(3, 0) && Jobs_Count() == 1) || Jobs_Count() == 0; },
                          [] { ADC_NetUpdate(); }));
    ASSERT_TRUE(server->WaitForAnswers(3, 0));
    // Gives the client ample chance to read the cut answer. It must take it as incomplete and keep
    // waiting, not as an error.
    for (int i = 0; i < 10; ++i) ADC_NetUpdate();
    EXPECT_EQ(Jobs_Count(), 1u);  // started, waiting
    // Past the 60 seconds a started job is allowed.
    AdvanceSeconds(61);
    ASSERT_TRUE(PumpJobs());
    EXPECT_TRUE(Logged("Timed out"));
}

TEST_F(ScenarioTest, S09_AServerThatNeverAnswersIsLeftWhenIdle) {
    ASSERT_TRUE(EnterZoneOfASilentServer());
    ADC_NetUpdate();
    // The request has been sent and the client clock stands still, so the job is waiting and has
    // not failed.
    EXPECT_EQ(Jobs_Count(), 1u);
    // Past the 10 idle seconds of a connection but well short of the job's 60, so the ending comes
    // from the network and reads 800.
    AdvanceSeconds(10.5);
    ASSERT_TRUE(PumpJobs());
    EXPECT_TRUE(Logged("Netdriver error"));
    EXPECT_TRUE(Logged("failed (00000800)"));
}

TEST_F(ScenarioTest, S10_ARefusedConnectionFailsAtOnce) {
    Start();
    server->Stop();  // the port now refuses
    // A new channel makes sure that the connection is first tried after the server has gone.
    Channel_Destroy(client.locatorChannel);
    client.locatorChannel = Channel_Create(ADC_LOCATOR_HOST, ADC_SERVER_PORT);
    const u32 zone = EnterZone();  // no time passes on the client clock
    // The error is read from the connection, since the log gives only the job's general network
    // failure.
    EXPECT_EQ(client.locatorChannel->connection->Error(), ADC_CONN_ERROR_CONNECT);
    EXPECT_TRUE(Logged("CJobLocateService, id "));
    EXPECT_TRUE(Logged("failed (00000800)"));
    EXPECT_EQ(Status(zone), ADC_STATUS_OBJECT_NOT_FOUND);
}

TEST_F(ScenarioTest, AFailedFirstConnectionIsTriedAgain) {
    Start();
    server->Stop();  // no server yet when the game asks for its zone
    Channel_Destroy(client.locatorChannel);
    client.locatorChannel = Channel_Create(ADC_LOCATOR_HOST, ADC_SERVER_PORT);
    EXPECT_EQ(Status(EnterZone()), ADC_STATUS_OBJECT_NOT_FOUND);
    // The server comes up: the next request for the zone reaches it over
    // the same locator channel.
    server = std::make_unique<AdServer>(SampleZone(), keys->privateKey);
    ASSERT_TRUE(server->Start());
    // The new server has a port of its own, so the connections must be pointed to it. The channel
    // stays the same and simply connects again.
    PortSwapConnection::serverPort = server->Port();
    EXPECT_EQ(Status(EnterZone()), ADC_STATUS_OBJECT_READY);
}

TEST_F(ScenarioTest, S11_OverlongStringsAndZoneNames) {
    Start();
    AdServerFault longHost;
    longHost.longString = true;
    server->SetFault("/adsrv/locateService", longHost);
    EnterZone();
    EXPECT_TRUE(Logged("CJobLocateService, id "));
    EXPECT_TRUE(Logged("failed (00000100)"));
    // The job failed while reading the first answer, and no channel was made from the part already
    // read.
    EXPECT_EQ(client.zoneChannel, nullptr);
    const size_t requests = server->Requests().size();
    u32 zone = 0;
    // A name of 65 characters is refused in the call itself: no job is queued, and the number of
    // requests stays the same after pumping.
    EXPECT_EQ(ADC_EnterZone(std::string(65, 'z').c_str(), &zone), ADC_RESULT_INVALID_PARAMETER);
    PumpJobs();
    EXPECT_EQ(server->Requests().size(), requests);
}

TEST_F(ScenarioTest, OverlongRepliesFailTheirJob) {
    // A good locate reply that goes on for a megabyte: the client stops
    // collecting at its cap instead of taking it all (the padding would be
    // read past otherwise).
    Start();
    AdServerFault padded;
    padded.oversized = true;
    server->SetFault("/adsrv/locateService", padded);
    EnterZone();
    EXPECT_TRUE(Logged("CJobLocateService, id "));
    // The state is 100 and not 800: the transfer was fine, and it is the size of the body that
    // fails the job.
    EXPECT_TRUE(Logged("failed (00000100)"));
    EXPECT_EQ(client.zoneChannel, nullptr);
}

TEST_F(ScenarioTest, S12_ShutdownWithAJobInFlightReturnsWithinItsBound) {
    ASSERT_TRUE(EnterZoneOfASilentServer());
    // The bound is the client's own clock; the wall-time check only says
    // the call returns, with room for a busy machine.
    const auto start = std::chrono::steady_clock::now();
    // The zone request is never answered, so ADC_Shutdown has to give up by its own limit. It
    // still reports success and leaves no job behind.
    EXPECT_EQ(ADC_Shutdown(), ADC_RESULT_SUCCESS);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
    EXPECT_EQ(Jobs_Count(), 0u);
    EXPECT_TRUE(Logged("Shutdown ran out of time"));
}

}  // namespace
