// Downloading a creative's media, checked against the digest the zone gave.
#include <cstring>

#include "adclient/commjob.h"
#include "adclient/htmllog.h"
#include "adclient/httprequest.h"
#include "adclient/md5.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/state.h"

namespace {

constexpr u32 kPieceBuffer = 4096;
// No media is larger: the game refuses far less, and a server cannot make
// the client take gigabytes.
constexpr u32 kMaxMedia = 4u << 20;

// Appends each arriving piece to a buffer and to a running digest, then hands the buffer to the
// crex once the digest matches. It keeps the crex's id rather than a pointer and looks it up on
// each call, since the crex may be gone by then.
class CJobDownloadBinaryData : public CCommJob {
public:
    explicit CJobDownloadBinaryData(CCrex* crex)
        : CCommJob("CJobDownloadBinaryData", ADC_PRIORITY_SERVER, &client.mediaChannel, ADC_METHOD_GET,
                   crex->mediaPath ? crex->mediaPath : ""),
          crexId_(crex->id), piecewise_(client.startFlags & ADC_START_PIECEWISE_MEDIA) {
        crex->pendingStatus = ADC_STATUS_OBJECT_PENDING;
        const u32 capacity = piecewise_ ? kPieceBuffer : crex->mediaSize;
        // A constructor cannot report failure, so the job marks itself failed and the pump removes
        // it. A mediaSize of 5 MiB is above the 4194304 allowed and gets no buffer.
        buffer_ = capacity <= kMaxMedia ? Buffer_Create(capacity) : nullptr;
        if (!buffer_) {
            crex->pendingStatus = ADC_STATUS_OBJECT_NOT_FOUND;
            Fail(ADC_JOB_FAILED);
        }
    }

    ~CJobDownloadBinaryData() override { Buffer_Destroy(buffer_); }

    // The null test matters because Crex() is null once the crex has gone, and a null key would
    // then match.
    bool Matches(const void* key) const override { return key && key == Crex(); }

    void OnFailed() override {
        CCrex* crex = Crex();
        if (!crex) return;
        // Cancellation is tested first, since several failure bits can be set together. A digest
        // mismatch arrives here as a network error.
        if (state & ADC_JOB_CANCELLED) crex->pendingStatus = ADC_STATUS_OBJECT_PENDING;
        else if (state & ADC_JOB_NETWORK_ERROR) crex->pendingStatus = ADC_STATUS_BINARY_CHUNK_ERROR;
        else crex->pendingStatus = ADC_STATUS_OBJECT_NOT_FOUND;
        // Pieces handed out point into the buffer that goes with the job.
        if (!crex->ownsMedia) {
            crex->media = nullptr;
            crex->mediaLength = 0;
        }
    }

    i32 OnData(const u8* data, u32 length, bool last) override {
        CCrex* crex = Crex();
        if (Failed() || !buffer_ || !crex) {
            Fail(ADC_JOB_FAILED);
            return 0;
        }
        if (length) {
            // Added in 64 bits so that a huge length cannot wrap round and pass. With 4194000
            // bytes held, 304 more still fit and 305 fail.
            if (Buffer_Unread(buffer_) + static_cast<u64>(length) > kMaxMedia) {
                AdLog_Log(4, "CJobDownloadBinaryData: No buffer\n");
                Fail(ADC_JOB_FAILED);
                return 0;
            }
            if (buffer_->capacity - buffer_->length < length) AdLog_Log(1, "Allocated more binary media buffer.\n");
            if (!Buffer_Append(buffer_, data, length)) {
                AdLog_Log(4, "CJobDownloadBinaryData: No buffer\n");
                Fail(ADC_JOB_FAILED);
                return 0;
            }
            if (!md5Started_) Md5_Init(&md5_);
            md5Started_ = true;
            Md5_Process(&md5_, data, length);
            if (piecewise_) {
                // Set again after each append, which may have needed a new allocation. The length
                // covers everything received so far, not just this piece, and the job still owns
                // the bytes.
                crex->media = buffer_->data;
                crex->mediaLength = Buffer_Unread(buffer_);
                crex->ownsMedia = false;
                crex->pendingStatus = ADC_STATUS_NEXT_BINARY_CHUNK;
            }
        }
        if (last) Finish(crex);
        return 0;
    }

private:
    CCrex* Crex() const { return static_cast<CCrex*>(Objects_FindById(crexId_, ADC_TYPE_CREX)); }

    void Finish(CCrex* crex) {
        // Some other status means the crex was changed while the download ran, so the job ends
        // without touching its media.
        if (crex->pendingStatus != ADC_STATUS_OBJECT_PENDING && crex->pendingStatus != ADC_STATUS_NEXT_BINARY_CHUNK) {
            state = ADC_JOB_SUCCEEDED;
            return;
        }
        u8 digest[ADC_MD5_SIZE];
        // An empty body never reached the digest code in OnData, so the context still has to be
        // set up before Md5_Done.
        if (!md5Started_) Md5_Init(&md5_);
        Md5_Done(&md5_, digest);
        if (std::memcmp(digest, crex->expectedMd5, sizeof digest) != 0) {
            AdLog_Log(4, "CJobDownloadBinaryData: MD5 Mismatch!!!\n");
            if (!crex->ownsMedia) {
                crex->media = nullptr;
                crex->mediaLength = 0;
            }
            Fail(ADC_JOB_NETWORK_ERROR);
            return;
        }
        // Runs while media and ownsMedia still describe the old bytes; the new ones are assigned
        // afterwards.
        crex->ReleaseMedia();
        crex->media = buffer_->data;
        crex->mediaLength = Buffer_Unread(buffer_);
        crex->ownsMedia = true;
        buffer_->data = nullptr;  // the crex owns the bytes now
        Buffer_Destroy(buffer_);
        // Cleared because the destructor passes buffer_ to Buffer_Destroy again.
        buffer_ = nullptr;
        crex->pendingStatus = ADC_STATUS_OBJECT_READY;
        AdLog_Log(2, "JobDownloadBinary:Finished for crex(%d), expected size is %d bytes\n", crex->id, crex->mediaSize);
        state = ADC_JOB_SUCCEEDED;
    }

    u32 crexId_;
    bool piecewise_;
    ByteBuffer* buffer_ = nullptr;
    Md5Context md5_;
    bool md5Started_ = false;
};

}  // namespace

// The constructor has already put the job on the list, and the pump deletes it when it is done, so
// the caller must not.
CJob* Job_DownloadBinaryData(CCrex* crex, u32 dependency) {
    CJob* job = new CJobDownloadBinaryData(crex);
    if (job) job->dependency = dependency;
    return job;
}
