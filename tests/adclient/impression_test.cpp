/*
 * Checks how an angle becomes text and how view reports become impression records. The fixture
 * builds a zone, one crex and one element by hand and marks the session open, so no exchange with
 * a server is needed. Tests then report views with ADC_UpdateImpression, pump with ADC_NetUpdate
 * and look at the element's block, the pending statuses, the job list and the log. Time moves only
 * by AdvanceSeconds, which is why durations can be compared exactly.
 */
#include "adclient/angletext.h"
#include "adclient/objects.h"
#include "adclient/session.h"
#include "adclient/state.h"
#include "client_fixture.h"

namespace {

// Trailing zeros go but the point stays, and exponents have three digits. Rounding comes before
// the choice of form: 0.09996 rounds to 0.1 and is written plainly, while 0.05 takes an exponent;
// 999.6 rounds up to 1.e+003.
TEST(AngleTextTest, ThreeSignificantDigits) {
    struct Case {
        float angle;
        const char* text;
    } cases[] = {
        {0.866025f, "0.866"}, {0.05f, "5.e-002"}, {1.0f, "1."},       {0.0f, "0."},     {0.5f, "0.5"},
        {-0.5f, "-0.5"},      {12.5f, "12.5"},    {123.4f, "123."},   {0.1f, "0.1"},    {0.09996f, "0.1"},
        {999.6f, "1.e+003"},  {1234.f, "1.23e+003"}, {0.0123f, "1.23e-002"},
    };
    for (const Case& c : cases) {
        char text[ADC_ANGLE_TEXT_CAPACITY];
        Adc_FormatAngle(c.angle, text);
        EXPECT_STREQ(text, c.text) << c.angle;
    }
}

// An element of a zone with an opened session, on fake connections; reports
// come 100 ms apart, one pump each.
class ImpressionTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        ASSERT_EQ(Initialise(ADC_START_NO_AUTO_FLUSH), ADC_RESULT_SUCCESS);
        client.zone = static_cast<CZone*>(Objects_FindOrCreate(ADC_TYPE_ZONE, "zone"));
        client.impressionChannel = Channel_Create("127.0.0.1", ADC_SERVER_PORT);
        client.session->opened = 1;
        crex = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "101"));
        crex->referenceId = 101;
        // Records carry this number, 501, and not the reference 101 by which the element names its
        // crex.
        crex->impressionCrexId = 501;
        crex->minAngleCos = 0.5f;
        crex->minSize = 100;
        crex->rotationDuration = 15000;
        element = static_cast<CInventoryElement*>(Objects_FindOrCreate(ADC_TYPE_INVENTORY_ELEMENT, "banner"));
        const u32 references[] = {101};
        element->SetCrexReferences(references, 1);
        element->pendingStatus = ADC_STATUS_OBJECT_READY;
        ADC_NetUpdate();
    }

    // Fake connections never answer: the uploads are dropped and the
    // session closes without a request.
    void TearDown() override {
        Jobs_DestroyAll();
        // Cleared before the base class tears the client down, because an open session would be
        // closed with a request. The session may already be gone, hence the check.
        if (client.session) client.session->opened = 0;
        ClientTest::TearDown();
    }

    // The clock moves before the report, so two frames lie exactly 100 ms apart. A failed ASSERT
    // here leaves only this helper; the test itself goes on.
    void Frame(const ADC_ImpressionRecord& record) {
        AdvanceSeconds(0.1);
        ASSERT_EQ(ADC_UpdateImpression(element->id, crex->id, &record), ADC_RESULT_SUCCESS);
        ADC_NetUpdate();
    }

    // The element's records (its block comes with the first).
    u16 Records() const { return element->block ? element->block->count : 0; }

    CCrex* crex = nullptr;
    CInventoryElement* element = nullptr;
};

const ADC_ImpressionRecord kValid{1, 640, 480, 200, 0.9f};
const ADC_ImpressionRecord kUnseen{0, 640, 480, 200, 0.9f};

// Both thresholds are inclusive: size 100 and cosine 0.5 still count as valid, 99 and 0.49 do not.
TEST_F(ImpressionTest, ReportsAreValidOnlyWhenSeenLargeAndFacing) {
    struct Case {
        const char* name;
        ADC_ImpressionRecord record;
        u32 state;
    } cases[] = {
        {"valid", kValid, ADC_IMPRESSION_VALID},
        {"unseen", kUnseen, ADC_IMPRESSION_INVALID},
        {"too small", {1, 640, 480, 99, 0.9f}, ADC_IMPRESSION_INVALID},
        {"too oblique", {1, 640, 480, 200, 0.49f}, ADC_IMPRESSION_INVALID},
        {"at the thresholds", {1, 640, 480, 100, 0.5f}, ADC_IMPRESSION_VALID},
    };
    for (const Case& c : cases) {
        ADC_UpdateImpression(element->id, crex->id, &c.record);
        EXPECT_EQ(element->impression.current, c.state) << c.name;
        // No pump runs in this loop, and within one pump the best report wins. Without the reset
        // the first valid case would hide the invalid ones after it.
        element->impression.current = ADC_IMPRESSION_NONE;
    }
    // Without a crex the default thresholds hold (100, 0.64278).
    const ADC_ImpressionRecord oblique{1, 640, 480, 200, 0.6f};
    // 0.6 would pass the crex's own limit of 0.5 but lies below the default 0.64278, so the
    // invalid result shows which limit was used.
    ADC_UpdateImpression(element->id, 0, &oblique);
    EXPECT_EQ(element->impression.current, ADC_IMPRESSION_INVALID);
}

