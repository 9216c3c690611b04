/*
 * Checks the ad client's public calls from start to shutdown: parameter limits, result codes,
 * object lookup, statuses, crexes, media, impressions and jobs. A typical test initialises the
 * client, makes objects through the API or directly in the object list, and then runs
 * ADC_NetUpdate. That pump matters because the library writes pendingStatus while callers read
 * status, and only the pump carries one over to the other. Several tests therefore set
 * pendingStatus by hand to stand for a server's answer. Connections are faked, and log lines serve
 * as evidence where a result code says too little.
 */
#include "adclient/adclient.h"

#include <cstring>

#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "client_fixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name. Initialise and Logged
// come from ClientTest.
class ApiTest : public ClientTest {};

TEST_F(ApiTest, InitialiseChecksItsParameters) {
    static const u8 key[ADC_KEY_PACKET_SIZE] = {};
    // 257 and 256 characters sit on either side of the limit: the first is refused, the second is
    // the longest SKU id accepted.
    const std::string longSku(257, 'S');
    const std::string longestSku(256, 'S');
    struct Case {
        const char* name;
        bool hasParams;
        const char* sku;
        const u8* keyData;
        u32 result;
    } cases[] = {
        {"no parameters", false, "TEST", key, ADC_RESULT_INVALID_PARAMETER},
        {"no SKU id", true, nullptr, key, ADC_RESULT_INVALID_PARAMETER},
        {"SKU id of 257 characters", true, longSku.c_str(), key, ADC_RESULT_INVALID_PARAMETER},
        {"no key", true, "TEST", nullptr, ADC_RESULT_INVALID_PARAMETER},
        {"SKU id of 256 characters", true, longestSku.c_str(), key, ADC_RESULT_SUCCESS},
    };
    for (const Case& c : cases) {
        ADC_InitParams params{c.sku, c.keyData, 0, 0, 0};
        EXPECT_EQ(ADC_Initialise(c.hasParams ? &params : nullptr), c.result) << c.name;
        // The last result is read before the shutdown below, which is an API call with a result of
        // its own.
        EXPECT_EQ(ADC_GetLastResult(), c.result) << c.name;
        // Runs after refused cases too, so each case starts uninitialised. Its result is ignored
        // because a refused start leaves nothing to shut down.
        ADC_Shutdown();
    }
}

TEST_F(ApiTest, InitialiseConnectsTheLocatorAndLogsItsStart) {
    ASSERT_EQ(Initialise(ADC_START_NO_AUTO_FLUSH), ADC_RESULT_SUCCESS);
    // No pump has run yet, so the locator's connection is made inside the initialisation itself.
    EXPECT_EQ(FakeConnection::hosts, std::vector<std::string>{"127.0.0.1:80"});
    EXPECT_TRUE(Logged("Initialized AdClient library"));
    EXPECT_TRUE(Logged("Startup flags are 0x1"));
    // A second initialisation is refused and changes nothing.
    EXPECT_EQ(Initialise(), ADC_RESULT_INITIALISED_TWICE);
    // Still one host: the refused second start opened no further connection.
    EXPECT_EQ(FakeConnection::hosts.size(), 1u);
    EXPECT_EQ(ADC_Shutdown(), ADC_RESULT_SUCCESS);
    EXPECT_EQ(FakeConnection::live, 0);
    EXPECT_EQ(ADC_Shutdown(), ADC_RESULT_NOT_INITIALISED);
}

// The two lines are logged at different levels. With level 0 off the flags line disappears while
// the start message still comes through.
TEST_F(ApiTest, StartFlagsSwitchLogLevelsOff) {
    ASSERT_EQ(Initialise(ADC_START_LOG_LEVELS | ADC_START_NO_LOG_LEVEL_0), ADC_RESULT_SUCCESS);
    EXPECT_TRUE(Logged("Initialized AdClient library"));
    EXPECT_FALSE(Logged("Startup flags"));
}

