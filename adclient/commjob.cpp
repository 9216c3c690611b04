/*
 * Carries one HTTP exchange as a job. The constructor prepares the body buffer, Send has WriteBody
 * fill it and BuildRequest turn it into a request, and DoWork pumps the exchange. Reply bytes come
 * back through OnData, which gathers them and calls OnResponse with the last piece. Failures show
 * in the job's state, not in the return values of Send and DoWork.
 */
#include "adclient/commjob.h"

#include "adclient/htmllog.h"
#include "adclient/httprequest.h"

CCommJob::CCommJob(const char* name, i32 priority, CChannel** channelSlot, u32 method, const char* path)
    : CJob(name, priority), channelSlot_(channelSlot), method_(method), path_(Adc_StrDup(path)) {
    body.buffer = Buffer_Create(ADC_BODY_CAPACITY);
    if (!body.buffer || !path_) {
        body.failed = true;
        state = ADC_JOB_FAILED;
    }
}

CCommJob::~CCommJob() {
    // The exchange was started with this job and still points to it, so it is cancelled before the
    // buffers go.
    Exchange_Cancel(&exchange_);
    Buffer_Destroy(body.buffer);
    Buffer_Destroy(response_);
    Adc_Free(path_);
}

bool CCommJob::BuildRequest() {
    if (body.failed) return false;
    HttpRequest* request = Http_CreateRequest(0);
    if (!request) return false;
    sentBody_ = Buffer_Unread(body.buffer) ? Buffer_Data(body.buffer) : nullptr;
    sentLength_ = Buffer_Unread(body.buffer);
    bool built = Http_SetMethod(request, method_) && Http_SetPath(request, path_);
    if (built && sentBody_ && sentLength_) built = Http_AttachBody(request, sentBody_, sentLength_);
    if (!built) {
        Http_DestroyRequest(request);
        return false;
    }
    return Exchange_Start(&exchange_, this, *channelSlot_, request);
}

bool CCommJob::Send() {
    // Leaves before WriteBody, so a repeated start does not write the body twice.
    if (!channelSlot_ || !*channelSlot_ || !(*channelSlot_)->connection) return true;
    WriteBody();
    if (!BuildRequest()) {
        AdLog_Log(4, "%s: Unable to send request to server\n", name);
        Fail(ADC_JOB_NETWORK_ERROR);
    }
    return false;
}

bool CCommJob::DoWork() {
    if (state != ADC_JOB_STARTED) return false;
    if (Channel_Update(&exchange_) == ADC_EXCHANGE_ERROR) {
        AdLog_Log(4, "%s: CCommJob::DoWork() network error\n", name);
        Fail(ADC_JOB_NETWORK_ERROR);
    }
    return false;
}

void CCommJob::Cancel() { Exchange_Cancel(&exchange_); }

i32 CCommJob::OnData(const u8* data, u32 length, bool last) {
    // An empty first piece still gets a buffer, so OnResponse has one even for a reply without a
    // body.
    if (!response_) response_ = Buffer_Create(length ? length : 64);
    // A reply beyond any real one (a zone of many elements stays far below)
    // fails the job at once instead of growing until the time-out.
    const bool tooLong = response_ && Buffer_Unread(response_) + static_cast<u64>(length) > ADC_RESPONSE_CAPACITY;
    // The sum is taken in 64 bits and cannot wrap. With 262100 bytes held, a piece of 44 reaches
    // 262144 and passes; one of 45 fails the job.
    if (!response_ || tooLong || !Buffer_Append(response_, data, length)) {
        Fail(ADC_JOB_FAILED);
        return 0;
    }
    if (last) OnResponse(response_);
    return 0;
}

void CCommJob::WriteBody() {}

void CCommJob::OnResponse(ByteBuffer*) { state = ADC_JOB_SUCCEEDED; }
