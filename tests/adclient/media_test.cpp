// The media download job fed directly, piece by piece.
#include <cstring>

#include "adclient/md5.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "client_fixture.h"

namespace {

class MediaTest : public ClientTest {
protected:
    // Size and digest describe the media given here. A test that feeds other bytes to the job
    // provokes a mismatch.
    CCrex* MakeCrex(const std::string& media) {
        auto* crex = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "101"));
        crex->mediaSize = static_cast<u32>(media.size());
        crex->mediaPath = Adc_StrDup("/media/a.png");
        Md5_Digest(media.data(), static_cast<u32>(media.size()), crex->expectedMd5);
        return crex;
    }
    // The end of the body is a call of its own, with no data and the last flag set. Feeding an
    // empty string with last set therefore only adds an empty piece before the end.
    static void Feed(CJob* job, const std::string& piece, bool last) {
        job->OnData(reinterpret_cast<const u8*>(piece.data()), static_cast<u32>(piece.size()), false);
        if (last) job->OnData(nullptr, 0, true);
    }
    // Copies the bytes at once, because the pointer leads into the client's own buffer.
    static std::string Taken(u32 crexId) {
        const u8* data = nullptr;
        u32 size = 0;
        EXPECT_EQ(ADC_GetMediaData(crexId, &data, &size), ADC_RESULT_SUCCESS);
        return std::string(reinterpret_cast<const char*>(data), size);
    }
};

TEST_F(MediaTest, PiecesAreHandedOutAsTheyArrive) {
    ASSERT_EQ(Initialise(ADC_START_PIECEWISE_MEDIA), ADC_RESULT_SUCCESS);
    const std::string media = "0123456789abcdefghij";
    CCrex* crex = MakeCrex(media);
    CJob* job = Job_DownloadBinaryData(crex, 0);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(crex->pendingStatus, ADC_STATUS_OBJECT_PENDING);
    Feed(job, media.substr(0, 8), false);
    // No pump runs in these tests, so pending statuses are made current by hand where the caller
    // is meant to see them.
    Objects_CommitStatuses();
    EXPECT_EQ(crex->status, ADC_STATUS_NEXT_BINARY_CHUNK);
    EXPECT_EQ(Taken(crex->id), media.substr(0, 8));
    EXPECT_EQ(crex->pendingStatus, ADC_STATUS_OBJECT_PENDING);  // until the next piece
    Feed(job, media.substr(8), false);
    // The download finishes before the caller takes the piece it saw: the
    // finished status stays.
    Objects_CommitStatuses();
    Feed(job, "", true);
    // The call gives all 20 bytes from the start, not just the 12 that came since the last one.
    // Taking a piece normally sets the status back to pending; here that would lose the finished
    // status.
    EXPECT_EQ(Taken(crex->id), media);
    EXPECT_EQ(crex->pendingStatus, ADC_STATUS_OBJECT_READY);
    EXPECT_EQ(job->state, static_cast<u32>(ADC_JOB_SUCCEEDED));
    Jobs_DestroyAll();
}

TEST_F(MediaTest, AMismatchedDigestFailsTheJobAndFreesTheData) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    CCrex* crex = MakeCrex("the media");
    CJob* job = Job_DownloadBinaryData(crex, 0);
    // Ten bytes instead of nine, so the digest cannot match.
    Feed(job, "the medium", true);
    EXPECT_EQ(job->state, static_cast<u32>(ADC_JOB_NETWORK_ERROR));
    EXPECT_EQ(crex->media, nullptr);
    // A pump would call this for a failed job. Without one the test does it, since the error
    // status is set here and not when the digest is compared.
    job->OnFailed();
    EXPECT_EQ(crex->pendingStatus, ADC_STATUS_BINARY_CHUNK_ERROR);
    Jobs_DestroyAll();
}

TEST_F(MediaTest, MediaBeyondFourMebibytesIsRefused) {
    ASSERT_EQ(Initialise(), ADC_RESULT_SUCCESS);
    CCrex* crex = MakeCrex("x");
    crex->mediaSize = 0xFFFFFFF0u;  // as a server could claim
    CJob* job = Job_DownloadBinaryData(crex, 0);
    ASSERT_NE(job, nullptr);
    // The job is still created, but it has already failed and the crex is marked as not found.
    // Callers must look at the state and not only for a null pointer.
    EXPECT_TRUE(job->Failed());
    EXPECT_EQ(crex->pendingStatus, ADC_STATUS_OBJECT_NOT_FOUND);
    // Growing past the bound piece by piece fails the same way.
    crex->mediaSize = 16;
    CJob* growing = Job_DownloadBinaryData(crex, 0);
    // 3 MiB goes far beyond the announced 16 bytes and is still accepted, so the buffer grows with
    // the data. The next 2 MiB would make 5 and pass the bound of 4.
    Feed(growing, std::string(3u << 20, 'a'), false);
    EXPECT_FALSE(growing->Failed());
    Feed(growing, std::string(2u << 20, 'a'), false);
    EXPECT_TRUE(growing->Failed());
    EXPECT_TRUE(Logged("CJobDownloadBinaryData: No buffer"));
    Jobs_DestroyAll();
}

}  // namespace