TEST_F(ApiTest, ALocatorThatCannotBeMadeFailsTheStart) {
    // Must be set before Initialise, which asks the factory for the locator's connection. A null
    // connection becomes a network error.
    Adc_SetConnectionFactory([]() -> CNetConnection* { return nullptr; });
    EXPECT_EQ(Initialise(), ADC_RESULT_NETWORK_ERROR);
    EXPECT_EQ(std::string(ADC_GetResultText(ADC_GetLastResult())),
              "Network error. Check cables and equipment for errors");
    EXPECT_TRUE(Logged("Unable to initialize CMChannel manager"));
    // The client is left uninitialised.
    EXPECT_EQ(ADC_NetUpdate(), ADC_RESULT_NOT_INITIALISED);
}

TEST_F(ApiTest, EveryCallNeedsAnInitialisedClient) {
    u32 out = 99;
    // A non-null marker that is never dereferenced. It lets the check below show that
    // ADC_GetMediaData clears the pointer even when it refuses the call.
    const u8* data = reinterpret_cast<const u8*>(1);
    ADC_ImpressionRecord record{};
    const u32 results[] = {
        ADC_NetUpdate(),
        ADC_EnterZone("zone", &out),
        ADC_RequestInventoryElement("element", &out),
        ADC_GetStatus(1, &out),
        ADC_GetCrex(1, &out),
        ADC_GetNextCrex(1, &out),
        ADC_RequestMedia(1),
        ADC_GetMediaData(1, &data, &out),
        ADC_UpdateImpression(1, 0, &record),
        ADC_CancelRequest(1),
        ADC_Flush(),
        ADC_LeaveSession(),
        ADC_Shutdown(),
    };
    for (u32 result : results) EXPECT_EQ(result, ADC_RESULT_NOT_INITIALISED);
    EXPECT_EQ(data, nullptr);
    // This call returns text and not a result code, so without a client it gives an empty string,
    // never null.
    EXPECT_STREQ(ADC_GetObjectName(1), "");
}

TEST_F(ApiTest, MessageTableAndStatusNames) {
    const struct {
        u32 code;
        const char* text;
    } results[] = {
        {0, "Success "},
        {2, "Library not initialised"},
        {6, "Invalid parameter(s)"},
        {7, "The inventory element does not have a crex"},
        {13, "Cannot join multiple sessions, call ADC_LeaveSession()"},
        {14, "Unclassified"},
    };
    for (const auto& r : results) EXPECT_STREQ(ADC_GetResultText(r.code), r.text) << r.code;
    EXPECT_STREQ(ADC_GetStatusName(ADC_STATUS_OBJECT_NOT_FOUND), "ADC_STATUS_OBJECT_NOT_FOUND");
    EXPECT_STREQ(ADC_GetStatusName(ADC_STATUS_ROTATE_INVENTORY_ELEMENT), "ADC_STATUS_ROTATE_INVENTORY_ELEMENT");
    // A code outside the table gets the name of the invalid status, so callers can print the
    // result without a null check.
    EXPECT_STREQ(ADC_GetStatusName(99), "ADC_STATUS_INVALID");
    EXPECT_STREQ(ADC_GetVersion(), "2.6.6.0.2005Oct06.71.000000");
}