TEST_F(ImpressionTest, TheBestReportOfAPumpCounts) {
    ADC_UpdateImpression(element->id, crex->id, &kValid);
    ADC_UpdateImpression(element->id, crex->id, &kUnseen);
    EXPECT_EQ(element->impression.current, ADC_IMPRESSION_VALID);
    EXPECT_EQ(element->impression.size, 200);
}

TEST_F(ImpressionTest, ThirtyRecordsFitAndTheThirtyFirstMakesAFlushDue) {
    // Every change of state closes a record of 100 ms.
    for (int i = 0; i < 32 && Records() < ADC_MAX_IMPRESSION_RECORDS; ++i)
        Frame(i % 2 ? kUnseen : kValid);
    ASSERT_EQ(Records(), ADC_MAX_IMPRESSION_RECORDS);
    EXPECT_NE(client.zone->pendingStatus, ADC_STATUS_FLUSH_ZONE);
    const ImpressionRecord& first = element->block->records[0];
    EXPECT_EQ(first.crexId, 501u);
    // The reported size is scaled from a view 640 wide to one 1024 wide: 200 * 1024 / 640 = 320.
    EXPECT_EQ(first.size, 200u * 1024 / 640);
    EXPECT_EQ(first.duration, 100u);
    // Picks the view opposite to the last state, so that one more record is due. It finds the
    // block full: the count stays and the zone is marked for a flush.
    Frame(element->impression.previous == ADC_IMPRESSION_VALID ? kUnseen : kValid);
    EXPECT_EQ(Records(), ADC_MAX_IMPRESSION_RECORDS);
    EXPECT_EQ(client.zone->pendingStatus, ADC_STATUS_FLUSH_ZONE);
    EXPECT_TRUE(Logged("setting zone status to flush."));
    // The client was started with ADC_START_NO_AUTO_FLUSH, so it only marks the zone and leaves
    // the flush to the caller.
    EXPECT_FALSE(Logged("auto-flush"));
    // The flush takes the records into an upload and readies the zone.
    ASSERT_EQ(ADC_Flush(), ADC_RESULT_SUCCESS);
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(Jobs_Count(), 1u);
    EXPECT_EQ(client.zone->pendingStatus, ADC_STATUS_OBJECT_READY);
}

TEST_F(ImpressionTest, ReportsWithoutPumpsDumpTheImpression) {
    for (int i = 0; i < 5; ++i) Frame(kValid);
    AdvanceSeconds(2.5);
    ADC_UpdateImpression(element->id, crex->id, &kValid);  // no pump for 2.5 s
    // A second report at the same moment must not close another record; the count below stays at
    // one.
    ADC_UpdateImpression(element->id, crex->id, &kValid);
    EXPECT_TRUE(Logged("Dumping Impression for Crex[501] due to lack of Impression State Change Updating"));
    EXPECT_EQ(Records(), 1u);
}

TEST_F(ImpressionTest, AValidImpressionRotatesAfterItsDuration) {
    auto* second = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "102"));
    second->referenceId = 102;
    const u32 references[] = {101, 102};
    element->SetCrexReferences(references, 2);
    crex->rotationDuration = 1000;
    // Twelve frames of 100 ms make 1200 ms, past the rotation time of 1000 ms.
    for (int i = 0; i < 12; ++i) Frame(kValid);
    // One more pump lets the pending rotation status become the one ADC_GetStatus returns.
    ADC_NetUpdate();
    EXPECT_TRUE(Logged("Time to rotate target [banner]"));
    u32 status = 0, next = 0;
    ADC_GetStatus(element->id, &status);
    EXPECT_EQ(status, ADC_STATUS_ROTATE_INVENTORY_ELEMENT);
    EXPECT_EQ(ADC_GetNextCrex(element->id, &next), ADC_RESULT_SUCCESS);
    EXPECT_EQ(next, second->id);
    EXPECT_EQ(Records(), 1u);  // the rotation closed the first impression
}

TEST_F(ImpressionTest, ARestrictedElementDoesNotRotate) {
    Objects_FindOrCreate(ADC_TYPE_CREX, "102")->referenceId = 102;
    const u32 references[] = {101, 102};
    element->SetCrexReferences(references, 2);
    // The set-up is that of the rotation test but for this field, so the restriction alone holds
    // the rotation back.
    element->restriction = 1;
    crex->rotationDuration = 1000;
    for (int i = 0; i < 12; ++i) Frame(kValid);
    EXPECT_TRUE(Logged("Not rotating due to zone restriction [1]"));
    EXPECT_EQ(element->pendingStatus, ADC_STATUS_OBJECT_READY);
}

TEST_F(ImpressionTest, APauseOfMoreThanFiveSecondsFlushesFirst) {
    for (int i = 0; i < 5; ++i) Frame(kValid);
    // The change to an unseen view closes the valid impression, which gives the pause below a
    // record to flush.
    Frame(kUnseen);
    ASSERT_EQ(Records(), 1u);
    AdvanceSeconds(5.1);
    // This flush comes from the pump itself, although the client was started without auto-flush.
    ADC_NetUpdate();
    EXPECT_TRUE(Logged("-----Starting Flush-----"));
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(Jobs_Count(), 1u);
}

TEST_F(ImpressionTest, ReportsNeedAZone) {
    Adc_DestroyZone();
    ADC_UpdateImpression(element->id, crex->id, &kValid);
    EXPECT_TRUE(Logged("CInventoryElement::Update error"));
    EXPECT_EQ(ADC_Flush(), ADC_RESULT_UNCLASSIFIED);
}

}  // namespace