// The lengths 0 and 65 are refused and 64 is accepted, which fixes both ends of the range.
TEST_F(ApiTest, ElementNamesOfOneToSixtyFourCharacters) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    u32 id = 99;
    EXPECT_EQ(ADC_RequestInventoryElement("", &id), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(ADC_RequestInventoryElement(std::string(65, 'e').c_str(), &id), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(ADC_RequestInventoryElement("banner", nullptr), ADC_RESULT_INVALID_PARAMETER);
    // Refused requests leave the output as it was. ADC_EnterZone differs: it sets its output to 0
    // on a bad name.
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(ADC_RequestInventoryElement(std::string(64, 'e').c_str(), &id), ADC_RESULT_SUCCESS);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(std::string(ADC_GetObjectName(id)), std::string(64, 'e'));
    // The same name gives the same object.
    u32 again = 0;
    ADC_RequestInventoryElement(std::string(64, 'e').c_str(), &again);
    EXPECT_EQ(again, id);
}

// Traces one element through the two-step status: invalid when made, pending after the first pump,
// still pending once ready is written to pendingStatus, and ready after the second pump.
TEST_F(ApiTest, StatusesAppearOneUpdateLate) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    u32 id = 0, status = 99;
    ASSERT_EQ(ADC_RequestInventoryElement("banner", &id), ADC_RESULT_SUCCESS);
    ASSERT_EQ(ADC_GetStatus(id, &status), ADC_RESULT_SUCCESS);
    EXPECT_EQ(status, ADC_STATUS_INVALID);
    ADC_NetUpdate();
    ADC_GetStatus(id, &status);
    EXPECT_EQ(status, ADC_STATUS_OBJECT_PENDING);  // no zone yet
    // What the library writes is seen after the next pump only.
    Objects_FindById(id, ADC_TYPE_ANY)->pendingStatus = ADC_STATUS_OBJECT_READY;
    ADC_GetStatus(id, &status);
    EXPECT_EQ(status, ADC_STATUS_OBJECT_PENDING);
    ADC_NetUpdate();
    ADC_GetStatus(id, &status);
    EXPECT_EQ(status, ADC_STATUS_OBJECT_READY);
    EXPECT_EQ(ADC_GetStatus(id, nullptr), ADC_RESULT_INVALID_PARAMETER);
    // Only one object exists, so an id 1000 higher belongs to none.
    EXPECT_EQ(ADC_GetStatus(id + 1000, &status), ADC_RESULT_INVALID_PARAMETER);
}

TEST_F(ApiTest, ObjectsAreAddressedByIdAndTypeCode) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    MediaObject* crex = Objects_FindOrCreate(ADC_TYPE_CREX, "17");
    MediaObject* element = Objects_FindOrCreate(ADC_TYPE_INVENTORY_ELEMENT, "17");
    MediaObject* zone = Objects_FindOrCreate(ADC_TYPE_ZONE, "zone");
    ASSERT_TRUE(crex && element && zone);
    EXPECT_NE(crex, element);  // one name, two types
    EXPECT_EQ(Objects_FindOrCreate(ADC_TYPE_CREX, "17"), crex);
    EXPECT_EQ(Objects_FindById(crex->id, ADC_TYPE_CREX), crex);
    EXPECT_EQ(Objects_FindById(crex->id, ADC_TYPE_ANY), crex);
    // The id exists, but the type code filters the search, so asking for the wrong type gives null
    // as if the id were unknown.
    EXPECT_EQ(Objects_FindById(crex->id, ADC_TYPE_ZONE), nullptr);
    // The reference id is separate from the client's own id and has its own lookup, with the same
    // type filter.
    crex->referenceId = 4711;
    EXPECT_EQ(Objects_FindByReference(4711, ADC_TYPE_ANY), crex);
    EXPECT_EQ(Objects_FindByReference(4711, ADC_TYPE_INVENTORY_ELEMENT), nullptr);
    // New objects: a crex with its default thresholds, a zone pending.
    EXPECT_EQ(static_cast<CCrex*>(crex)->minSize, 100);
    // The threshold is kept as a cosine: 0.64278 is the cosine of 50 degrees.
    EXPECT_FLOAT_EQ(static_cast<CCrex*>(crex)->minAngleCos, 0.64278f);
    EXPECT_EQ(zone->status, ADC_STATUS_OBJECT_PENDING);
    EXPECT_EQ(static_cast<CInventoryElement*>(element)->block, nullptr);  // made with the first record
    // The new status is checked only after a pump, as with any status the library writes.
    Objects_SetAllStatus(ADC_STATUS_OBJECT_NOT_FOUND);
    ADC_NetUpdate();
    for (MediaObject* o = Objects_First(); o; o = o->next) EXPECT_EQ(o->status, ADC_STATUS_OBJECT_NOT_FOUND);
}

TEST_F(ApiTest, CrexesComeFromReadyOrRotatingElements) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    auto* first = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "1"));
    auto* second = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "2"));
    // The element lists its crexes by reference id, so both need theirs before a lookup can find
    // them.
    first->referenceId = 1;
    second->referenceId = 2;
    auto* element = static_cast<CInventoryElement*>(Objects_FindOrCreate(ADC_TYPE_INVENTORY_ELEMENT, "banner"));
    const u32 references[] = {1, 2};
    ASSERT_TRUE(element->SetCrexReferences(references, 2));
    u32 crexId = 99;
    element->pendingStatus = ADC_STATUS_OBJECT_PENDING;
    ADC_NetUpdate();
    // The references are already set, so it is the pending status alone that withholds the crex.
    // The output is cleared from 99 to 0.
    EXPECT_EQ(ADC_GetCrex(element->id, &crexId), ADC_RESULT_NO_CREX);
    EXPECT_EQ(crexId, 0u);
    element->pendingStatus = ADC_STATUS_OBJECT_READY;
    ADC_NetUpdate();
    EXPECT_EQ(ADC_GetCrex(element->id, &crexId), ADC_RESULT_SUCCESS);
    // The caller gets the crex's client id, not the reference 1 that the element holds.
    EXPECT_EQ(crexId, first->id);
    EXPECT_EQ(ADC_GetNextCrex(element->id, &crexId), ADC_RESULT_NO_CREX);  // only when rotating
    // Index 1 of the references {1, 2} is the second crex, which ADC_GetNextCrex should then hand
    // out.
    element->nextIndex = 1;
    element->pendingStatus = ADC_STATUS_ROTATE_INVENTORY_ELEMENT;
    ADC_NetUpdate();
    EXPECT_EQ(ADC_GetNextCrex(element->id, &crexId), ADC_RESULT_SUCCESS);
    EXPECT_EQ(crexId, second->id);
    // Taking the next crex also ends the rotation: the element is set back to ready, which callers
    // see after the following pump.
    EXPECT_EQ(element->pendingStatus, ADC_STATUS_OBJECT_READY);
    EXPECT_EQ(ADC_GetCrex(0, &crexId), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(ADC_GetCrex(first->id, &crexId), ADC_RESULT_INVALID_PARAMETER);  // not an element
}

TEST_F(ApiTest, MediaHandedOutIsReleasedByTheNextPump) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    auto* crex = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "7"));
    // The buffer comes from the client's allocator because, with ownsMedia set, the library and
    // not the test releases it.
    crex->media = static_cast<u8*>(Adc_Alloc(4));
    std::memcpy(crex->media, "PNG!", 4);
    crex->mediaLength = 4;
    crex->ownsMedia = true;
    crex->pendingStatus = ADC_STATUS_OBJECT_READY;
    ADC_NetUpdate();
    const u8* data = nullptr;
    u32 size = 0;
    ASSERT_EQ(ADC_GetMediaData(crex->id, &data, &size), ADC_RESULT_SUCCESS);
    // The bytes are copied into a string before any pump, since the pointer is good only until the
    // media is released.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "PNG!");
    // Handing the media out queues one job, and the pumps below run it to release the buffer.
    EXPECT_EQ(Jobs_Count(), 1u);
    ADC_NetUpdate();
    ADC_NetUpdate();
    EXPECT_EQ(Jobs_Count(), 0u);
    EXPECT_EQ(crex->media, nullptr);
    EXPECT_EQ(crex->mediaLength, 0u);
    // The warning stays away because the data was fetched before its release.
    EXPECT_FALSE(Logged("Somebody forgot to pick up data"));
    EXPECT_EQ(ADC_GetMediaData(crex->id, &data, nullptr), ADC_RESULT_INVALID_PARAMETER);
    // Until this call data still held the address of the released buffer; the refusal replaces it
    // with null.
    EXPECT_EQ(data, nullptr);
}

TEST_F(ApiTest, ImpressionsNeedAnElementARecordAndAKnownCrex) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    u32 element = 0;
    ADC_RequestInventoryElement("banner", &element);
    ADC_ImpressionRecord record{1, 640, 480, 120, 0.9f};
    // Crex id 0 is accepted for an element that has no crex, while an unknown id such as 12345 is
    // refused below.
    EXPECT_EQ(ADC_UpdateImpression(element, 0, &record), ADC_RESULT_SUCCESS);
    EXPECT_EQ(ADC_UpdateImpression(element, 0, nullptr), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(ADC_UpdateImpression(element, 12345, &record), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(ADC_UpdateImpression(12345, 0, &record), ADC_RESULT_INVALID_PARAMETER);
}

TEST_F(ApiTest, CancellingNeedsAnObjectWithAJob) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    u32 element = 0;
    ADC_RequestInventoryElement("banner", &element);
    // The element exists but no job is running for it, so the result differs from that of an
    // unknown id.
    EXPECT_EQ(ADC_CancelRequest(element), ADC_RESULT_UNCLASSIFIED);
    EXPECT_EQ(ADC_CancelRequest(12345), ADC_RESULT_INVALID_PARAMETER);
}

TEST_F(ApiTest, ZoneNamesOfMoreThanSixtyFourCharactersChangeNothing) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    u32 zone = 99;
    EXPECT_EQ(ADC_EnterZone(std::string(65, 'z').c_str(), &zone), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(zone, 0u);
    EXPECT_EQ(ADC_EnterZone("", &zone), ADC_RESULT_INVALID_PARAMETER);
    EXPECT_EQ(ADC_EnterZone("zone", nullptr), ADC_RESULT_INVALID_PARAMETER);
    // Names are checked before anything is made: after three refused calls there is neither a job
    // nor a zone object.
    EXPECT_EQ(Jobs_Count(), 0u);
    EXPECT_EQ(Objects_First(), nullptr);
}

TEST_F(ApiTest, LeavingASessionThatWasNeverJoinedFails) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    EXPECT_EQ(ADC_LeaveSession(), ADC_RESULT_UNCLASSIFIED);
    // The result code is the general one, so the log line is what identifies the cause.
    EXPECT_TRUE(Logged("Cant leave session if never even tried to join one"));
}

// A job whose server takes a second of client time per step and never
// answers.
class SilentJob : public CJob {
public:
    SilentJob() : CJob("CJobSilent", ADC_PRIORITY_SERVER) {}
    bool Update() override {
        // Moves the client's clock on by 1,000,000,000 ns, one second, so that a shutdown that
        // keeps updating the job reaches its time limit.
        Os_ClockAdvanceSleep(1000000000ull);
        return false;
    }
};

TEST_F(ApiTest, ShutdownGivesUpOnJobsThatNeverFinish) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    // The pointer is not kept: constructing the job enters it in the client's job list, and
    // shutdown is expected to clear it from there.
    new SilentJob;
    // Running out of time still counts as a successful shutdown. The abandoned job shows only in
    // the log, where it is listed by name.
    EXPECT_EQ(ADC_Shutdown(), ADC_RESULT_SUCCESS);
    EXPECT_EQ(Jobs_Count(), 0u);
    EXPECT_TRUE(Logged("Shutdown ran out of time"));
    EXPECT_TRUE(Logged("CJobSilent, id "));
    EXPECT_TRUE(Logged("failed (00002000)"));
}

}  // namespace
